// The list's own keys: moving the selection, opening, type-ahead and F2.
import { useEffect, useRef, type MutableRefObject, type RefObject } from 'react';
import type { FileEntry } from '../../lib/records';
import { useAppStore } from '../../store';
import { isTypingTarget } from '../shared/keyTargets';
import { listKeyAction, pageStep, stepTarget } from './keyMoves';
import { revealInArea, type ListLayout } from './listLayout';
import { typeAhead, type TypeAheadBuffer } from './typeAhead';

export interface ListKeysInput {
  area: RefObject<HTMLElement | null>;
  shown: MutableRefObject<FileEntry[]>;
  layout: MutableRefObject<ListLayout>;
  itemHeight: number;
  renaming: boolean;
  startRename: (entry: FileEntry) => void;
  /** The list was placed by the user: a folder's remembered offset must not replace it. */
  placed: () => void;
}

function blockedByOverlay(): boolean {
  return document.querySelector('.dialog-overlay, .context-menu') !== null;
}

/** Position of the last selected entry in `list`, -1 when nothing is selected. */
function currentPosition(list: FileEntry[]): number {
  const selected = useAppStore.getState().selectedFiles;
  if (selected.length === 0) return -1;
  const last = selected[selected.length - 1].path;
  return list.findIndex((entry) => entry.path === last);
}

export function useListKeys(input: ListKeysInput) {
  const latest = useRef(input);
  latest.current = input;
  const buffer = useRef<TypeAheadBuffer>({ text: '', at: -Infinity });

  useEffect(() => {
    const reveal = (entry: FileEntry) => {
      const area = latest.current.area.current;
      if (!area) return;
      revealInArea(area, latest.current.layout.current, entry.path);
      latest.current.placed();
    };

    const onKeyDown = (event: KeyboardEvent) => {
      const { shown, layout, itemHeight, renaming, startRename, area } = latest.current;
      if (renaming) return;
      const store = useAppStore.getState();
      if (event.key === 'F2') {
        if (store.selectedFiles.length !== 1) return;
        event.preventDefault();
        startRename(store.selectedFiles[0]);
        return;
      }
      if (isTypingTarget(event.target) || event.altKey || event.ctrlKey || event.metaKey || blockedByOverlay()) return;
      const list = shown.current;
      const { grid, columns } = layout.current;
      const page = pageStep(area.current?.clientHeight ?? 0, itemHeight, columns);
      const action = listKeyAction(event.key, event.repeat, grid, columns, page);
      if (!action) return;
      event.preventDefault();
      const current = currentPosition(list);
      const select = (position: number | null, range: boolean) => {
        if (position === null) return;
        store.selectFile(list[position], false, range, list);
        reveal(list[position]);
      };
      switch (action.kind) {
        case 'move':
          select(stepTarget(current, action.step, list.length), event.shiftKey);
          return;
        case 'edge':
          if (list.length > 0) select(action.last ? list.length - 1 : 0, event.shiftKey);
          return;
        case 'open':
          if (store.selectedFiles.length === 1) void store.openFile(store.selectedFiles[0]);
          return;
        case 'type': {
          const result = typeAhead(buffer.current, action.character, Date.now(), list.map((entry) => entry.name), current);
          buffer.current = result.buffer;
          if (result.found === null) return;
          store.selectFile(list[result.found], false, false, list);
          reveal(list[result.found]);
        }
      }
    };
    window.addEventListener('keydown', onKeyDown);
    return () => window.removeEventListener('keydown', onKeyDown);
  }, []);
}
