// What presses and clicks on the list do: select or open an item, begin dragging items or a
// rubber band, clear the selection, or open the menu of an item or of the folder.
import type { MouseEvent as ReactMouseEvent, MutableRefObject, RefObject } from 'react';
import type { FileEntry } from '../../lib/records';
import { useAppStore } from '../../store';
import type { ListLayout, ListLine } from './listLayout';
import { useItemDrag } from './useItemDrag';
import { startsBand, useRubberBand } from './useRubberBand';

interface ListMouseInput {
  area: RefObject<HTMLElement | null>;
  layout: MutableRefObject<ListLayout>;
  /** The lines drawn now. */
  lines: ListLine[];
  shown: MutableRefObject<FileEntry[]>;
  clickToOpen: string;
}

export function useListMouse({ area, layout, lines, shown, clickToOpen }: ListMouseInput) {
  const band = useRubberBand(area, layout);
  const drag = useItemDrag();

  // Events can only come from drawn items, so only those need finding by path.
  const drawnByPath = new Map<string, FileEntry>();
  for (const line of lines) {
    if (line.kind === 'items') for (const entry of line.items) drawnByPath.set(entry.path, entry);
  }

  const entryAt = (target: EventTarget): FileEntry | undefined => {
    const item = (target as Element).closest?.('[data-file-path]');
    return item ? drawnByPath.get(item.getAttribute('data-file-path') ?? '') : undefined;
  };
  const isBackground = (target: EventTarget) =>
    target === area.current || (target as Element).hasAttribute?.('data-list-spacer');

  const onMouseDown = (event: ReactMouseEvent) => {
    if (event.button !== 0 || !area.current) return;
    const entry = entryAt(event.target);
    if (entry) drag.begin(entry, event);
    else if (startsBand(event.target as Element, area.current)) band.begin(event);
  };

  const onClick = (event: ReactMouseEvent) => {
    if (drag.justEnded()) return;
    const store = useAppStore.getState();
    const entry = entryAt(event.target);
    if (entry) {
      const modified = event.ctrlKey || event.metaKey || event.shiftKey;
      if (clickToOpen === 'single' && !modified) void store.openFile(entry);
      else store.selectFile(entry, event.ctrlKey || event.metaKey, event.shiftKey, shown.current);
      return;
    }
    if (isBackground(event.target) && !band.justEnded()) store.clearSelection();
  };

  const onDoubleClick = (event: ReactMouseEvent) => {
    const entry = entryAt(event.target);
    if (entry) void useAppStore.getState().openFile(entry);
  };

  const onContextMenu = (event: ReactMouseEvent) => {
    event.preventDefault();
    const store = useAppStore.getState();
    const entry = entryAt(event.target);
    if (entry) {
      if (!store.selectedFiles.some((file) => file.path === entry.path)) store.selectFile(entry, false, false, shown.current);
      store.showContextMenu({ x: event.clientX, y: event.clientY, file: entry });
    } else if (isBackground(event.target)) {
      store.showContextMenu({ x: event.clientX, y: event.clientY, file: null });
    }
  };

  return {
    /** The rubber band being drawn, null when none is. */
    band: band.band,
    holdBandScroll: band.holdScroll,
    /** What follows the pointer while items are dragged, null when none are. */
    dragGhost: drag.ghost,
    onMouseDown,
    onClick,
    onDoubleClick,
    onContextMenu,
  };
}
