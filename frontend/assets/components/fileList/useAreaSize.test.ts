import { createElement, useRef } from 'react';
import { mount, redraw, unmount } from '../shared/testSupport';
import { useAreaSize, type AreaSize } from './useAreaSize';

// jsdom lays nothing out: the area's inner width is what the test says, as a scroll bar that
// comes with the rows drawn into it would make it.
let innerWidth = 600;
let measured: AreaSize = { width: 0, height: 0 };

function Area({ rows }: { rows: number }) {
  const area = useRef<HTMLDivElement | null>(null);
  measured = useAreaSize(area, rows);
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

it('takes the width the area has once the drawn rows narrowed it, in the same drawing', async () => {
  innerWidth = 600;
  const container = await mount(createElement(Area, { rows: 0 }));
  expect(measured.width).toBe(600);
  innerWidth = 592;
  redraw(container, createElement(Area, { rows: 40 }));
  expect(measured.width).toBe(592);
  unmount(container);
});
