import { listKeyAction, pageStep, stepTarget } from './keyMoves';
import { typeAhead, type TypeAheadBuffer } from './typeAhead';

describe('stepTarget', () => {
  it.each([
    [-1, 1, 5, 0],
    [-1, -1, 5, 4],
    [2, 1, 5, 3],
    [4, 10, 5, 4],
    [1, -10, 5, 0],
    [-1, 1, 0, null],
  ])('from %d by %d in %d items goes to %s', (current, step, length, expected) => {
    expect(stepTarget(current, step, length)).toBe(expected);
  });
});

describe('pageStep', () => {
  it.each([
    [600, 28, 1, 20],
    [600, 0, 1, 24],
    [20, 28, 1, 1],
    [600, 100, 4, 20],
  ])('area %d, item %d, %d per line: %d', (area, item, columns, expected) => {
    expect(pageStep(area, item, columns)).toBe(expected);
  });
});

describe('listKeyAction', () => {
  it.each([
    ['ArrowDown', false, false, { kind: 'move', step: 1 }],
    ['ArrowDown', false, true, { kind: 'move', step: 6 }],
    ['ArrowRight', false, false, null],
    ['ArrowLeft', false, true, { kind: 'move', step: -1 }],
    ['PageUp', false, false, { kind: 'move', step: -10 }],
    ['End', false, false, { kind: 'edge', last: true }],
    ['Enter', false, false, { kind: 'open' }],
    ['ж', false, false, { kind: 'type', character: 'ж' }],
    ['b', true, false, null],
    [' ', false, false, null],
    ['F5', false, false, null],
  ])('%j (repeat %s, grid %s)', (key, repeat, grid, expected) => {
    expect(listKeyAction(key, repeat, grid, grid ? 6 : 1, 10)).toEqual(expected);
  });
});

describe('typeAhead', () => {
  const names = ['alpha', 'Beta', 'bravo', 'rock', 'report', 'brick'];
  const type = (keys: string, current: number, gap = 100) => {
    let buffer: TypeAheadBuffer = { text: '', at: -10000 };
    const found: (number | null)[] = [];
    let now = 0;
    for (const key of keys) {
      const result = typeAhead(buffer, key, now, names, current);
      buffer = result.buffer;
      if (result.found !== null) current = result.found;
      found.push(result.found);
      now += gap;
    }
    return found;
  };

  it('steps through the names that begin with a repeated letter and wraps', () => {
    expect(type('bbbb', -1)).toEqual([1, 2, 5, 1]);
  });

  it('narrows by prefix from the current position', () => {
    expect(type('re', 0)).toEqual([3, 4]);
  });

  it('starts a new word after a pause', () => {
    expect(type('ra', -1, 900)).toEqual([3, 0]);
  });

  it('finds nothing in an empty list', () => {
    expect(typeAhead({ text: '', at: 0 }, 'a', 0, [], -1).found).toBeNull();
  });
});
