import { act, createElement, useRef } from 'react';
import { mount, redraw, unmount } from '../shared/testSupport';
import { useAreaSize, type AreaSize } from './useAreaSize';

// jsdom lays nothing out: the area's inner width is what the test says, as a scroll bar that
// comes with the rows drawn into it would make it.
let innerWidth = 600;
let drawnFor: AreaSize[] = [];
const measured = () => drawnFor[drawnFor.length - 1];

function Area({ rows }: { rows: number }) {
  const area = useRef<HTMLDivElement | null>(null);
  drawnFor.push(useAreaSize(area, rows));
  return createElement(
    'div',
    {
      ref: (element: HTMLDivElement | null) => {
        area.current = element;
        if (element) Object.defineProperty(element, 'clientWidth', { configurable: true, get: () => innerWidth });
      },
    },
    Array.from({ length: rows }, (_, i) => createElement('div', { key: i })),
  );
}

beforeEach(() => {
  innerWidth = 600;
  drawnFor = [];
});

it('takes the width the area has once the drawn rows narrowed it, in the same drawing', async () => {
  const container = await mount(createElement(Area, { rows: 0 }));
  expect(measured().width).toBe(600);
  innerWidth = 592;
  redraw(container, createElement(Area, { rows: 40 }));
  expect(measured().width).toBe(592);
  unmount(container);
});

it('is drawn for the height of the window until the area is measured', async () => {
  const container = await mount(createElement(Area, { rows: 0 }));
  expect(drawnFor[0]).toEqual({ width: 0, height: window.innerHeight });
  unmount(container);
});

it('draws the area again only when its size changed, also right after it did', async () => {
  const container = await mount(createElement(Area, { rows: 0 }));
  innerWidth = 592;
  act(() => window.dispatchEvent(new Event('resize')));
  expect(measured().width).toBe(592);
  const drawings = drawnFor.length;
  act(() => window.dispatchEvent(new Event('resize')));
  expect(drawnFor).toHaveLength(drawings);
  unmount(container);
});
