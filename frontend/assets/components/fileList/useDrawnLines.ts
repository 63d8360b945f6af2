// Only the lines in sight are drawn, with spacers standing in for the rest of the listing.
import { useCallback, useLayoutEffect, useRef, useState, type RefObject } from 'react';
import { linesBetween, visibleLines, type ListLayout } from './listLayout';

/** Lines drawn beyond each edge of the visible part, so that fast scrolling shows no gap. */
const OVERSCAN = 8;

export function useDrawnLines(area: RefObject<HTMLElement | null>, layout: ListLayout, areaHeight: number) {
  const [scrollTop, setScrollTop] = useState(0);
  // The offset the list is drawn at or about to be: scroll events can come before the redraw.
  const drawnTop = useRef(0);
  const drawAt = useCallback((offset: number) => {
    // Set again, the same offset still drew the list once more after each new layout (React
    // bails out only after rendering a component that was just drawn).
    if (drawnTop.current === offset) return;
    drawnTop.current = offset;
    setScrollTop(offset);
  }, []);

  // Scrolls within the drawn lines are not recorded, so a new layout takes the real offset.
  useLayoutEffect(() => {
    if (area.current) drawAt(area.current.scrollTop);
  }, [area, layout, drawAt]);

  /** The list's scroll handler. */
  const followScroll = () => {
    const element = area.current;
    if (!element) return;
    // Only a scroll that changes which lines are drawn needs drawing.
    const wanted = visibleLines(layout, element.scrollTop, areaHeight, OVERSCAN);
    const drawn = visibleLines(layout, drawnTop.current, areaHeight, OVERSCAN);
    if (wanted.first !== drawn.first || wanted.end !== drawn.end) drawAt(element.scrollTop);
  };

  const { first, end } = visibleLines(layout, scrollTop, areaHeight, OVERSCAN);
  const lines = linesBetween(layout, first, end);
  const topSpace = lines.length > 0 ? lines[0].top - layout.start : 0;
  const last = lines.length > 0 ? lines[lines.length - 1] : null;
  const bottomSpace = last ? layout.height - (last.top + last.height - layout.start) : 0;

  return { lines, first, topSpace, bottomSpace: Math.max(0, bottomSpace), drawAt, followScroll };
}
