// Dragging a tab (reorder it, or pull it out into a window of its own) and dragging a group.
import { useRef, useState, type MouseEvent } from 'react';
import { useAppStore } from '../../store';
import type { TabEntry, TabGroup } from '../../store/types';
import { firstUnder, setDragCursor, trackDrag, type DragPoint } from '../shared/pointerDrag';
import { DRAG_THRESHOLD_PX, canDetach, dragTitle, isOutsideWindow, passedThreshold } from './tabStrip';
import { detachTab } from '../../store/furtherWindows';
import { DragGhostWindow } from './dragGhostWindow';

export interface FloatingTab {
  x: number;
  y: number;
  title: string;
  detaching: boolean;
}

const GHOST_OFFSET_PX = 16;

/** The tab under a point, other than `exceptId`. */
function tabUnder(point: DragPoint, exceptId: string): string | null {
  const element = firstUnder(point.x, point.y, '[data-tab-id]', (el) => el.getAttribute('data-tab-id') !== exceptId);
  return element?.getAttribute('data-tab-id') ?? null;
}

/** The tab a dragged group would go before: a tab under the pointer, or the first tab of another group's label. */
function groupDropTarget(point: DragPoint, groupId: string): string | null {
  const element = firstUnder(point.x, point.y, '[data-tab-id], [data-drop-group]', (el) => el.getAttribute('data-drop-group') !== groupId);
  if (!element) return null;
  const tabId = element.getAttribute('data-tab-id');
  if (tabId) return tabId;
  const group = element.getAttribute('data-drop-group');
  return useAppStore.getState().tabs.find((tab) => tab.groupId === group)?.id ?? null;
}

export function useTabDrag() {
  const [dragged, setDragged] = useState<{ id: string; over: string | null } | null>(null);
  const [floating, setFloating] = useState<FloatingTab | null>(null);
  const [draggedGroup, setDraggedGroup] = useState<string | null>(null);
  // Set when a drag ends, so that the click the release produces does nothing.
  const justDragged = useRef(false);

  const markDragEnded = () => {
    justDragged.current = true;
    setTimeout(() => {
      justDragged.current = false;
    }, 0);
  };

  const swallowClick = (): boolean => {
    if (!justDragged.current) return false;
    justDragged.current = false;
    return true;
  };

  const startTabDrag = (event: MouseEvent, tab: TabEntry) => {
    let ghost: DragGhostWindow | null = null;
    let outside = false;
    let over: string | null = null;
    const title = dragTitle(tab);
    trackDrag(event, {
      passed: passedThreshold,
      onStart() {
        setDragCursor('grabbing');
        setDragged({ id: tab.id, over: null });
      },
      onMove(now) {
        outside = isOutsideWindow(now.x, now.y, window.innerWidth, window.innerHeight);
        const detaching = outside && useAppStore.getState().tabs.length > 1;
        setFloating({ x: now.x + 12, y: now.y + 12, title, detaching });
        setDragCursor(detaching ? 'copy' : 'grabbing');
        const screenX = now.screenX + GHOST_OFFSET_PX;
        const screenY = now.screenY + GHOST_OFFSET_PX;
        if (detaching) {
          if (ghost) ghost.update(screenX, screenY);
          else ghost = new DragGhostWindow(title, screenX, screenY);
        } else {
          ghost?.hide();
        }
        over = outside ? null : tabUnder(now, tab.id);
        setDragged({ id: tab.id, over });
      },
      onEnd(started) {
        setDragCursor('');
        setFloating(null);
        setDragged(null);
        ghost?.destroy();
        if (!started) return;
        markDragEnded();
        const state = useAppStore.getState();
        if (outside) {
          const current = state.tabs.find((t) => t.id === tab.id);
          if (current && canDetach(current, state.tabs.length)) void detachTab(current, state.closeTab);
          return;
        }
        const target = over === null ? -1 : state.tabs.findIndex((t) => t.id === over);
        if (target !== -1) state.reorderTab(tab.id, target);
      },
    });
  };

  const startGroupDrag = (event: MouseEvent, group: TabGroup) => {
    let over: string | null = null;
    trackDrag(event, {
      passed: (start, now) => Math.abs(now.x - start.x) > DRAG_THRESHOLD_PX,
      onStart() {
        setDragCursor('grabbing');
        setDraggedGroup(group.id);
      },
      onMove(now) {
        over = groupDropTarget(now, group.id);
        setDragged(over ? { id: '', over } : null);
      },
      onEnd(started) {
        setDragCursor('');
        setDraggedGroup(null);
        setDragged(null);
        if (!started) return;
        markDragEnded();
        const state = useAppStore.getState();
        if (over === null) state.reorderGroup(group.id, '__end__');
        else if (state.tabs.find((t) => t.id === over)?.groupId !== group.id) state.reorderGroup(group.id, over);
      },
    });
  };

  return { dragged, floating, draggedGroup, swallowClick, startTabDrag, startGroupDrag };
}
