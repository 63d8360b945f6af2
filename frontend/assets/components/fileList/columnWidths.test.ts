import type { DetailColumn, SortKey } from '../../store';
import { beginColumnResize, drawnColumns, fittedWidths, resizedWidths } from './columnWidths';

const columns = (...rest: [SortKey, number, boolean?][]): DetailColumn[] => [
  { key: 'name', visible: true, width: 0 },
  ...rest.map(([key, width, visible = true]) => ({ key, width, visible })),
];

describe('the width rule', () => {
  it.each([
    ['shrinks the others in proportion', 500, columns(['modified', 160], ['type', 160], ['size', 100]), [126, 126, 79]],
    ['keeps stored widths when they fit', 1200, columns(['modified', 160], ['type', 160], ['size', 100]), [160, 160, 100]],
    ['never goes below 60 px', 370, columns(['modified', 160], ['type', 160], ['size', 100]), [77, 77, 60]],
    ['leaves out columns from the right where not even 60 px each fit', 300, columns(['modified', 160], ['type', 160], ['size', 100]), [66, 66]],
    ['leaves the whole width to the name in an area narrower than its reserve', 150, columns(['modified', 160], ['type', 160]), []],
    ['reads stored widths below 60 as 60', 1200, columns(['modified', 20]), [60]],
    ['keeps stored widths before the area exists', 0, columns(['modified', 160]), [160]],
  ])('%s', (_, width, given, expected) => {
    expect([...fittedWidths(given, width).values()]).toEqual(expected);
  });

  it.each([
    ['gives the name column the rest and leaves hidden columns out', 1200, { keys: ['name', 'modified', 'size', 'type'], template: 'minmax(0, 1fr) 160px 160px 160px' }],
    ['draws only the columns that fit, keeping their order', 300, { keys: ['name', 'modified', 'size'], template: 'minmax(0, 1fr) 66px 66px' }],
  ])('%s', (_, width, expected) => {
    const given = columns(['modified', 160], ['created', 160, false], ['size', 160], ['type', 160]);
    expect(drawnColumns(given, width)).toEqual(expected);
  });
});

describe('dragging a column border', () => {
  const given = columns(['modified', 160], ['type', 160], ['size', 100]);

  it.each([
    ['left of the column right of name widens it', 'modified', -40, { modified: 200 }],
    ['right of it narrows it and widens name', 'modified', 50, { modified: 110 }],
    ['never below 60', 'modified', 500, { modified: 60 }],
    ['never past what leaves name 160 px', 'modified', -1000, { modified: 1000 - 260 - 168 }],
    ['between two columns keeps their sum', 'size', 30, { type: 190, size: 70 }],
    ['between two columns keeps 60 on the right', 'size', 200, { type: 200, size: 60 }],
    ['between two columns keeps 60 on the left', 'size', -200, { type: 60, size: 200 }],
  ])('%s', (_, key, dx, expected) => {
    const resize = beginColumnResize(given, key, 1000)!;
    expect(resizedWidths(resize, dx)).toEqual(expected);
  });

  it('has no handle on the name column or on a hidden one', () => {
    expect(beginColumnResize(given, 'name', 1000)).toBeNull();
    expect(beginColumnResize(columns(['created', 100, false]), 'created', 1000)).toBeNull();
  });
});
