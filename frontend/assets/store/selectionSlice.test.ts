import type { FileEntry, SearchAnswer } from '../lib/records';
import { selectSearchLimit } from './selectionSlice';
import { callsOf, fileEntry, folderEntry, gate, scriptShell, storeAt } from './testSupport';

const files = ['a', 'b', 'c', 'd', 'e'].map((name) => fileEntry(`/w/${name}.txt`));
const names = (list: FileEntry[]) => list.map((f) => f.name.replace('.txt', ''));
const found = (entries: FileEntry[], limitReached = false): SearchAnswer => [{ limitReached }, ...entries];

describe('selecting in the shown list', () => {
  it('selects a range between the anchor and the clicked entry, keeping the anchor', () => {
    scriptShell();
    const store = storeAt('/w', files);
    store.getState().selectFile(files[3], false, false);
    store.getState().selectFile(files[1], false, true);
    expect(names(store.getState().selectedFiles)).toEqual(['b', 'c', 'd']);
    store.getState().selectFile(files[4], false, true);
    expect(names(store.getState().selectedFiles)).toEqual(['d', 'e']);
    expect(store.getState().lastSelectedIndex).toBe(3);
  });

  it('toggles entries in the order they were picked and moves the anchor also on removal', () => {
    scriptShell();
    const store = storeAt('/w', files);
    store.getState().selectFile(files[2], true, false);
    store.getState().selectFile(files[0], true, false);
    store.getState().selectFile(files[2], true, false);
    expect(names(store.getState().selectedFiles)).toEqual(['a']);
    expect(store.getState().lastSelectedIndex).toBe(2);
  });

  it('treats a range without an anchor as a toggle or a plain click, and closes the preview', () => {
    scriptShell();
    const store = storeAt('/w', files);
    store.setState({ selectedFiles: [files[0]], previewFile: files[0] });
    store.getState().selectFile(files[1], true, true);
    expect(names(store.getState().selectedFiles)).toEqual(['a', 'b']);
    store.setState({ lastSelectedIndex: null });
    store.getState().selectFile(files[4], false, true);
    expect(names(store.getState().selectedFiles)).toEqual(['e']);
    expect(store.getState().previewFile).toBeNull();
  });

  it('positions the anchor in the list the view passes', () => {
    scriptShell();
    const store = storeAt('/w', files);
    const reversed = files.slice().reverse();
    store.getState().selectFile(files[0], false, false, reversed);
    expect(store.getState().lastSelectedIndex).toBe(4);
  });

  it('selects all that the filter shows, the search results while shown, and nothing on the settings page', () => {
    scriptShell();
    const listing = [folderEntry('/w/box'), fileEntry('/w/p.png'), fileEntry('/w/t.txt')];
    const store = storeAt('/w', listing);
    store.getState().setFilter('images');
    store.getState().selectAll();
    expect(store.getState().selectedFiles.map((f) => f.name)).toEqual(['box', 'p.png']);
    store.setState({ searchResults: [fileEntry('/w/deep/hit.txt')] });
    store.getState().selectAll();
    expect(store.getState().selectedFiles.map((f) => f.name)).toEqual(['hit.txt']);
    store.getState().clearSelection();
    store.getState().openSettings();
    store.getState().selectAll();
    expect(store.getState().selectedFiles).toEqual([]);
  });
});

describe('searching the active folder', () => {
  it('sends the query unchanged with absent filters as null', async () => {
    const calls = scriptShell({ search_files: () => found([fileEntry('/w/x.txt')]) });
    const store = storeAt('/w');
    await store.getState().searchFiles('  x ', { minSize: 0, dateFrom: '', fileTypes: [] });
    expect(callsOf(calls, 'search_files')).toEqual([
      { path: '/w', query: '  x ', maxResults: 200, minSize: null, maxSize: null, dateFrom: null, dateTo: null, fileTypes: null },
    ]);
    expect(store.getState()).toMatchObject({ searchQuery: '  x ', searching: false });
    expect(store.getState().searchResults).toHaveLength(1);
  });

  it('searches by filters alone and clears on a blank query without filters', async () => {
    const calls = scriptShell({ search_files: () => found([]) });
    const store = storeAt('/w');
    await store.getState().searchFiles('', { fileTypes: ['pdf'], maxSize: 1024 });
    expect(callsOf(calls, 'search_files')[0]).toMatchObject({ fileTypes: ['pdf'], maxSize: 1024 });
    await store.getState().searchFiles('   ');
    expect(store.getState()).toMatchObject({ searchResults: null, searchQuery: '', searching: false });
    expect(callsOf(calls, 'search_files')).toHaveLength(1);
  });

  it.each([
    [false, null],
    [true, 200],
  ])('tells a search cut at its limit (%s) from a full one, until the search is cleared', async (limitReached, limit) => {
    scriptShell({ search_files: () => found([files[0]], limitReached) });
    const store = storeAt('/w');
    await store.getState().searchFiles('a');
    expect(selectSearchLimit(store.getState())).toBe(limit);
    store.getState().clearSearch();
    expect(selectSearchLimit(store.getState())).toBeNull();
  });

  it('keeps earlier results when a search fails', async () => {
    const errors = vi.spyOn(console, 'error').mockImplementation(() => undefined);
    scriptShell({ search_files: () => Promise.reject('walk failed') });
    const store = storeAt('/w');
    store.setState({ searchResults: [files[0]] });
    await store.getState().searchFiles('b');
    expect(store.getState()).toMatchObject({ searching: false, searchResults: [files[0]] });
    expect(errors).toHaveBeenCalledWith('Search error:', 'walk failed');
    errors.mockRestore();
  });

  it('drops results that come after the tab left, after a newer search, or after the search was cleared', async () => {
    const answers: ReturnType<typeof gate<SearchAnswer>>[] = [];
    scriptShell({
      search_files: () => {
        const g = gate<SearchAnswer>();
        answers.push(g);
        return g.promise;
      },
    });
    const store = storeAt('/w');
    const older = store.getState().searchFiles('a');
    const newer = store.getState().searchFiles('ab');
    answers[1].resolve(found([files[1]]));
    await newer;
    answers[0].resolve(found([files[0]]));
    await older;
    expect(names(store.getState().searchResults!)).toEqual(['b']);

    const cleared = store.getState().searchFiles('c');
    store.getState().clearSearch();
    answers[2].resolve(found([files[2]]));
    await cleared;
    expect(store.getState().searchResults).toBeNull();

    const left = store.getState().searchFiles('d');
    store.setState({ tabs: store.getState().tabs.map((t) => ({ ...t, path: '/elsewhere' })) });
    answers[3].resolve(found([files[3]]));
    await left;
    expect(store.getState()).toMatchObject({ searchResults: null, searching: false });
  });
});

describe('the selection follows what the list shows', () => {
  it('keeps only the shown items when search results, a new listing or a filter replace the list', async () => {
    let onDisk = files;
    const calls = scriptShell({
      search_files: () => found([files[1]]),
      read_directory: () => onDisk,
      delete_items: () => null,
    });
    const store = storeAt('/w', files);
    store.setState({ selectedFiles: [files[0], files[1]] });
    await store.getState().searchFiles('b');
    expect(names(store.getState().selectedFiles)).toEqual(['b']);
    store.setState({ selectedFiles: [files[0]] });
    await store.getState().searchFiles('b');
    // Nothing highlighted, so the toolbar's Delete has nothing to act on.
    expect(store.getState().selectedFiles).toEqual([]);
    await store.getState().deleteSelected();
    expect(callsOf(calls, 'delete_items')).toEqual([]);

    store.getState().clearSearch();
    store.setState({ selectedFiles: [files[2], files[3]] });
    onDisk = files.filter((file) => file !== files[2]);
    await store.getState().loadDirectory('/w');
    expect(names(store.getState().selectedFiles)).toEqual(['d']);
    store.getState().setFilter('images');
    expect(store.getState().selectedFiles).toEqual([]);
  });
});

