import { defaultTab } from '../../store/defaults';
import type { TabEntry, TabGroup } from '../../store/types';
import {
  dropQuestion,
  groupEdges,
  groupsEmptiedBy,
  isOutsideWindow,
  menuTargets,
  passedThreshold,
  scrollLeftShowing,
  scrollingItems,
  shiftSelect,
  toggleSelect,
} from './tabStrip';

function tab(id: string, extra: Partial<TabEntry> = {}): TabEntry {
  return { ...defaultTab(), id, title: id, path: `/${id}`, ...extra };
}

const group = (id: string, collapsed = false): TabGroup => ({ id, name: id.toUpperCase(), color: '#e74856', collapsed });

function drawn(tabs: TabEntry[], groups: TabGroup[]): string[] {
  return scrollingItems(tabs, groups).flatMap((item) =>
    item.kind === 'tab' ? [item.tab.id] : [`[${item.group.id}]`, ...item.tabs.map((t) => t.id)],
  );
}

describe('drawing order of the strip', () => {
  it('draws a scattered group as one block at its first unpinned tab, without pinned tabs', () => {
    const tabs = [tab('a'), tab('p', { pinned: true, groupId: 'g' }), tab('b', { groupId: 'g' }), tab('c'), tab('d', { groupId: 'g' })];
    expect(drawn(tabs, [group('g')])).toEqual(['a', '[g]', 'b', 'd', 'c']);
    expect(drawn(tabs, [group('g', true)])).toEqual(['a', '[g]', 'c']);
  });

  it('draws a tab whose group no longer exists as a free tab', () => {
    expect(drawn([tab('a', { groupId: 'gone' })], [])).toEqual(['a']);
  });

  it('marks the first and last unpinned tab of each group, ignoring pinned members', () => {
    const tabs = [tab('p', { pinned: true, groupId: 'g' }), tab('b', { groupId: 'g' }), tab('c'), tab('d', { groupId: 'g' }), tab('e', { groupId: 'h' })];
    const edges = groupEdges(tabs);
    expect(Object.fromEntries(edges)).toEqual({
      b: { first: true, last: false },
      d: { first: false, last: true },
      e: { first: true, last: true },
    });
  });
});

describe('multi-selection', () => {
  const tabs = [tab('a'), tab('b'), tab('g1', { groupId: 'g' }), tab('c'), tab('p', { pinned: true }), tab('d')];

  it.each([
    ['from the active tab', [], 'a', 'c', ['a', 'b', 'c']],
    ['backwards from the last selected', ['d'], 'a', 'b', ['d', 'b', 'c']],
    ['added to the old selection', ['a'], 'a', 'b', ['a', 'b']],
    ['to a grouped tab: just it', [], 'a', 'g1', ['g1']],
    ['from a pinned anchor: just the clicked', ['p'], 'a', 'd', ['d']],
  ])('Shift-click %s', (_, selection, active, clicked, expected) => {
    expect(shiftSelect(tabs, selection as string[], active as string, clicked as string)).toEqual(expected);
  });

  it.each([
    ['adds the active tab first', [], 'a', 'b', ['a', 'b']],
    ['on the active tab alone selects it', [], 'a', 'a', ['a']],
    ['removes a selected tab', ['a', 'b'], 'a', 'a', ['b']],
  ])('Ctrl-click %s', (_, selection, active, clicked, expected) => {
    expect(toggleSelect(selection as string[], active as string, clicked as string)).toEqual(expected);
  });

  it('lets the menu act on the selection only when it holds the clicked tab', () => {
    expect(menuTargets(['a', 'b'], 'b')).toEqual(['a', 'b']);
    expect(menuTargets(['a', 'b'], 'c')).toEqual(['c']);
    expect(menuTargets([], 'c')).toEqual(['c']);
  });
});

describe('closing tabs of groups', () => {
  const tabs = [tab('a', { groupId: 'g' }), tab('b', { groupId: 'g' }), tab('c', { groupId: 'h' }), tab('d')];
  const groups = [group('g'), group('h')];

  it.each([
    [['c'], ['h']],
    [['a', 'b', 'd'], ['g']],
    [['a'], []],
    [['b', 'c', 'a'], ['g', 'h']],
  ])('closing %j empties %j', (targets, emptied) => {
    expect(groupsEmptiedBy(targets, tabs, groups).map((g) => g.id)).toEqual(emptied);
  });
});

describe('dropping files on a tab', () => {
  it.each([
    [['/home/u/a.txt'], 'Переместить a.txt → "Docs"?'],
    [['C:\\Users\\u\\b.pdf'], 'Переместить b.pdf → "Docs"?'],
    [['/x/a', '/x/b', '/x/c'], 'Переместить 3 элементов → "Docs"?'],
  ])('asks about %j', (paths, question) => {
    expect(dropQuestion(paths, 'Docs', 'Переместить', 'элементов')).toBe(question);
  });
});

describe('drag thresholds', () => {
  it.each([
    [5, 0, false],
    [0, -5, false],
    [6, 0, true],
    [0, -6, true],
    [4, 4, false],
  ])('a move of (%i, %i) starts a drag: %s', (dx, dy, started) => {
    expect(passedThreshold({ x: 100, y: 100 }, { x: 100 + dx, y: 100 + dy })).toBe(started);
  });

  it.each([
    [-30, 10, false],
    [-31, 10, true],
    [10, 630, false],
    [10, 631, true],
    [831, 10, true],
    [400, -31, true],
  ])('the point (%i, %i) of an 800 by 600 window is outside: %s', (x, y, outside) => {
    expect(isOutsideWindow(x, y, 800, 600)).toBe(outside);
  });
});

describe('keeping the active tab in sight', () => {
  // The strip spans 100 to 500 on the screen and is scrolled by 300.
  it.each([
    ['already in sight', 120, 300, 300],
    ['cut off on the right', 450, 600, 400],
    ['beyond the right end', 900, 1050, 850],
    ['cut off on the left', 60, 200, 260],
    ['wider than the strip', 200, 800, 400],
  ])('a tab %s', (_, left, right, scrollLeft) => {
    expect(scrollLeftShowing({ left: 100, right: 500 }, { left, right }, 300)).toBe(scrollLeft);
  });
});
