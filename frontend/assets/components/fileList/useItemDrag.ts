// Dragging items onto folders, panes, sidebar entries and tabs; a drop always moves.
import { useRef, useState, type MouseEvent as ReactMouseEvent } from 'react';
import type { FileEntry } from '../../lib/records';
import { sendWindowEvent } from '../../lib/windowEvents';
import { useAppStore } from '../../store';
import { canDropInto, findDropTarget, type DropTarget } from './dropRules';

const START_DISTANCE = 8;
const CLICK_GUARD_MS = 100;
const HIGHLIGHTS = ['file-drop-hover', 'drop-target-folder'];

export interface DragGhostState {
  x: number;
  y: number;
  first: FileEntry;
  count: number;
}

function clearHighlights() {
  for (const name of HIGHLIGHTS) {
    document.querySelectorAll(`.${name}`).forEach((element) => element.classList.remove(name));
  }
}

function targetAt(x: number, y: number, dragged: string[]): DropTarget | null {
  const elements = typeof document.elementsFromPoint === 'function' ? document.elementsFromPoint(x, y) : [];
  return findDropTarget(elements, dragged);
}

function drop(target: DropTarget | null, dragged: string[]) {
  const store = useAppStore.getState();
  if (target?.kind === 'folder') {
    void store.startTransfer(dragged, target.path, true);
    return;
  }
  if (target?.kind !== 'tab') return;
  const tab = store.tabs.find((candidate) => candidate.id === target.tabId);
  if (!tab?.path || !canDropInto(tab.path, dragged)) return;
  store.hideContextMenu();
  sendWindowEvent('file-drop-on-tab', { paths: dragged, tabTitle: tab.customTitle || tab.title, tabPath: tab.path });
}

export function useItemDrag() {
  const [ghost, setGhost] = useState<DragGhostState | null>(null);
  const guardUntil = useRef(0);

  const begin = (entry: FileEntry, event: ReactMouseEvent) => {
    const selected = useAppStore.getState().selectedFiles;
    const items = selected.some((file) => file.path === entry.path) ? selected : [entry];
    const dragged = items.map((file) => file.path);
    const startX = event.clientX;
    const startY = event.clientY;
    let started = false;
    let target: DropTarget | null = null;

    const end = (dropIt: boolean) => {
      window.removeEventListener('mousemove', onMove);
      window.removeEventListener('mouseup', onUp);
      window.removeEventListener('keydown', onKey, true);
      window.removeEventListener('contextmenu', onMenu, true);
      if (!started) return;
      clearHighlights();
      document.body.style.cursor = '';
      setGhost(null);
      guardUntil.current = Date.now() + CLICK_GUARD_MS;
      if (dropIt) drop(target, dragged);
    };
    const onMove = (move: MouseEvent) => {
      if (!started && Math.abs(move.clientX - startX) <= START_DISTANCE && Math.abs(move.clientY - startY) <= START_DISTANCE) return;
      started = true;
      document.body.style.cursor = 'grabbing';
      setGhost({ x: move.clientX, y: move.clientY, first: items[0], count: items.length });
      target = targetAt(move.clientX, move.clientY, dragged);
      clearHighlights();
      target?.element.classList.add(target.kind === 'tab' ? 'file-drop-hover' : 'drop-target-folder');
    };
    const onUp = (up: MouseEvent) => {
      if (up.button === 0) end(true);
    };
    const onKey = (key: KeyboardEvent) => {
      if (key.key === 'Escape' && started) end(false);
    };
    const onMenu = (menu: MouseEvent) => {
      if (!started) return;
      menu.preventDefault();
      menu.stopPropagation();
      end(false);
    };
    window.addEventListener('mousemove', onMove);
    window.addEventListener('mouseup', onUp);
    window.addEventListener('keydown', onKey, true);
    window.addEventListener('contextmenu', onMenu, true);
  };

  const justEnded = () => Date.now() < guardUntil.current;

  return { ghost, begin, justEnded };
}
