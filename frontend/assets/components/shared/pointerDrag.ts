// One pointer drag from a button press to its release, with the listeners on the document so
// that the drag goes on while the pointer is outside the window.

export interface DragPoint {
  x: number;
  y: number;
  screenX: number;
  screenY: number;
}

export interface DragHandlers {
  /** Whether the pointer has moved far enough from the press for the drag to start. */
  passed(start: DragPoint, now: DragPoint): boolean;
  onStart?(now: DragPoint): void;
  /** Every move once the drag has started. */
  onMove?(now: DragPoint): void;
  /** The release; `started` tells whether the drag ever started. */
  onEnd(started: boolean, now: DragPoint): void;
}

function pointOf(event: MouseEvent | { clientX: number; clientY: number; screenX: number; screenY: number }): DragPoint {
  return { x: event.clientX, y: event.clientY, screenX: event.screenX, screenY: event.screenY };
}

/** Tracks the drag that the press `press` begins; answers a function that abandons it. */
export function trackDrag(
  press: { clientX: number; clientY: number; screenX: number; screenY: number },
  handlers: DragHandlers,
): () => void {
  const start = pointOf(press);
  let started = false;
  const move = (event: MouseEvent) => {
    const now = pointOf(event);
    if (!started) {
      if (!handlers.passed(start, now)) return;
      started = true;
      handlers.onStart?.(now);
    }
    handlers.onMove?.(now);
  };
  const stop = () => {
    document.removeEventListener('mousemove', move);
    document.removeEventListener('mouseup', up);
  };
  const up = (event: MouseEvent) => {
    stop();
    handlers.onEnd(started, pointOf(event));
  };
  document.addEventListener('mousemove', move);
  document.addEventListener('mouseup', up);
  return stop;
}

/** The element under a point that lies in an element matching `selector`, first from the top. */
export function firstUnder(x: number, y: number, selector: string, accept: (element: Element) => boolean = () => true): Element | null {
  const stack = typeof document.elementsFromPoint === 'function' ? document.elementsFromPoint(x, y) : [];
  for (const element of stack) {
    const match = element.closest(selector);
    if (match && accept(match)) return match;
  }
  return null;
}

/** Sets the page's cursor for the length of a drag; the empty text resets it. */
export function setDragCursor(cursor: string): void {
  document.body.style.cursor = cursor;
}
