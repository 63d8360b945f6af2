import { itemMenuPosition, recentLabel, visibleSections } from './sidebarLogic';

describe('sidebar sections', () => {
  const on = { quickAccess: true, bookmarks: true, drives: true, recent: true };

  it.each([
    ['all on and filled', on, 1, 1, ['quickAccess', 'googleDrive', 'bookmarks', 'drives', 'recent']],
    ['all switched off', { quickAccess: false, bookmarks: false, drives: false, recent: false }, 3, 3, ['googleDrive']],
    ['no bookmarks and no recent folders', on, 0, 0, ['quickAccess', 'googleDrive', 'drives']],
  ])('%s', (_, config, bookmarks, recent, expected) => {
    expect(visibleSections(config, bookmarks, recent)).toEqual(expected);
  });

  it.each([
    ['/home/ann/docs/', 'docs'],
    ['C:\\Users\\ann', 'ann'],
    ['gdrive://1AbC', '1AbC'],
    ['/', '/'],
  ])('labels the recent folder %j as %j', (path, label) => {
    expect(recentLabel(path)).toBe(label);
  });

  it('keeps the item menu inside the window', () => {
    expect(itemMenuPosition(100, 100, 1000, 800)).toEqual({ left: 100, top: 100 });
    expect(itemMenuPosition(900, 700, 1000, 800)).toEqual({ left: 780, top: 590 });
  });
});
