// Dragging the handles beside the sidebar and the preview panel sets their widths.
import { useCallback, useState, type MouseEvent as ReactMouseEvent } from 'react';
import { useAppStore } from '../store';

export type ResizeDrag = 'sidebar' | 'preview';

const clamp = (value: number, low: number, high: number) => Math.min(high, Math.max(low, value));

/** The width a drag gives for the pointer at x in a window `innerWidth` wide. */
export function draggedWidth(drag: ResizeDrag, x: number, innerWidth: number): number {
  return drag === 'sidebar' ? clamp(x, 150, 450) : clamp(innerWidth - x, 200, 500);
}

export function useResizeDrag() {
  const [dragging, setDragging] = useState<ResizeDrag | null>(null);

  const start = useCallback((drag: ResizeDrag, event: ReactMouseEvent) => {
    event.preventDefault();
    setDragging(drag);
    const body = document.body.style;
    body.cursor = 'col-resize';
    body.userSelect = 'none';
    const onMove = (move: MouseEvent) => {
      const width = draggedWidth(drag, move.clientX, window.innerWidth);
      const store = useAppStore.getState();
      if (drag === 'sidebar') store.setSidebarWidth(width);
      else store.setPreviewWidth(width);
    };
    const onUp = () => {
      window.removeEventListener('mousemove', onMove);
      window.removeEventListener('mouseup', onUp);
      body.cursor = '';
      body.userSelect = '';
      setDragging(null);
      void useAppStore.getState().saveSession();
    };
    window.addEventListener('mousemove', onMove);
    window.addEventListener('mouseup', onUp);
  }, []);

  return { dragging, start };
}
