import { fileEntry } from '../../store/testSupport';
import type { FileGroup } from './grouping';
import {
  entriesInBand,
  gridColumns,
  layoutList,
  linesBetween,
  scrollToReveal,
  visibleLines,
  type LayoutInput,
  type ListLayout,
} from './listLayout';

const entries = (count: number, prefix = 'f') => Array.from({ length: count }, (_, i) => fileEntry(`/d/${prefix}${i}`));

const allLines = (layout: ListLayout) => linesBetween(layout, 0, layout.lineCount);

function details(groups: FileGroup[], collapsed: string[] = []) {
  const input: LayoutInput = { groups, collapsed: new Set(collapsed), grid: false, columns: 1, itemPitch: 28, headerPitch: 33 };
  return layoutList(input);
}

describe('layoutList', () => {
  it('places rows below the header and skips the items of collapsed groups', () => {
    const layout = details([
      { label: 'A', items: entries(2, 'a') },
      { label: 'B', items: entries(3, 'b') },
    ], ['A']);
    expect(allLines(layout).map((line) => [line.kind, line.top])).toEqual([
      ['header', 30], ['header', 63], ['items', 96], ['items', 124], ['items', 152],
    ]);
    const drawn = allLines(layout).flatMap((line) => (line.kind === 'items' ? line.items : []));
    expect(drawn.map((entry) => entry.name)).toEqual(['b0', 'b1', 'b2']);
  });

  it('cuts each group of a grid into lines of the column count', () => {
    const layout = layoutList({
      groups: [{ label: 'A', items: entries(5) }, { label: 'B', items: entries(1, 'b') }],
      collapsed: new Set(), grid: true, columns: 2, itemPitch: 100, headerPitch: 33,
    });
    expect(allLines(layout).filter((line) => line.kind === 'items').map((line) => line.kind === 'items' && line.items.length))
      .toEqual([2, 2, 1, 1]);
  });

  it.each([
    [500, 80, 5],
    [100, 80, 1],
    [0, 80, 1],
    [1000, 168, 5],
  ])('a grid %d px wide with cells of %d px has %d columns', (width, cell, expected) => {
    expect(gridColumns(width, cell)).toBe(expected);
  });
});

describe('windowing', () => {
  const layout = details([{ label: null, items: entries(100000) }]);

  it.each([
    [0, 600, 0, 21],
    [28 * 5000, 600, 4998, 5021],
    [28 * 100000, 600, 99998, 100000],
  ])('at offset %d with %d px in sight draws lines %d to %d', (scrollTop, height, first, end) => {
    expect(visibleLines(layout, scrollTop, height, 0)).toEqual({ first, end });
  });

  // Groups with headers, a collapsed and an empty group, tiles and a header pitch with a fraction.
  const mixed = layoutList({
    groups: [
      { label: 'A', items: entries(7, 'a') },
      { label: 'B', items: entries(4, 'b') },
      { label: 'C', items: [] },
      { label: 'D', items: entries(9, 'd') },
    ],
    collapsed: new Set(['B']),
    grid: true,
    columns: 3,
    itemPitch: 100,
    headerPitch: 33.5,
  });

  it.each([0, 1, 33.5, 34, 133.4, 333.5, 367, 400, 500, 1000, 5000])(
    'draws from the first line whose bottom lies below offset %d',
    (scrollTop) => {
      const lines = allLines(mixed);
      const below = lines.findIndex((line) => line.top + line.height > scrollTop);
      const expected = below === -1 ? lines.length : below;
      expect(visibleLines(mixed, scrollTop, 0, 0).first).toBe(expected);
    },
  );

  it('finds the line of an entry in a later group and none for a collapsed one', () => {
    const lines = allLines(mixed);
    const line = lines.findIndex((l) => l.kind === 'items' && l.items.some((entry) => entry.name === 'd4'));
    expect(scrollToReveal(mixed, '/d/d4', 0, 100)).toBe(lines[line].top + lines[line].height + 2 - 100);
    expect(scrollToReveal(mixed, '/d/b1', 70, 100)).toBeNull();
  });

  it('scrolls as little as needed to show a line', () => {
    expect(scrollToReveal(layout, '/d/f100', 0, 600)).toBe(30 + 101 * 28 + 2 - 600);
    expect(scrollToReveal(layout, '/d/f10', 0, 600)).toBe(0);
    expect(scrollToReveal(layout, '/d/f10', 5000, 600)).toBe(10 * 28);
  });
});

describe('the rubber band', () => {
  it('selects the rows it overlaps, not the ones it only touches', () => {
    const layout = details([{ label: null, items: entries(10) }]);
    const band = { left: 50, right: 60, top: 30 + 28 + 5, bottom: 30 + 3 * 28 };
    expect(entriesInBand(layout, band, 400).map((entry) => entry.name)).toEqual(['f1', 'f2']);
  });

  it('selects nothing left of the rows', () => {
    const layout = details([{ label: null, items: entries(10) }]);
    expect(entriesInBand(layout, { left: 0, right: 6, top: 0, bottom: 500 }, 400)).toEqual([]);
  });

  it('selects tiles by column and leaves the gaps between them empty', () => {
    const layout = layoutList({
      groups: [{ label: null, items: entries(6) }], collapsed: new Set(), grid: true, columns: 3, itemPitch: 100, headerPitch: 33,
    });
    // 316 px: cells of (316 - 4 - 16 - 8) / 3 = 96 px from x = 10, 4 px apart; lines of 96 + 4 px from y = 2.
    const secondColumn = { left: 150, right: 151, top: 10, bottom: 150 };
    expect(entriesInBand(layout, secondColumn, 316).map((entry) => entry.name)).toEqual(['f1', 'f4']);
    const gap = { left: 106.5, right: 109.5, top: 10, bottom: 150 };
    expect(entriesInBand(layout, gap, 316)).toEqual([]);
  });
});
