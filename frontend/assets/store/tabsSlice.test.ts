import { callsOf, entryFields, fileEntry, folderEntry, gate, readyStore, scriptShell, settle, storeAt } from './testSupport';

const quickAccess = [
  { name: 'Рабочий стол', path: '/home/ann/Desktop', icon: 'desktop' },
  { name: 'Загрузки', path: '/home/ann/Downloads', icon: 'download' },
];

function active(store: ReturnType<typeof readyStore>) {
  const state = store.getState();
  return state.tabs.find((tab) => tab.id === state.activeTabId)!;
}

function storeWithTabs(count: number) {
  const store = readyStore();
  for (let i = 1; i < count; i += 1) store.getState().addTab(`/t${i}`);
  return store;
}

describe('history of the active tab', () => {
  it('drops forward entries on a new navigation and appends even the same folder', async () => {
    scriptShell();
    const store = storeAt('/a');
    await store.getState().navigateTo('/b');
    await store.getState().navigateTo('/c');
    store.getState().goBack();
    store.getState().goBack();
    await store.getState().navigateTo('/a');
    expect(active(store).history).toEqual(['/a', '/a']);
    expect(active(store).historyIndex).toBe(1);
    store.getState().goBack();
    expect(active(store).path).toBe('/a');
  });

  it('moves back and forward without touching history or recent folders', async () => {
    const calls = scriptShell();
    const store = storeAt('/a');
    await store.getState().navigateTo('/srv/b');
    const recent = store.getState().recentPaths;
    store.getState().goBack();
    expect(active(store)).toMatchObject({ path: '/a', title: 'a', historyIndex: 0, history: ['/a', '/srv/b'] });
    store.getState().goBack();
    expect(active(store).historyIndex).toBe(0);
    store.getState().goForward();
    store.getState().goForward();
    expect(active(store)).toMatchObject({ path: '/srv/b', title: 'b', historyIndex: 1 });
    expect(store.getState().recentPaths).toBe(recent);
    expect(callsOf(calls, 'read_directory').map((args) => args.path)).toEqual(['/srv/b', '/a', '/srv/b']);
  });

  it('keeps at most 20 recent folders, newest first, without duplicates', async () => {
    scriptShell();
    const store = storeAt('/start');
    for (let i = 1; i <= 21; i += 1) await store.getState().navigateTo(`/f${i}`);
    expect(store.getState().recentPaths).toHaveLength(20);
    expect(store.getState().recentPaths[19]).toBe('/f2');
    await store.getState().navigateTo('/f10');
    expect(store.getState().recentPaths.slice(0, 2)).toEqual(['/f10', '/f21']);
    expect(store.getState().recentPaths.filter((p) => p === '/f10')).toHaveLength(1);
  });

  it('titles tabs by the last segment, the cloud by its name', async () => {
    scriptShell();
    const store = storeAt('/a');
    await store.getState().navigateTo('C:\\');
    expect(active(store).title).toBe('C:');
    await store.getState().navigateTo('/');
    expect(active(store).title).toBe('/');
    store.setState({ loadGoogleDir: vi.fn(async () => undefined) });
    await store.getState().navigateTo('gdrive://abc', 'Фото');
    expect(active(store).title).toBe('Фото');
  });
});

describe('a typed path', () => {
  it.each([
    ['a missing path', '/a/gone', 'Path does not exist: /a/gone'],
    ['a file', '/a/notes.txt', 'Path is not a directory: /a/notes.txt'],
  ])('is refused for %s with the reason, and the tab keeps its folder', async (_, typed, reason) => {
    const errors = vi.spyOn(console, 'error').mockImplementation(() => undefined);
    const calls = scriptShell({ read_directory: (args) => (args.path === typed ? Promise.reject(reason) : []) });
    const store = storeAt('/a');
    const before = { tab: active(store), recent: store.getState().recentPaths };
    expect(await store.getState().goToTypedPath(typed)).toBe(reason);
    expect({ tab: active(store), recent: store.getState().recentPaths }).toEqual(before);
    expect([store.getState().toast, store.getState().toastKind]).toEqual([reason, 'failure']);
    expect(callsOf(calls, 'save_session')).toEqual([]);
    errors.mockRestore();
  });

  it('opens a folder that can be listed, reading it once', async () => {
    const listing = [fileEntry('/srv/share/a.txt')];
    const calls = scriptShell({ read_directory: () => listing });
    const store = storeAt('/a');
    expect(await store.getState().goToTypedPath('/srv/share')).toBeNull();
    expect(active(store)).toMatchObject({ path: '/srv/share', title: 'share', history: ['/a', '/srv/share'] });
    expect(store.getState().recentPaths[0]).toBe('/srv/share');
    expect(store.getState().files.map(entryFields)).toEqual(listing);
    expect(callsOf(calls, 'read_directory')).toEqual([{ path: '/srv/share', showHidden: false }]);
  });

  it.each([
    ['~', '/home/ann'],
    ['~/', '/home/ann'],
    ['~/Music/live', '/home/ann/Music/live'],
    ['~ann/x', '~ann/x'],
    ['/srv/~/x', '/srv/~/x'],
  ])('reads %s as %s', async (typed, read) => {
    const calls = scriptShell({ read_directory: () => [] });
    const store = storeAt('/a');
    store.setState({ quickAccess: [...quickAccess, { name: 'Домашняя', path: '/home/ann', icon: 'home' }] });
    await store.getState().goToTypedPath(typed);
    expect(callsOf(calls, 'read_directory').map((args) => args.path)).toEqual([read]);
    expect(active(store).path).toBe(read);
  });

  it('reads again when hidden items were switched while it was being read', async () => {
    const typedRead = gate<never[]>();
    const calls = scriptShell({ read_directory: (args) => (args.showHidden ? [fileEntry('/typed/.a')] : typedRead.promise) });
    const store = storeAt('/a');
    const typing = store.getState().goToTypedPath('/typed');
    store.setState({ showHidden: true });
    typedRead.resolve([]);
    await typing;
    expect(callsOf(calls, 'read_directory').map((args) => args.showHidden)).toEqual([false, true]);
    expect(store.getState().files.map(entryFields)).toEqual([fileEntry('/typed/.a')]);
  });

  it('gives way to a folder the user opened while it was being read', async () => {
    const typedRead = gate<never[]>();
    scriptShell({ read_directory: (args) => (args.path === '/typed' ? typedRead.promise : []) });
    const store = storeAt('/a');
    const typing = store.getState().goToTypedPath('/typed');
    await store.getState().navigateTo('/clicked');
    typedRead.resolve([]);
    await typing;
    expect(active(store).path).toBe('/clicked');
  });
});

describe('goUp', () => {
  it.each([
    ['/home/ann', '/home', '/home'],
    ['/', null, '/'],
  ])('from %s with parent %s shows %s', async (start, parent, shown) => {
    scriptShell({ get_parent_path: () => parent });
    const store = storeAt(start);
    await store.getState().goUp();
    expect(active(store).path).toBe(shown);
  });

  it('goes from a cloud sub-folder straight to the cloud root and stops there', async () => {
    const calls = scriptShell();
    const store = storeAt('gdrive://deep');
    store.setState({ loadGoogleDir: vi.fn(async () => undefined) });
    await store.getState().goUp();
    expect(active(store).path).toBe('gdrive://root');
    await store.getState().goUp();
    expect(active(store).history).toEqual(['gdrive://deep', 'gdrive://root']);
    expect(callsOf(calls, 'get_parent_path')).toEqual([]);
  });
});

describe('closing tabs', () => {
  it('does nothing for the only tab', () => {
    scriptShell();
    const store = readyStore();
    store.getState().closeTab('tab-1');
    expect(store.getState().tabs).toHaveLength(1);
    expect(store.getState().closedTabs).toEqual([]);
  });

  it.each([
    ['the active last tab activates the new last tab', 'tab-3', 'tab-3', 'tab-2'],
    ['an active middle tab activates its right neighbour', 'tab-2', 'tab-2', 'tab-3'],
    ['a tab that is not active keeps the active one', 'tab-3', 'tab-1', 'tab-3'],
  ])('closing %s', (_, activeId, closedId, expected) => {
    scriptShell();
    const store = storeWithTabs(3);
    store.getState().switchTab(activeId);
    store.getState().closeTab(closedId);
    expect(store.getState().activeTabId).toBe(expected);
    expect(store.getState().tabs.map((tab) => tab.id)).not.toContain(closedId);
  });

  it('keeps the newest 100 closed tabs, newest first, titled by the custom title', () => {
    scriptShell();
    const store = storeWithTabs(2);
    for (let i = 0; i < 101; i += 1) {
      const id = store.getState().tabs[1].id;
      store.getState().renameTab(id, `closed ${i}`);
      store.getState().closeTab(id);
      store.getState().addTab('/again');
    }
    const closed = store.getState().closedTabs;
    expect(closed).toHaveLength(100);
    expect(closed[0].title).toBe('closed 100');
    expect(closed[99].title).toBe('closed 1');
    expect(new Date(closed[0].closedAt).toISOString()).toBe(closed[0].closedAt);
  });

  it('reopens a closed tab on its path only, and a closed settings tab on Downloads', () => {
    scriptShell();
    const store = storeWithTabs(2);
    store.setState({ quickAccess });
    const id = store.getState().tabs[1].id;
    store.getState().setTabColor(id, '#f00');
    store.getState().closeTab(id);
    store.getState().openSettings();
    store.getState().closeTab(store.getState().activeTabId);
    store.getState().reopenTab(1);
    expect(active(store)).toMatchObject({ path: '/t1', color: null, customTitle: null, history: ['/t1'] });
    store.getState().reopenLastTab();
    expect(active(store).path).toBe('/home/ann/Downloads');
    expect(store.getState().closedTabs).toEqual([]);
    store.getState().reopenLastTab();
    store.getState().reopenTab(5);
    expect(store.getState().tabs).toHaveLength(3);
  });
});

describe('new tabs', () => {
  it('opens Downloads when no path is given, an empty tab without quick access', () => {
    const calls = scriptShell();
    const store = readyStore();
    store.getState().addTab();
    expect(active(store)).toMatchObject({ path: '', title: 'Новая вкладка', history: [], historyIndex: -1 });
    store.setState({ quickAccess });
    store.getState().addTab('__settings__');
    expect(active(store)).toMatchObject({ id: 'tab-3', path: '/home/ann/Downloads', title: 'Downloads', historyIndex: 0 });
    expect(callsOf(calls, 'read_directory').map((args) => args.path)).toEqual(['/home/ann/Downloads']);
  });

  it('puts a tab after the active one, or after the last tab of the active group', () => {
    scriptShell();
    const store = storeWithTabs(4);
    store.getState().setNewTabPosition('afterActive');
    store.getState().switchTab('tab-2');
    store.getState().addTab('/next');
    expect(store.getState().tabs.map((tab) => tab.id)).toEqual(['tab-1', 'tab-2', 'tab-5', 'tab-3', 'tab-4']);

    const group = store.getState().createTabGroup('work', 'blue');
    store.getState().addTabToGroup('tab-1', group);
    store.getState().addTabToGroup('tab-3', group);
    store.getState().setNewTabInGroup(true);
    store.getState().switchTab('tab-1');
    store.getState().addTab('/grouped');
    expect(store.getState().tabs.map((tab) => tab.id)).toEqual(['tab-1', 'tab-2', 'tab-5', 'tab-3', 'tab-6', 'tab-4']);
    expect(active(store).groupId).toBe(group);
  });

  it('never hands out an id twice', () => {
    scriptShell();
    const store = storeWithTabs(3);
    store.getState().closeTab('tab-3');
    store.getState().addTab('/x');
    expect(store.getState().tabs.map((tab) => tab.id)).toEqual(['tab-1', 'tab-2', 'tab-4']);
  });
});

describe('switching tabs', () => {
  it('takes the tab view up and lists its folder, but not the settings page', () => {
    const calls = scriptShell();
    const store = storeWithTabs(2);
    store.setState({
      tabs: store.getState().tabs.map((tab) => (tab.id === 'tab-1' ? { ...tab, sortBy: 'size', sortAsc: false, iconSize: 96, viewMode: 'tiles' } : tab)),
    });
    store.getState().switchTab('tab-1');
    expect(store.getState()).toMatchObject({ sortBy: 'size', sortAsc: false, iconSize: 96, viewMode: 'tiles' });
    store.getState().openSettings('about');
    store.getState().switchTab('tab-1');
    store.getState().switchTab('tab-3');
    expect(callsOf(calls, 'read_directory').map((args) => args.path)).not.toContain('__settings__');
  });

  it('keeps one settings tab and points it at the asked section', () => {
    scriptShell();
    const store = readyStore();
    const heard: unknown[] = [];
    const listener = (event: Event) => heard.push((event as CustomEvent).detail);
    window.addEventListener('settings-switch-tab', listener);
    store.getState().openSettings();
    expect(active(store)).toMatchObject({ title: 'Settings', path: '__settings__', settingsInitialTab: 'display' });
    store.getState().switchTab('tab-1');
    store.getState().openSettings('cloud');
    window.removeEventListener('settings-switch-tab', listener);
    expect(store.getState().tabs).toHaveLength(2);
    expect(active(store).settingsInitialTab).toBe('cloud');
    expect(heard).toEqual(['cloud']);
  });
});

describe('moving tabs and groups', () => {
  it('moves a tab to an index counted without it', () => {
    scriptShell();
    const store = storeWithTabs(4);
    store.getState().reorderTab('tab-1', 2);
    expect(store.getState().tabs.map((tab) => tab.id)).toEqual(['tab-2', 'tab-3', 'tab-1', 'tab-4']);
  });

  it('moves a whole group before a tab, or to the end for an unknown tab', () => {
    scriptShell();
    const store = storeWithTabs(5);
    const group = store.getState().createTabGroup('g', 'red');
    store.getState().addTabToGroup('tab-2', group);
    store.getState().addTabToGroup('tab-4', group);
    store.getState().reorderGroup(group, 'tab-1');
    expect(store.getState().tabs.map((tab) => tab.id)).toEqual(['tab-2', 'tab-4', 'tab-1', 'tab-3', 'tab-5']);
    store.getState().reorderGroup(group, '__end__');
    expect(store.getState().tabs.map((tab) => tab.id)).toEqual(['tab-1', 'tab-3', 'tab-5', 'tab-2', 'tab-4']);
  });

  it('leaves the tabs of a deleted group in place without a group', () => {
    scriptShell();
    const store = storeWithTabs(2);
    const group = store.getState().createTabGroup('g', 'red');
    store.getState().addTabToGroup('tab-2', group);
    store.getState().deleteTabGroup(group);
    expect(store.getState().tabGroups).toEqual([]);
    expect(store.getState().tabs.map((tab) => [tab.id, tab.groupId])).toEqual([
      ['tab-1', null],
      ['tab-2', null],
    ]);
    expect(store.getState().createTabGroup('h', 'green')).toBe('group-2');
  });
});

describe('opening items', () => {
  it('opens a folder in place and hands a file to the system', async () => {
    const calls = scriptShell({ open_in_system: () => null });
    const store = storeAt('/a');
    await store.getState().openFile(folderEntry('/a/sub'));
    await store.getState().openFile(fileEntry('/a/sub/x.txt'));
    expect(active(store).path).toBe('/a/sub');
    expect(callsOf(calls, 'open_in_system')).toEqual([{ path: '/a/sub/x.txt' }]);
  });

  it('shows why a file could not be opened', async () => {
    const reason = 'Cannot open: No application is registered as handling this file';
    const errors = vi.spyOn(console, 'error').mockImplementation(() => undefined);
    scriptShell({ open_in_system: () => Promise.reject(reason) });
    const store = storeAt('/a');
    await store.getState().openFile(fileEntry('/a/data.xyz'));
    expect([store.getState().toast, store.getState().toastKind]).toEqual([reason, 'failure']);
    expect(errors).toHaveBeenCalledWith('Open error:', reason);
    errors.mockRestore();
  });

  it('reveals a file by opening its folder and selecting it', async () => {
    const files = [fileEntry('/a/b.txt'), fileEntry('/a/a.txt')];
    scriptShell({
      resolve_reveal_target: () => ({ dir: '/a', select: '/a/b.txt' }),
      read_directory: () => files,
    });
    const store = storeAt('/elsewhere');
    await store.getState().revealPath('/a/b.txt');
    expect(active(store).path).toBe('/a');
    expect(store.getState().selectedFiles.map((file) => file.path)).toEqual(['/a/b.txt']);
    expect(store.getState().lastSelectedIndex).toBe(1);
  });

  it('opens a further window after storing its folder, and never for the settings page', async () => {
    const calls = scriptShell({ store_detach_path: () => null, 'plugin:webview|create_webview_window': () => null });
    const store = storeAt('/a');
    await store.getState().openInNewWindow('__settings__');
    await store.getState().openInNewWindow('');
    await store.getState().openInNewWindow('/a/b');
    expect(calls.map((call) => call.name)).toEqual(['store_detach_path', 'plugin:webview|create_webview_window']);
    const label = calls[0].args.label as string;
    expect(label).toMatch(/^detached-\d+$/);
    expect(calls[1].args.options).toMatchObject({ label, url: 'index.html', title: 'Zemrath Tovimark', width: 1280, height: 800, decorations: false });
  });

  it('creates no window when the folder cannot be stored', async () => {
    const errors = vi.spyOn(console, 'error').mockImplementation(() => undefined);
    const calls = scriptShell({ store_detach_path: () => Promise.reject('busy') });
    const store = storeAt('/a');
    await store.getState().openInNewWindow('/a/b');
    await settle();
    expect(calls.map((call) => call.name)).toEqual(['store_detach_path']);
    expect(errors).toHaveBeenCalledWith('Open in new window failed:', 'busy');
    errors.mockRestore();
  });
});

it('saves after every tab change that is meant to last', async () => {
  const calls = scriptShell();
  const store = readyStore();
  store.getState().addTab('/x');
  store.getState().pinTab('tab-2');
  store.getState().toggleTabGroupCollapse('none');
  await settle();
  expect(callsOf(calls, 'save_session')).toHaveLength(2);
});
