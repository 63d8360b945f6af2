import { SETTINGS_PATH } from '../../store/defaults';
import { addressKey, breadcrumbOf, buildSearchFilters, emptyFilterFields, filtersSet, recentClosedTabs, shortDate, type FilterFields } from './navLogic';

describe('breadcrumb crumbs', () => {
  const crumbs = (path: string) => breadcrumbOf(path, 'Google Drive', 'Reports').map((c) => [c.name, c.path]);

  it.each([
    ['', []],
    ['/', [['/', '/']]],
    ['/home/ann/docs', [['/', '/'], ['home', '/home'], ['ann', '/home/ann'], ['docs', '/home/ann/docs']]],
    ['/srv/a\\b', [['/', '/'], ['srv', '/srv'], ['a\\b', '/srv/a\\b']]],
    ['C:\\Users\\Docs', [['C:', 'C:\\'], ['Users', 'C:\\Users'], ['Docs', 'C:\\Users\\Docs']]],
    ['d:/data/', [['d:', 'd:\\'], ['data', 'd:\\data']]],
    ['D:', [['D:', 'D:\\']]],
    ['gdrive://root', [['Google Drive', 'gdrive://root']]],
    ['gdrive://1AbC', [['Google Drive', 'gdrive://root'], ['Reports', 'gdrive://1AbC']]],
    [SETTINGS_PATH, []],
  ])('of %j', (path, expected) => {
    expect(crumbs(path)).toEqual(expected);
  });
});

describe('search filters from the fields', () => {
  const fields = (change: Partial<FilterFields>) => ({ ...emptyFilterFields(), ...change });

  it.each([
    ['nothing filled', {}, {}],
    ['a size of 0', { minSize: '0' }, { minSize: 0 }],
    ['1.5 MB as minimum', { minSize: '1.5', minUnit: 'MB' }, { minSize: 1_572_864 }],
    ['a maximum in GB', { maxSize: '2', maxUnit: 'GB' }, { maxSize: 2 * 1024 ** 3 }],
    ['an unknown unit as KB', { minSize: '3', minUnit: 'TB' }, { minSize: 3072 }],
    ['dates as typed', { dateFrom: '2026-01-02', dateTo: '2026-03-04' }, { dateFrom: '2026-01-02', dateTo: '2026-03-04' }],
    ['further extensions alone', { extensions: '.PSD, , txt' }, { fileTypes: ['psd', 'txt'] }],
    [
      'a group then further extensions without repeats',
      { groups: ['images'], extensions: 'png, raw' },
      { fileTypes: ['jpg', 'jpeg', 'png', 'gif', 'svg', 'webp', 'bmp', 'ico', 'tiff', 'raw'] },
    ],
    ['groups in the order chosen', { groups: ['archives', 'video'] }, { fileTypes: ['zip', 'rar', '7z', 'tar', 'gz', 'bz2', 'xz', 'mp4', 'avi', 'mkv', 'mov', 'wmv', 'flv', 'webm'] }],
  ])('%s', (_, change, expected) => {
    expect(buildSearchFilters(fields(change))).toEqual(expected);
  });

  it('counts a size of 0 and empty lists as no filter', () => {
    expect(filtersSet({ minSize: 0, fileTypes: [] })).toBe(false);
    expect(filtersSet({ dateTo: '2026-01-01' })).toBe(true);
  });
});

describe('recent closed tabs', () => {
  const now = Date.parse('2026-12-16T12:00:00Z');
  const closed = [
    { title: 'a', path: '/a', closedAt: '2026-12-15T12:00:00Z' },
    { title: 'b', path: '/b', closedAt: '2026-11-01T12:00:00Z' },
    { title: 'c', path: '/c', closedAt: '2026-12-10T12:00:00Z' },
  ];

  it('keeps the entries younger than the retention with their index in the full list', () => {
    expect(recentClosedTabs(closed, 30, now).map((r) => [r.entry.title, r.index])).toEqual([['a', 0], ['c', 2]]);
    expect(recentClosedTabs(closed, 0, now)).toEqual([]);
  });

  it('writes the closing date with dots', () => {
    expect(shortDate('2026-03-05T10:00:00')).toBe('05.03.2026');
  });
});

describe('clipboard keys of the address field', () => {
  it.each([
    ['a', 'KeyA', { ctrlKey: true }, 'selectAll'],
    ['C', 'KeyC', { ctrlKey: true }, 'copy'],
    ['с', 'KeyC', { metaKey: true }, 'copy'],
    ['ч', 'KeyX', { ctrlKey: true }, 'cut'],
    ['c', 'KeyC', {}, null],
    ['c', 'KeyC', { ctrlKey: true, altKey: true }, null],
    ['v', 'KeyV', { ctrlKey: true }, null],
  ])('%s on %s with %j means %s', (key, code, mods, expected) => {
    expect(addressKey({ key, code, ctrlKey: false, metaKey: false, altKey: false, ...mods })).toBe(expected);
  });
});
