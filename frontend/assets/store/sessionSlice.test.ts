import { vi } from 'vitest';
import type { FileEntry } from '../lib/records';
import { createAppStore } from './index';
import { FIRST_LISTING_WAIT_MS } from './sessionSlice';
import { type Handler, callsOf, emit, fileEntry, gate, listenedEvents, readyStore, scriptShell, settle } from './testSupport';

const quickAccess = [
  { name: 'Документы', path: '/home/ann/Documents', icon: 'documents' },
  { name: 'Загрузки', path: '/home/ann/Downloads', icon: 'download' },
];

let label: string;

beforeEach(() => {
  sessionStorage.clear();
  label = 'main';
  Object.defineProperty(navigator, 'languages', { value: ['de-AT', 'fr'], configurable: true });
});

function startBackend(session: unknown, extra: Record<string, Handler> = {}) {
  return scriptShell({
    get_quick_access: () => quickAccess,
    get_drives: () => [{ name: 'Disk (/)', path: '/', total_space: 0, free_space: 0, drive_type: 'local' }],
    load_session: () => (typeof session === 'string' ? session : JSON.stringify(session)),
    load_bookmarks: () => '[{"path":"/srv","name":"srv","icon":"bookmark"}]',
    get_cli_target: () => null,
    ...extra,
  }, { label });
}

function savedDocument(calls: ReturnType<typeof scriptShell>) {
  const saves = callsOf(calls, 'save_session');
  return JSON.parse(saves[saves.length - 1].data as string);
}

const storedTab = (id: string, path: string, fields: Record<string, unknown> = {}) => ({
  id,
  title: path.split('/').pop(),
  path,
  history: [path],
  historyIndex: 0,
  ...fields,
});

describe('the start action', () => {
  it('opens Downloads in the default tab when no session is stored, and saves a full document', async () => {
    const calls = startBackend(null);
    const store = createAppStore();
    await store.getState().init();
    await settle();
    const state = store.getState();
    expect(state).toMatchObject({ initialized: true, language: 'de', quickAccess });
    expect(state.tabs[0]).toMatchObject({ path: '/home/ann/Downloads', title: 'Downloads', history: ['/home/ann/Downloads'] });
    expect(state.recentPaths).toEqual(['/home/ann/Downloads']);
    expect(state.bookmarks).toEqual([{ path: '/srv', name: 'srv', icon: 'bookmark' }]);
    expect(Object.keys(savedDocument(calls))).toHaveLength(47);
  });

  it('restores the tabs, shows the active tab with its own view and lists it without navigating', async () => {
    const calls = startBackend({
      tabs: [storedTab('tab-2', '/a'), storedTab('tab-5', '/b', { viewMode: 'tiles', iconSize: 96, sortAsc: false })],
      activeTabId: 'tab-5',
      tabCounter: 5,
      theme: 'vivid',
      language: 'en',
      recentPaths: ['/b'],
    });
    const store = createAppStore();
    await store.getState().init();
    await settle();
    expect(store.getState()).toMatchObject({
      activeTabId: 'tab-5',
      tabCounter: 5,
      theme: 'vivid',
      language: 'en',
      viewMode: 'tiles',
      iconSize: 96,
      sortAsc: false,
      recentPaths: ['/b'],
    });
    expect(store.getState().tabs.find((t) => t.id === 'tab-5')!.history).toEqual(['/b']);
    expect(callsOf(calls, 'read_directory')).toEqual([{ path: '/b', showHidden: false }]);
    expect(callsOf(calls, 'save_session')).toEqual([]);
    expect(callsOf(calls, 'set_app_icon')).toEqual([{ variant: 'mascot' }]);
  });

  it('makes the first tab active when the stored active id names none', async () => {
    startBackend({ tabs: [storedTab('tab-3', '/a'), storedTab('tab-4', '/b')], activeTabId: 'tab-9' });
    const store = createAppStore();
    await store.getState().init();
    expect(store.getState().activeTabId).toBe('tab-3');
  });

  it('ignores a session with an empty tab list whole', async () => {
    startBackend({ tabs: [], theme: 'vivid', language: 'en' });
    const store = createAppStore();
    await store.getState().init();
    expect(store.getState()).toMatchObject({ theme: 'dark-default', language: 'de' });
  });

  it('never saves defaults over the stored session when the start fails', async () => {
    const errors = vi.spyOn(console, 'error').mockImplementation(() => undefined);
    const calls = startBackend(null, { load_session: () => Promise.reject('Cannot read session: Permission denied (os error 13)') });
    const store = createAppStore();
    await store.getState().init();
    expect(store.getState().initialized).toBe(true);
    expect(errors).toHaveBeenCalledWith('Init error:', 'Cannot read session: Permission denied (os error 13)');
    store.getState().setTheme('vivid');
    store.getState().addTab('/x');
    await store.getState().saveSession();
    expect(callsOf(calls, 'save_session')).toEqual([]);
    expect(callsOf(calls, 'get_cli_target')).toEqual([]);
    errors.mockRestore();
  });

  it('runs once however often it is called', async () => {
    const calls = startBackend(null);
    const store = createAppStore();
    await Promise.all([store.getState().init(), store.getState().init()]);
    expect(callsOf(calls, 'load_session')).toHaveLength(1);
  });
});

// Asked for beside the first folder's entries, they held up that answer.
describe('the window icon and the archivers', () => {
  const putOff = ['set_app_icon', 'detect_archivers'];
  const asked = (calls: ReturnType<typeof scriptShell>) => putOff.filter((name) => callsOf(calls, name).length > 0);

  afterEach(() => vi.useRealTimers());

  it('are asked for once the first folder\'s entries are in', async () => {
    const listing = gate<FileEntry[]>();
    const calls = startBackend({ tabs: [storedTab('tab-1', '/a')] }, { read_directory: () => listing.promise });
    const store = createAppStore();
    await store.getState().init();
    await settle();
    expect(callsOf(calls, 'read_directory')).toHaveLength(1);
    expect(asked(calls)).toEqual([]);
    listing.resolve([fileEntry('/a/one.txt')]);
    await settle();
    expect(asked(calls)).toEqual(putOff);
  });

  it('are asked for all the same when the first folder takes long', async () => {
    vi.useFakeTimers();
    const calls = startBackend({ tabs: [storedTab('tab-1', '/a')] }, { read_directory: () => new Promise(() => {}) });
    const store = createAppStore();
    await store.getState().init();
    await vi.advanceTimersByTimeAsync(FIRST_LISTING_WAIT_MS - 1);
    expect(asked(calls)).toEqual([]);
    await vi.advanceTimersByTimeAsync(1);
    expect(asked(calls)).toEqual(putOff);
  });
});

describe('the command-line target', () => {
  it('is taken by "main" at its first start only, not again after a reload', async () => {
    const calls = startBackend(null, { get_cli_target: () => ({ path: '/srv/data', select: false }) });
    const first = createAppStore();
    await first.getState().init();
    await vi.waitFor(() => expect(first.getState().tabs[0].path).toBe('/srv/data'));
    const reloaded = createAppStore();
    await reloaded.getState().init();
    await settle();
    expect(callsOf(calls, 'get_cli_target')).toHaveLength(1);
    expect(reloaded.getState().tabs[0].path).toBe('/home/ann/Downloads');
  });

  it('is never asked for by a detached window', async () => {
    label = 'detached-1700000000000';
    const calls = startBackend(null, { get_cli_target: () => ({ path: '/srv', select: false }) });
    const store = createAppStore();
    await store.getState().init();
    await settle();
    expect(callsOf(calls, 'get_cli_target')).toEqual([]);
    expect(listenedEvents()).toEqual(['transfer-progress']);
  });

  it('reveals a file target in its folder', async () => {
    const calls = startBackend(null, {
      get_cli_target: () => ({ path: '/srv/a.txt', select: true }),
      resolve_reveal_target: () => ({ dir: '/srv', select: '/srv/a.txt' }),
      read_directory: (args) => (args.path === '/srv' ? [fileEntry('/srv/a.txt')] : []),
    });
    const store = createAppStore();
    await store.getState().init();
    await vi.waitFor(() => expect(store.getState().selectedFiles.map((f) => f.path)).toEqual(['/srv/a.txt']));
    expect(callsOf(calls, 'resolve_reveal_target')).toEqual([{ path: '/srv/a.txt' }]);
  });
});

describe('a further window', () => {
  const mainTabs = [storedTab('tab-1', '/home/ann/Documents'), storedTab('tab-2', '/srv/PDFs')];
  const mainSession = {
    tabs: mainTabs,
    activeTabId: 'tab-2',
    tabCounter: 2,
    tabGroups: [{ id: 'group-1', name: 'G', color: '#e74856', collapsed: false }],
    groupCounter: 1,
    closedTabs: [],
    theme: 'light-default',
  };

  beforeEach(() => {
    label = 'detached-1700000000000';
  });

  it('shows only the folder it was opened for, with the stored settings', async () => {
    const calls = startBackend(mainSession, { get_detach_path: () => '/srv/Photos', read_directory: () => [] });
    const store = createAppStore();
    await store.getState().init();
    await settle();
    const state = store.getState();
    expect(state.tabs.map((tab) => [tab.path, tab.title])).toEqual([['/srv/Photos', 'Photos']]);
    expect([state.activeTabId, state.tabGroups, state.theme]).toEqual([state.tabs[0].id, [], 'light-default']);
    expect(callsOf(calls, 'read_directory').map((args) => args.path)).toEqual(['/srv/Photos']);
    // Starting is no change: nothing is written.
    expect(callsOf(calls, 'save_session')).toEqual([]);
  });

  it('saves its settings and leaves the main window\'s tabs as stored', async () => {
    let stored = JSON.stringify(mainSession);
    startBackend(null, {
      load_session: () => stored,
      save_session: (args) => void (stored = args.data as string),
      get_detach_path: () => '/srv/Photos',
      read_directory: () => [],
    });
    const store = createAppStore();
    await store.getState().init();
    store.getState().addTab('/srv/more');
    store.getState().closeTab(store.getState().tabs[0].id);
    await store.getState().navigateTo('/srv/other');
    store.getState().setTheme('dark-default');
    await vi.waitFor(() => expect(JSON.parse(stored).theme).toBe('dark-default'));
    const saved = JSON.parse(stored);
    expect(saved).toMatchObject({
      tabs: mainTabs.map((tab) => expect.objectContaining(tab)),
      activeTabId: 'tab-2',
      tabCounter: 2,
      tabGroups: mainSession.tabGroups,
      closedTabs: [],
    });
    expect(saved.recentPaths).toContain('/srv/other');
  });

  it('opens its folder again when its page is reloaded', async () => {
    let handed: string | null = '/srv/Photos';
    startBackend(mainSession, {
      get_detach_path: () => {
        const path = handed;
        handed = null;
        return path;
      },
      read_directory: () => [],
    });
    for (let start = 0; start < 2; start += 1) {
      const store = createAppStore();
      await store.getState().init();
      expect(store.getState().tabs.map((tab) => tab.path)).toEqual(['/srv/Photos']);
    }
  });
});

describe('events from the back end', () => {
  it('opens a handed-over folder in a new tab and ignores a target without a path', async () => {
    startBackend(null);
    const store = createAppStore();
    await store.getState().init();
    emit('open-target', { path: '', select: false });
    emit('open-target', null);
    emit('open-target', { path: '/srv/new', select: false });
    expect(store.getState().tabs.map((t) => t.path)).toEqual(['/home/ann/Downloads', '/srv/new']);
  });

  it('merges transfer progress into the running operation', async () => {
    startBackend(null);
    const store = createAppStore();
    await store.getState().init();
    store.setState({ fileOp: { opId: 'op-1-a', isMove: false, current: '', files_done: 0, files_total: 0, bytes_done: 0, bytes_total: 0 } });
    emit('transfer-progress', { op_id: 'op-1-a', current: 'x', files_done: 1, files_total: 3, bytes_done: 5, bytes_total: 9 });
    expect(store.getState().fileOp).toMatchObject({ current: 'x', files_done: 1, bytes_total: 9 });
  });
});

describe('the listeners of the back end', () => {
  const progress = { op_id: 'op-1-a', current: 'x', files_done: 1, files_total: 3, bytes_done: 5, bytes_total: 9 };

  it('merge one progress event once however often the window starts, listens or is taken down', async () => {
    startBackend(null);
    const store = createAppStore();
    await store.getState().init();
    store.getState().listenToProgress();
    store.getState().stopListening();
    await store.getState().init();
    await store.getState().init();
    store.getState().listenToProgress();
    await settle();
    const merged: unknown[] = [];
    store.setState({ _mergeProgress: (event) => merged.push(event) });
    emit('transfer-progress', progress);
    expect(merged).toEqual([progress]);
    expect(listenedEvents().sort()).toEqual(['open-target', 'transfer-progress']);
  });

  it('are all gone after a teardown, also those the shell had not confirmed yet', async () => {
    startBackend(null);
    const store = createAppStore();
    const started = store.getState().init();
    store.getState().stopListening();
    await started;
    await settle();
    expect(listenedEvents()).toEqual([]);
  });
});

describe('bookmarks', () => {
  it('adds a path once and writes the whole list each time', async () => {
    const calls = scriptShell();
    const store = readyStore();
    store.getState().addBookmark('/a', 'a');
    store.getState().addBookmark('/a', 'again');
    store.getState().addBookmark('/b', 'b');
    store.getState().removeBookmark('/a');
    store.getState().removeBookmark('/none');
    await settle();
    expect(callsOf(calls, 'save_bookmarks').map((args) => args.data)).toEqual([
      '[{"path":"/a","name":"a","icon":"bookmark"}]',
      '[{"path":"/a","name":"a","icon":"bookmark"},{"path":"/b","name":"b","icon":"bookmark"}]',
      '[{"path":"/b","name":"b","icon":"bookmark"}]',
      '[{"path":"/b","name":"b","icon":"bookmark"}]',
    ]);
  });
});

describe('resetting the application', () => {
  it('leaves one tab on Downloads and keeps bookmarks, background, columns and create order', async () => {
    const calls = scriptShell();
    const store = readyStore();
    store.getState().addTab('/x');
    store.setState({
      quickAccess,
      bookmarks: [{ path: '/srv', name: 'srv', icon: 'bookmark' }],
      bgImage: '/pic.png',
      createOrder: ['md'],
      theme: 'vivid',
      language: 'en',
      recentPaths: ['/x'],
    });
    store.getState().setDetailColumnWidth('size', 300);
    store.getState().resetApp();
    await settle();
    const state = store.getState();
    expect(state.tabs).toEqual([
      expect.objectContaining({ id: 'tab-1', path: '/home/ann/Downloads', title: 'Downloads', history: ['/home/ann/Downloads'], historyIndex: 0 }),
    ]);
    expect(state).toMatchObject({ theme: 'dark-default', language: 'ru', tabCounter: 1, bgImage: '/pic.png', createOrder: ['md'], recentPaths: ['/x'] });
    expect(state.bookmarks).toHaveLength(1);
    expect(state.detailColumns.find((c) => c.key === 'size')!.width).toBe(300);
    expect(callsOf(calls, 'set_app_icon')).toEqual([{ variant: 'mascot' }]);
    expect(savedDocument(calls).tabs).toHaveLength(1);
  });
});
