// Selecting by drawing a rectangle over the list's background.
import { useRef, useState, type MouseEvent as ReactMouseEvent, type MutableRefObject, type RefObject } from 'react';
import type { FileEntry } from '../../lib/records';
import { useAppStore } from '../../store';
import { entriesInBand, type Box, type ListLayout } from './listLayout';

const START_DISTANCE = 5;
const CLICK_GUARD_MS = 100;

/** Elements on which a press starts a band: the area itself and the list's own containers. */
export function startsBand(target: Element, area: Element): boolean {
  if (target === area || target.hasAttribute('data-list-spacer')) return true;
  const list = target.classList;
  return list.contains('file-area') || list.contains('file-grid') || list.contains('file-list-header');
}

function sameEntries(a: readonly FileEntry[], b: readonly FileEntry[]): boolean {
  return a.length === b.length && a.every((entry, i) => entry.path === b[i].path);
}

export function useRubberBand(area: RefObject<HTMLElement | null>, layout: MutableRefObject<ListLayout>) {
  const [band, setBand] = useState<Box | null>(null);
  const pressScroll = useRef<number | null>(null);
  const guardUntil = useRef(0);

  const pointIn = (element: HTMLElement, event: MouseEvent | ReactMouseEvent) => {
    const rect = element.getBoundingClientRect();
    return { x: event.clientX - rect.left, y: event.clientY - rect.top + element.scrollTop };
  };

  const begin = (event: ReactMouseEvent) => {
    const element = area.current;
    if (!element) return;
    event.preventDefault();
    // Cancelling the press also keeps the focus where it was; the list takes it as a press
    // would give it, so that a name being edited in place is committed.
    element.focus({ preventScroll: true });
    const start = pointIn(element, event);
    pressScroll.current = element.scrollTop;
    let drawn = false;
    const onMove = (move: MouseEvent) => {
      const point = pointIn(element, move);
      if (!drawn && Math.abs(point.x - start.x) < START_DISTANCE && Math.abs(point.y - start.y) < START_DISTANCE) return;
      drawn = true;
      const box = {
        left: Math.min(start.x, point.x),
        top: Math.min(start.y, point.y),
        right: Math.max(start.x, point.x),
        bottom: Math.max(start.y, point.y),
      };
      setBand(box);
      const inside = entriesInBand(layout.current, box, element.clientWidth);
      if (!sameEntries(inside, useAppStore.getState().selectedFiles)) useAppStore.setState({ selectedFiles: inside });
    };
    const onUp = () => {
      window.removeEventListener('mousemove', onMove);
      window.removeEventListener('mouseup', onUp);
      pressScroll.current = null;
      if (drawn) guardUntil.current = Date.now() + CLICK_GUARD_MS;
      setBand(null);
    };
    window.addEventListener('mousemove', onMove);
    window.addEventListener('mouseup', onUp);
  };

  /** While the button is held the list keeps the offset it had at the press. */
  const holdScroll = () => {
    const element = area.current;
    if (element && pressScroll.current !== null && element.scrollTop !== pressScroll.current) {
      element.scrollTop = pressScroll.current;
    }
  };

  const justEnded = () => Date.now() < guardUntil.current;

  return { band, begin, holdScroll, justEnded };
}
