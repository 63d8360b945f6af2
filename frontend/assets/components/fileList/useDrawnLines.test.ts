import { act, createElement, useRef, useState } from 'react';
import { fileEntry } from '../../store/testSupport';
import { mount, unmount } from '../shared/testSupport';
import { layoutList } from './listLayout';
import { useDrawnLines } from './useDrawnLines';

const layoutOf = (count: number) =>
  layoutList({
    groups: [{ label: null, items: Array.from({ length: count }, (_, i) => fileEntry(`/d/f${i}`)) }],
    collapsed: new Set(),
    grid: false,
    columns: 1,
    itemPitch: 28,
    headerPitch: 33,
  });

it('draws each new layout once', async () => {
  let drawings = 0;
  let drawn = 0;
  let list: (count: number) => void = () => {};
  // A listing the list takes from the store comes as an update of its own, as here.
  function Lines() {
    drawings += 1;
    const [count, setCount] = useState(10);
    list = setCount;
    const area = useRef<HTMLDivElement | null>(null);
    drawn = useDrawnLines(area, layoutOf(count), 600).lines.length;
    return createElement('div', { ref: area });
  }
  const container = await mount(createElement(Lines));
  expect(drawn).toBe(10);
  for (const count of [12, 14]) {
    const before = drawings;
    act(() => list(count));
    expect(drawn).toBe(count);
    expect(drawings).toBe(before + 1);
  }
  unmount(container);
});
