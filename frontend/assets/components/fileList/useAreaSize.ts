// The list area's inner size, followed as the window and the panels around it change.
import { useCallback, useLayoutEffect, useRef, useState, type RefObject } from 'react';

export interface AreaSize {
  width: number;
  height: number;
}

/**
 * What the list is drawn for before its area is measured: the window's height, the most the area
 * can show, so that the layout the first measuring makes already holds every row in sight. From
 * no height the overscan alone was drawn, and the rows in sight were laid out a second time.
 */
function unmeasured(): AreaSize {
  return { width: 0, height: window.innerHeight };
}

/** The inner size of `area`, measured again whenever `content`, what it holds, is another. */
export function useAreaSize(area: RefObject<HTMLElement | null>, content: unknown): AreaSize {
  const [size, setSize] = useState(unmeasured);
  const drawnFor = useRef(size);
  const measure = useCallback(() => {
    const element = area.current;
    if (!element) return;
    const { clientWidth: width, clientHeight: height } = element;
    // Set again, the same size still drew the whole list once more (React bails out only after
    // rendering a component that was just drawn): it is set only when it changed.
    if (drawnFor.current.width === width && drawnFor.current.height === height) return;
    drawnFor.current = { width, height };
    setSize(drawnFor.current);
  }, [area]);

  // Rows drawn into the area bring its scroll bar, which narrows it. The observer hears of that
  // only once the frame is painted, and the rows were then drawn and painted a second time to
  // the narrower width; measured as they are drawn, the first frame has them right.
  useLayoutEffect(measure, [measure, content]);

  useLayoutEffect(() => {
    const element = area.current;
    if (!element) return;
    if (typeof ResizeObserver !== 'undefined') {
      const observer = new ResizeObserver(measure);
      observer.observe(element);
      return () => observer.disconnect();
    }
    window.addEventListener('resize', measure);
    return () => window.removeEventListener('resize', measure);
  }, [area, measure]);
  return size;
}
