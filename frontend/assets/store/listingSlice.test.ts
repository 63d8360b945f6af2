import type { FileEntry } from '../lib/records';
import { callsOf, fileEntry, gate, readyStore, scriptShell, settle, storeAt } from './testSupport';
import { COMPARISONS_PER_SLICE, sortFiles } from './sortFiles';

function activeTab(store: ReturnType<typeof readyStore>) {
  const state = store.getState();
  return state.tabs.find((tab) => tab.id === state.activeTabId)!;
}

/** A back end whose listings answer only when the test opens their gate. */
function gatedListings() {
  const gates = new Map<string, ReturnType<typeof gate<FileEntry[]>>>();
  const calls = scriptShell({
    read_directory: (args) => {
      const g = gate<FileEntry[]>();
      gates.set(args.path as string, g);
      return g.promise;
    },
  });
  return { calls, answer: (path: string, files: FileEntry[]) => gates.get(path)!.resolve(files), fail: (path: string, text: string) => gates.get(path)!.reject(text) };
}

describe('loading a folder', () => {
  it('drops an answer for a folder the tab has left', async () => {
    const backend = gatedListings();
    const store = storeAt('/start');
    const first = store.getState().navigateTo('/slow');
    const second = store.getState().navigateTo('/fast');
    backend.answer('/fast', [fileEntry('/fast/new.txt')]);
    backend.answer('/slow', [fileEntry('/slow/old.txt')]);
    await Promise.all([first, second]);
    expect(store.getState().files.map((f) => f.path)).toEqual(['/fast/new.txt']);
    expect(store.getState().loading).toBe(false);
  });

  it('drops an older answer for the same folder when a newer listing was asked', async () => {
    const answers = [gate<FileEntry[]>(), gate<FileEntry[]>()];
    let next = 0;
    scriptShell({ read_directory: () => answers[next++].promise });
    const store = storeAt('/a');
    const older = store.getState().loadDirectory('/a');
    const newer = store.getState().loadDirectory('/a');
    answers[1].resolve([fileEntry('/a/fresh')]);
    await newer;
    answers[0].resolve([fileEntry('/a/stale')]);
    await older;
    expect(store.getState().files.map((f) => f.name)).toEqual(['fresh']);
  });

  it('ends the reading state when the tab moved to a page without listing', async () => {
    const backend = gatedListings();
    const store = storeAt('/a');
    const loading = store.getState().loadDirectory('/a');
    store.getState().openSettings();
    backend.answer('/a', [fileEntry('/a/x')]);
    await loading;
    expect(store.getState()).toMatchObject({ loading: false, files: [] });
  });

  it('shows a failure in place of the list and ends any search', async () => {
    const backend = gatedListings();
    const store = storeAt('/a', [fileEntry('/a/old')]);
    store.setState({ searchResults: [fileEntry('/a/hit')], searchQuery: 'hit' });
    const loading = store.getState().loadDirectory('/a');
    expect(store.getState()).toMatchObject({ loading: true, searchResults: null, searchQuery: '' });
    expect(store.getState().files).toHaveLength(1);
    backend.fail('/a', 'Cannot read dir: Permission denied (os error 13)');
    await loading;
    expect(store.getState()).toMatchObject({ error: 'Cannot read dir: Permission denied (os error 13)', files: [], loading: false });
  });

  it('asks for hidden entries after the switch is turned on', async () => {
    const calls = scriptShell();
    const store = storeAt('/a');
    store.getState().toggleHidden();
    await settle();
    expect(callsOf(calls, 'read_directory')).toEqual([{ path: '/a', showHidden: true }]);
  });

  it('hands cloud folders to the cloud listing', async () => {
    const calls = scriptShell();
    const store = storeAt('gdrive://root');
    const loadGoogleDir = vi.fn(async () => undefined);
    store.setState({ loadGoogleDir });
    await store.getState().loadDirectory('gdrive://root');
    expect(loadGoogleDir).toHaveBeenCalledWith('gdrive://root');
    expect(callsOf(calls, 'read_directory')).toEqual([]);
  });
});

describe('silent refresh', () => {
  it('keeps the selected entries that are still there and leaves the reading state alone', async () => {
    const kept = fileEntry('/a/kept');
    scriptShell({ read_directory: () => [kept, fileEntry('/a/new')] });
    const store = storeAt('/a', [kept, fileEntry('/a/gone')]);
    store.setState({ selectedFiles: [kept, fileEntry('/a/gone')], error: 'old' });
    await store.getState().refreshSilent('/a');
    expect(store.getState().files.map((f) => f.name)).toEqual(['kept', 'new']);
    expect(store.getState().selectedFiles.map((f) => f.name)).toEqual(['kept']);
    expect(store.getState().error).toBe('old');
  });

  it('does nothing for another folder, after leaving, or when the read fails', async () => {
    const backend = gatedListings();
    const store = storeAt('/a', [fileEntry('/a/x')]);
    await store.getState().refreshSilent('/b');
    expect(callsOf(backend.calls, 'read_directory')).toEqual([]);
    const refresh = store.getState().refreshSilent('/a');
    store.setState({ tabs: store.getState().tabs.map((t) => ({ ...t, path: '/c' })) });
    backend.answer('/a', []);
    await refresh;
    expect(store.getState().files.map((f) => f.name)).toEqual(['x']);
  });
});

describe('view setters', () => {
  it.each([
    [16, 'details'],
    [24, 'details'],
    [25, 'list'],
    [31, 'list'],
    [32, 'tiles'],
    [128, 'tiles'],
  ])('item size %i shows %s and is kept in the tab', (size, mode) => {
    scriptShell();
    const store = storeAt('/a');
    store.getState().setIconSize(size);
    expect(store.getState().viewMode).toBe(mode);
    expect(activeTab(store)).toMatchObject({ iconSize: size, viewMode: mode });
  });

  it('flips the direction on the same sort key and starts ascending on another', () => {
    scriptShell();
    const store = storeAt('/a');
    store.getState().setSortBy('name');
    expect(activeTab(store)).toMatchObject({ sortBy: 'name', sortAsc: false });
    store.getState().setSortBy('size');
    expect(activeTab(store)).toMatchObject({ sortBy: 'size', sortAsc: true });
  });

  it('limits column widths to at least 60 whole pixels and never sizes the name', () => {
    scriptShell();
    const store = readyStore();
    store.getState().setDetailColumnWidth('size', 10);
    store.getState().setDetailColumnWidth('modified', 75.6);
    store.getState().setDetailColumnWidth('name', 500);
    store.getState().toggleDetailColumn('name');
    store.getState().toggleDetailColumn('ext');
    const widths = Object.fromEntries(store.getState().detailColumns.map((c) => [c.key, [c.width, c.visible]]));
    expect(widths).toMatchObject({ size: [60, true], modified: [76, true], name: [0, true], ext: [90, true] });
    store.getState().resetDetailColumns();
    expect(store.getState().detailColumns.find((c) => c.key === 'size')!.width).toBe(100);
  });

  it('drops a removed custom filter that was in use, and adds each extension once', async () => {
    const calls = scriptShell();
    const store = readyStore();
    store.getState().addCustomFilter('psd');
    store.getState().addCustomFilter('psd');
    store.getState().setFilter('custom:psd');
    store.getState().removeCustomFilter('psd');
    await settle();
    expect(store.getState()).toMatchObject({ customFilters: [], filter: 'all' });
    expect(activeTab(store).filter).toBe('custom:psd');
    expect(callsOf(calls, 'save_session')).toHaveLength(3);
  });

  it('remembers scroll offsets per key, 0 for an unknown one', () => {
    scriptShell();
    const store = readyStore();
    store.getState().saveScrollPosition('tab-1:/a', 340);
    expect(store.getState().getScrollPosition('tab-1:/a')).toBe(340);
    expect(store.getState().getScrollPosition('tab-1:/b')).toBe(0);
  });
});

describe('the sorted list', () => {
  const listing = [fileEntry('/a/b.txt', { size: 1 }), fileEntry('/a/a.png', { size: 2 }), fileEntry('/a/c', { is_dir: true })];
  const names = (store: ReturnType<typeof storeAt>) => store.getState().getSortedFiles().map((entry) => entry.name);

  it.each<[string, (store: ReturnType<typeof storeAt>) => void, string[]]>([
    ['a new listing', (store) => store.setState({ files: [fileEntry('/a/z.txt'), ...listing] }), ['c', 'a.png', 'b.txt', 'z.txt']],
    ['the sort key', (store) => store.getState().setSortBy('size'), ['c', 'b.txt', 'a.png']],
    ['the direction', (store) => store.getState().setSortBy('name'), ['c', 'b.txt', 'a.png']],
    ['the filter', (store) => store.getState().setFilter('images'), ['c', 'a.png']],
    ['folders first', (store) => store.getState().toggleFoldersFirst(), ['a.png', 'b.txt', 'c']],
  ])('is made again after a change of %s, and only then', (_, change, expected) => {
    scriptShell();
    const store = storeAt('/a', listing);
    const before = store.getState().getSortedFiles();
    expect(names(store)).toEqual(['c', 'a.png', 'b.txt']);
    expect(store.getState().getSortedFiles()).toBe(before);
    change(store);
    expect(names(store)).toEqual(expected);
  });

  // Longer than a slice: sorted at once, such a list would hold the page for one long task.
  const long = Array.from({ length: 2 * COMPARISONS_PER_SLICE }, (_, i) => fileEntry(`/a/f${i}.txt`, { size: i % 7 }));

  it.each<[string, (store: ReturnType<typeof storeAt>) => void, (store: ReturnType<typeof storeAt>) => boolean]>([
    ['the sort key', (store) => store.getState().setSortBy('size'), (store) => store.getState().sortBy === 'size'],
    ['the filter', (store) => store.getState().setFilter('images'), (store) => store.getState().filter === 'images'],
    ['folders first', (store) => store.getState().toggleFoldersFirst(), (store) => !store.getState().foldersFirst],
  ])('of a long list, after a change of %s, is made in slices with the page let in, then shown', async (_, change, changed) => {
    scriptShell();
    const store = storeAt('/a', long);
    store.getState().getSortedFiles();
    const order: string[] = [];
    setTimeout(() => order.push('timer'), 0);
    change(store);
    expect(changed(store)).toBe(false);
    await vi.waitFor(() => expect(changed(store)).toBe(true));
    order.push('shown');
    expect(order).toEqual(['timer', 'shown']);
    const { filter, sortBy, sortAsc, foldersFirst } = store.getState();
    expect(store.getState().getSortedFiles()).toEqual(sortFiles(long, { filter, sortBy, sortAsc, foldersFirst }));
  });

  it('of a long list takes the newest of two quick changes, the second made on the first', async () => {
    scriptShell();
    const store = storeAt('/a', long);
    store.getState().setSortBy('size');
    store.getState().setSortBy('size');
    await vi.waitFor(() => expect(store.getState().sortBy).toBe('size'));
    expect(store.getState().sortAsc).toBe(false);
    await new Promise((resume) => setTimeout(resume, 0));
    expect(store.getState().sortAsc).toBe(false);
    expect(store.getState().getSortedFiles().map((entry) => entry.size)).toEqual(long.map((entry) => entry.size).sort((a, b) => b - a));
  });
});
