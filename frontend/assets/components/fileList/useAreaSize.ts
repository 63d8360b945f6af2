// The list area's inner size, followed as the window and the panels around it change.
import { useCallback, useLayoutEffect, useState, type RefObject } from 'react';

export interface AreaSize {
  width: number;
  height: number;
}

/** The inner size of `area`, measured again whenever `content`, what it holds, is another. */
export function useAreaSize(area: RefObject<HTMLElement | null>, content: unknown): AreaSize {
  const [size, setSize] = useState<AreaSize>({ width: 0, height: 0 });
  const measure = useCallback(() => {
    const element = area.current;
    if (!element) return;
    setSize((old) =>
      old.width === element.clientWidth && old.height === element.clientHeight
        ? old
        : { width: element.clientWidth, height: element.clientHeight },
    );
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
