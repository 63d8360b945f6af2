import { defaultDetailColumns } from './defaults';
import { SESSION_KEYS, buildSessionText, mergeDetailColumns, migrateToolbarOrder, parseSession, restoreSession } from './sessionDocument';
import { readyStore } from './testSupport';

const tab = (fields: Record<string, unknown> = {}) => ({ id: 'tab-7', title: 'w', path: '/w', history: ['/w'], historyIndex: 0, ...fields });
const restore = (document: Record<string, unknown>) => restoreSession({ tabs: [tab()], ...document }, () => 'de');

describe('writing the session', () => {
  it('writes exactly the session keys, in order, compactly', () => {
    const text = buildSessionText(readyStore().getState());
    expect(Object.keys(JSON.parse(text))).toEqual([...SESSION_KEYS]);
    expect(text).not.toMatch(/\s"|":\s/);
    expect(text).not.toContain('"files"');
  });

  it('comes back as it was written', () => {
    const state = readyStore().getState();
    const again = restoreSession(parseSession(buildSessionText(state))!, () => 'xx');
    for (const key of SESSION_KEYS) expect(again[key], key).toEqual(state[key]);
  });
});

describe('which stored sessions are used', () => {
  it.each([
    ['not JSON', '{tabs'],
    ['null', 'null'],
    ['an array', '[{"tabs":[1]}]'],
    ['no tabs', '{"theme":"vivid"}'],
    ['an empty tab list', '{"tabs":[],"theme":"vivid"}'],
  ])('ignores a session that is %s', (_, text) => {
    expect(parseSession(text)).toBeNull();
  });
});

describe('restoring keys: set versus present', () => {
  it.each([
    ['historyRetentionDays', 0, 30],
    ['historyRetentionDays', 7, 7],
    ['bgOpacity', 0, 0],
    ['bgOpacity', undefined, 0.15],
    ['showThumbnails', false, false],
    ['foldersFirst', false, false],
    ['showExtensions', undefined, true],
    ['sendErrorReports', false, false],
    ['theme', '', 'dark-default'],
    ['createOrder', [], ['folder', 'txt', 'docx', 'xlsx', 'pptx', 'bmp', 'html', 'md']],
    ['createOrder', ['md'], ['md']],
    ['tabGroups', null, []],
    ['sidebarCollapsed_sections', {}, {}],
    ['language', '', 'de'],
    ['language', 'kk', 'kk'],
    ['toolbarSidebarMigrated', false, true],
    ['toolbarConfig', null, { create: true, clipboard: true, sort: true, view: true, filter: true, bookmark: true, dualPane: true, preview: true, hidden: true, sidebar: true }],
  ])('%s stored as %j comes back as %j', (key, stored, restored) => {
    expect(restore({ [key]: stored })[key as keyof ReturnType<typeof restore>]).toEqual(restored);
  });

  it.each([
    ['recentPaths', '/home/ann/Work', []],
    ['tabGroups', 5, []],
    ['iconSize', 'big', 16],
    ['sidebarWidth', '300', 220],
    ['foldersFirst', 'yes', true],
    ['toolbarConfig', ['create'], { create: true, clipboard: true, sort: true, view: true, filter: true, bookmark: true, dualPane: true, preview: true, hidden: true, sidebar: true }],
    ['sidebarCollapsed_sections', 'recent', {}],
    ['contextMenuConfig', 'none', null],
    ['contextMenuConfig', { preview: false }, { preview: false }],
    ['bgImage', 7, null],
    ['bgImage', '/pics/sky.png', '/pics/sky.png'],
    ['bgColor', '#102030', '#102030'],
  ])('%s stored as %j, a value of another kind, comes back as %j', (key, stored, restored) => {
    expect(restore({ [key]: stored })[key as keyof ReturnType<typeof restore>]).toEqual(restored);
  });

  it('falls back to the first tab and to the tab count', () => {
    const restored = restoreSession({ tabs: [tab(), tab({ id: 'tab-9' })], activeTabId: '', tabCounter: 0 }, () => 'en');
    expect(restored).toMatchObject({ activeTabId: 'tab-7', tabCounter: 2 });
  });
});

describe('restoring tabs', () => {
  it('lays each tab over the default tab and clears unset optional fields', () => {
    const [restored] = restore({}).tabs;
    expect(restored).toEqual({
      id: 'tab-7',
      title: 'w',
      path: '/w',
      history: ['/w'],
      historyIndex: 0,
      customTitle: null,
      color: null,
      groupId: null,
      pinned: false,
      viewMode: 'details',
      sortBy: 'name',
      sortAsc: true,
      groupBy: 'none',
      iconSize: 16,
      filter: 'all',
    });
  });

  it('takes a missing view field from the document top level, and sortAsc when merely present', () => {
    const restored = restoreSession(
      {
        tabs: [tab({ sortAsc: false, iconSize: 0 }), tab({ id: 'tab-8', viewMode: 'list' })],
        viewMode: 'tiles',
        iconSize: 96,
        sortBy: 'size',
        sortAsc: true,
        groupBy: '',
      },
      () => 'en',
    );
    expect(restored.tabs.map((t) => [t.viewMode, t.iconSize, t.sortBy, t.sortAsc, t.groupBy])).toEqual([
      ['tiles', 96, 'size', false, 'none'],
      ['list', 96, 'size', true, 'none'],
    ]);
  });

  it('keeps settings-tab fields and survives a tab that is not an object', () => {
    const restored = restore({ tabs: [tab({ path: '__settings__', settingsInitialTab: 'about', settingsScroll: 120 }), null] }).tabs;
    expect(restored[0]).toMatchObject({ settingsInitialTab: 'about', settingsScroll: 120 });
    expect(restored[1]).toMatchObject({ id: 'tab-1', path: '' });
  });
});

describe('migrations', () => {
  it.each([
    [['create', 'sidebar', 'view', 'preview'], ['create', 'view', 'sidebar', 'preview']],
    [['preview', 'sidebar'], ['sidebar', 'preview']],
    [['create', 'view'], ['create', 'view']],
    ['not a list', 'not a list'],
  ])('toolbar order %j becomes %j', (stored, migrated) => {
    expect(migrateToolbarOrder(stored)).toEqual(migrated);
  });

  it('migrates a stored toolbar order only once', () => {
    const order = ['create', 'sidebar', 'view', 'preview'];
    expect(restore({ toolbarOrder: order }).toolbarOrder).toEqual(['create', 'view', 'sidebar', 'preview']);
    expect(restore({ toolbarOrder: order, toolbarSidebarMigrated: true }).toolbarOrder).toEqual(order);
    expect(restore({}).toolbarOrder).toEqual(['create', 'clipboard', 'sort', 'view', 'filter', 'bookmark', 'dualPane', 'hidden', 'sidebar', 'preview']);
  });

  it('merges stored detail columns: known ones in stored order, then the missing defaults', () => {
    const stored = [
      { key: 'size', visible: false, width: 120 },
      { key: 'owner', visible: true, width: 50 },
      { key: 'modified', visible: true, width: 200 },
    ];
    expect(mergeDetailColumns(stored, defaultDetailColumns())).toEqual([
      { key: 'size', visible: false, width: 120 },
      { key: 'modified', visible: true, width: 200 },
      { key: 'name', visible: true, width: 0 },
      { key: 'created', visible: false, width: 160 },
      { key: 'type', visible: true, width: 160 },
      { key: 'ext', visible: false, width: 90 },
    ]);
    expect(mergeDetailColumns([], defaultDetailColumns())).toEqual(defaultDetailColumns());
    expect(mergeDetailColumns({ key: 'size' }, defaultDetailColumns())).toEqual(defaultDetailColumns());
  });
});
