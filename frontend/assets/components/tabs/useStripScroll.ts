// The strip's sideways scrolling: the wheel, the scroll buttons and their counts, and the
// active tab kept in sight.
import { useCallback, useEffect, useLayoutEffect, useRef, useState } from 'react';
import type { TabEntry, TabGroup } from '../../store/types';
import { scrollLeftShowing } from './tabStrip';

export interface ScrollState {
  canLeft: boolean;
  canRight: boolean;
  hiddenLeft: number;
  hiddenRight: number;
}

const NO_SCROLL: ScrollState = { canLeft: false, canRight: false, hiddenLeft: 0, hiddenRight: 0 };
const SCROLL_SLACK_PX = 5;
const BUTTON_STEP_PX = 200;

/** Where the strip can scroll, and how many tabs and group labels are cut off (wholly or partly) on each side. */
export function measureScroll(area: HTMLElement): ScrollState {
  const box = area.getBoundingClientRect();
  let hiddenLeft = 0;
  let hiddenRight = 0;
  for (const item of area.querySelectorAll('.tab, .tab-group-label')) {
    const rect = item.getBoundingClientRect();
    // A tab cut in half is as hidden as one out of sight: counting only the latter gave "0"
    // while the strip could still scroll to a tab.
    if (rect.left < box.left - SCROLL_SLACK_PX) hiddenLeft += 1;
    if (rect.right > box.right + SCROLL_SLACK_PX) hiddenRight += 1;
  }
  return {
    canLeft: area.scrollLeft > SCROLL_SLACK_PX,
    canRight: area.scrollWidth - area.clientWidth - area.scrollLeft > SCROLL_SLACK_PX,
    hiddenLeft,
    hiddenRight,
  };
}

function sameScroll(a: ScrollState, b: ScrollState): boolean {
  return a.canLeft === b.canLeft && a.canRight === b.canRight && a.hiddenLeft === b.hiddenLeft && a.hiddenRight === b.hiddenRight;
}

export function useStripScroll(tabs: TabEntry[], groups: TabGroup[], activeTabId: string) {
  const [scroll, setScroll] = useState<ScrollState>(NO_SCROLL);
  const drawnWith = useRef(scroll);
  const area = useRef<HTMLDivElement>(null);

  const updateScroll = useCallback(() => {
    if (!area.current) return;
    const measured = measureScroll(area.current);
    // The strip is measured after every drawing of its tabs and on every resize, the first of
    // which each start brings. Set again, the same state still drew the tab bar once more (React
    // bails out only after rendering a component that was just drawn): it is set only on a change.
    if (sameScroll(drawnWith.current, measured)) return;
    drawnWith.current = measured;
    setScroll(measured);
  }, []);

  useLayoutEffect(updateScroll, [tabs, groups, updateScroll]);

  // A new or chosen tab is never left out of sight (Ctrl+T on a full strip, say), nor when the
  // strip narrows: the scroll buttons and their counts that an overflow brings take room too.
  const showActiveTab = useCallback(() => {
    const strip = area.current;
    const active = strip?.querySelector('.tab.active');
    if (!strip || !active) return;
    strip.scrollLeft = scrollLeftShowing(strip.getBoundingClientRect(), active.getBoundingClientRect(), strip.scrollLeft);
  }, []);
  useLayoutEffect(showActiveTab, [activeTabId, showActiveTab]);

  useEffect(() => {
    const strip = area.current;
    if (!strip) return;
    const onWheel = (event: WheelEvent) => {
      event.preventDefault();
      strip.scrollLeft += event.deltaY;
    };
    strip.addEventListener('wheel', onWheel, { passive: false });
    const onResize = () => {
      updateScroll();
      showActiveTab();
    };
    const observer = typeof ResizeObserver === 'function' ? new ResizeObserver(onResize) : null;
    observer?.observe(strip);
    return () => {
      strip.removeEventListener('wheel', onWheel);
      observer?.disconnect();
    };
  }, [updateScroll, showActiveTab]);

  const scrollBy = (direction: -1 | 1) => area.current?.scrollBy({ left: direction * BUTTON_STEP_PX, behavior: 'smooth' });

  return { area, scroll, onScroll: updateScroll, scrollBy };
}
