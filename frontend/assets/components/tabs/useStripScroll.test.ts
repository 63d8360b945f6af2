import { act, createElement } from 'react';
import { mount, unmount } from '../shared/testSupport';
import { measureScroll, useStripScroll } from './useStripScroll';

type Item = [className: string, left: number, right: number];

// jsdom lays nothing out: the strip and its items get the boxes and scroll extents given.
function strip(scrollLeft: number, scrollWidth: number, items: Item[]): HTMLElement {
  const area = document.createElement('div');
  area.getBoundingClientRect = () => ({ left: 100, right: 400 }) as DOMRect;
  Object.defineProperty(area, 'clientWidth', { value: 300 });
  Object.defineProperty(area, 'scrollWidth', { value: scrollWidth });
  area.scrollLeft = scrollLeft;
  for (const [className, left, right] of items) {
    const item = area.appendChild(document.createElement('div'));
    item.className = className;
    item.getBoundingClientRect = () => ({ left, right }) as DOMRect;
  }
  return area;
}

describe('measuring the strip', () => {
  it.each([
    ['nothing overflows', strip(0, 300, [['tab', 100, 250], ['tab', 250, 400]]), [false, false, 0, 0]],
    [
      'a tab cut in half counts as hidden, as one wholly out of sight does',
      strip(0, 500, [['tab', 100, 250], ['tab', 250, 450], ['tab', 450, 600]]),
      [false, true, 0, 2],
    ],
    [
      'group labels count, other elements do not',
      strip(200, 500, [['tab-group-label', -100, 50], ['tab-bar-sep', 0, 20], ['tab', 50, 250]]),
      [true, false, 2, 0],
    ],
    [
      'within 5 px of an edge nothing is cut off, nor is there anything to scroll',
      strip(5, 310, [['tab', 95, 250], ['tab', 250, 405]]),
      [false, false, 0, 0],
    ],
    ['6 px beyond an edge is', strip(6, 312, [['tab', 94, 250], ['tab', 250, 406]]), [true, true, 1, 1]],
  ])('%s', (_, area, [canLeft, canRight, hiddenLeft, hiddenRight]) => {
    expect(measureScroll(area)).toEqual({ canLeft, canRight, hiddenLeft, hiddenRight });
  });
});

describe('the strip measured again', () => {
  it('draws the tab bar again only when what it shows of the scrolling changed', async () => {
    let renders = 0;
    let onScroll = () => {};
    function Strip() {
      renders += 1;
      const strip = useStripScroll([], [], '');
      onScroll = strip.onScroll;
      return createElement('div', { ref: strip.area });
    }
    const container = await mount(createElement(Strip));
    expect(renders).toBe(1);
    act(() => onScroll());
    expect(renders).toBe(1);

    // Tabs beyond the right edge: drawn once with the scroll buttons, and not again while that holds.
    const area = container.firstElementChild!;
    Object.defineProperty(area, 'clientWidth', { value: 300 });
    Object.defineProperty(area, 'scrollWidth', { value: 500 });
    act(() => onScroll());
    expect(renders).toBe(2);
    act(() => onScroll());
    expect(renders).toBe(2);
    unmount(container);
  });
});
