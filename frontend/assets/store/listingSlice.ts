// The active tab's listing and how it is shown: view fields, filters, columns, scroll memory.
import type { FileEntry } from '../lib/records';
import { defaultDetailColumns, defaultView, isCloudPath, isListable } from './defaults';
import { DirectoryReader } from './directoryReader';
import { activeTab, activeTabShows, visibleSelection } from './helpers';
import type { StoreRequests } from './latestRequest';
import { COMPARISONS_PER_SLICE, type SortSettings, sortFiles, sortFilesInSlices } from './sortFiles';
import type { GetState, GroupBy, SetState, SortKey, ViewFields, ViewMode } from './types';

export interface DetailColumn {
  key: SortKey;
  visible: boolean;
  width: number;
}

export interface ListingState extends ViewFields {
  files: FileEntry[];
  loading: boolean;
  error: string | null;
  customFilters: string[];
  showHidden: boolean;
  foldersFirst: boolean;
  showExtensions: boolean;
  showThumbnails: boolean;
  detailColumns: DetailColumn[];
  scrollPositions: Record<string, number>;
}

export interface ListingActions {
  /** Shows the entries of `path`: `listing` when given (just read), else what a read answers. */
  loadDirectory(path: string, listing?: FileEntry[]): Promise<void>;
  refreshSilent(path: string): Promise<void>;
  getSortedFiles(): FileEntry[];
  setSortBy(key: SortKey): void;
  setIconSize(size: number): void;
  setFilter(value: string): void;
  setGroupBy(value: GroupBy): void;
  _saveViewToTab(): void;
  addCustomFilter(extension: string): void;
  removeCustomFilter(extension: string): void;
  toggleHidden(): void;
  toggleFoldersFirst(): void;
  toggleShowExtensions(): void;
  toggleThumbnails(): void;
  toggleDetailColumn(key: SortKey): void;
  setDetailColumnWidth(key: SortKey, width: number): void;
  saveDetailColumns(): void;
  resetDetailColumns(): void;
  saveScrollPosition(key: string, offset: number): void;
  getScrollPosition(key: string): number;
}

export type ListingSlice = ListingState & ListingActions;

/** The switches of how entries are shown that a settings row turns on and off. */
export type ListingSwitch = 'showExtensions' | 'showHidden' | 'foldersFirst' | 'showThumbnails';

export const selectFiles = (state: ListingState) => state.files;
export const selectLoading = (state: ListingState) => state.loading;
export const selectListingError = (state: ListingState) => state.error;
export const selectViewMode = (state: ListingState) => state.viewMode;
export const selectSortBy = (state: ListingState) => state.sortBy;
export const selectSortAsc = (state: ListingState) => state.sortAsc;
export const selectGroupBy = (state: ListingState) => state.groupBy;
export const selectIconSize = (state: ListingState) => state.iconSize;
export const selectFilter = (state: ListingState) => state.filter;
export const selectCustomFilters = (state: ListingState) => state.customFilters;
export const selectShowHidden = (state: ListingState) => state.showHidden;
export const selectFoldersFirst = (state: ListingState) => state.foldersFirst;
export const selectShowExtensions = (state: ListingState) => state.showExtensions;
export const selectShowThumbnails = (state: ListingState) => state.showThumbnails;
export const selectDetailColumns = (state: ListingState) => state.detailColumns;
export const selectListingSwitch = (key: ListingSwitch) => (state: ListingState) => state[key];

/** The view mode an item size implies: up to 24 px details, up to 31 px list, else tiles. */
export function viewModeForIconSize(size: number): ViewMode {
  if (size <= 24) return 'details';
  if (size <= 31) return 'list';
  return 'tiles';
}

const MIN_COLUMN_WIDTH = 60;

export function createListingSlice(set: SetState, get: GetState, requests: StoreRequests): ListingSlice {
  const save = () => void get().saveSession();

  const setView = (change: Partial<ViewFields>) => {
    set(change);
    // A filter may hide selected items.
    set(visibleSelection(get()));
    get()._saveViewToTab();
    save();
  };

  const flip = (key: 'showExtensions' | 'showThumbnails') => {
    set({ [key]: !get()[key] });
    save();
  };

  // The view, the selection and reveal all ask for the sorted list; it is made once per change
  // of what it is made from (lists are replaced, never changed in place).
  let sorted: { from: readonly unknown[]; list: FileEntry[] } | null = null;
  const sortedFrom = (files: FileEntry[], { filter, sortBy, sortAsc, foldersFirst }: SortSettings) => [
    files,
    filter,
    sortBy,
    sortAsc,
    foldersFirst,
  ];

  // A folder read is sorted in slices before it is shown, so that a large one does not hold the
  // page: the list shown first is then already made.
  const sortAhead = () => {
    const { filter, sortBy, sortAsc, foldersFirst } = get();
    const settings = { filter, sortBy, sortAsc, foldersFirst };
    return async (files: FileEntry[], wanted: () => boolean) => {
      const list = await sortFilesInSlices(files, settings, wanted);
      if (list) sorted = { from: sortedFrom(files, settings), list };
    };
  };

  // A change of how the list is sorted waits for its list where the sort would hold the page
  // longer than a slice: that list is made in slices first, then the change is made. The newest
  // change wins; the next one starts from the settings of the one still being sorted.
  type Sorting = Pick<ListingState, 'filter' | 'sortBy' | 'sortAsc' | 'foldersFirst'>;
  let resort: { ticket: number; settings: Sorting } | null = null;
  let resortTickets = 0;
  const settingsNow = (): Sorting => {
    if (resort) return resort.settings;
    const { filter, sortBy, sortAsc, foldersFirst } = get();
    return { filter, sortBy, sortAsc, foldersFirst };
  };
  const show = ({ foldersFirst, ...view }: Sorting) => {
    set({ foldersFirst });
    setView(view);
  };
  const sortThen = (settings: Sorting) => {
    const ticket = ++resortTickets;
    const { files } = get();
    if (files.length <= COMPARISONS_PER_SLICE) {
      resort = null;
      show(settings);
      return;
    }
    resort = { ticket, settings };
    const current = () => resort?.ticket === ticket;
    void sortFilesInSlices(files, settings, current).then((list) => {
      if (!list || !current()) return;
      resort = null;
      if (get().files === files) sorted = { from: sortedFrom(files, settings), list };
      show(settings);
    });
  };

  // Shares its tickets with the cloud listing: whichever the tab asked for last is shown.
  const reader = new DirectoryReader(requests.listing);

  return {
    ...defaultView(),
    files: [],
    loading: false,
    error: null,
    customFilters: [],
    showHidden: false,
    foldersFirst: true,
    showExtensions: true,
    showThumbnails: true,
    detailColumns: defaultDetailColumns(),
    scrollPositions: {},

    async loadDirectory(path, listing) {
      if (isCloudPath(path)) {
        await get().loadGoogleDir(path);
        return;
      }
      const reading = listing ? reader.take(listing, sortAhead()) : reader.read(path, get().showHidden, sortAhead());
      requests.search.invalidate();
      set({ loading: true, error: null, searchResults: null, searchQuery: '', searching: false });
      const answer = await reading;
      if (!answer) return;
      // The tab has moved on without asking for another listing: only the reading state ends.
      set(activeTabShows(get(), path) ? { ...answer, loading: false } : { loading: false });
      set(visibleSelection(get()));
    },

    async refreshSilent(path) {
      if (!activeTabShows(get(), path)) return;
      const answer = await reader.reread(path, get().showHidden, sortAhead());
      if (!answer || answer.error !== null || !activeTabShows(get(), path)) return;
      set({ files: answer.files });
      set(visibleSelection(get()));
    },

    getSortedFiles() {
      const { files, filter, sortBy, sortAsc, foldersFirst } = get();
      const settings = { filter, sortBy, sortAsc, foldersFirst };
      const from = sortedFrom(files, settings);
      if (!sorted || from.some((value, i) => value !== sorted?.from[i])) {
        sorted = { from, list: sortFiles(files, settings) };
      }
      return sorted.list;
    },

    setSortBy(key) {
      const settings = settingsNow();
      const change = settings.sortBy === key ? { sortAsc: !settings.sortAsc } : { sortBy: key, sortAsc: true };
      sortThen({ ...settings, ...change });
    },

    setIconSize: (size) => setView({ iconSize: size, viewMode: viewModeForIconSize(size) }),
    setFilter: (value) => sortThen({ ...settingsNow(), filter: value }),
    setGroupBy: (value) => setView({ groupBy: value }),

    _saveViewToTab() {
      const state = get();
      const tab = activeTab(state);
      if (!tab) return;
      const { viewMode, sortBy, sortAsc, groupBy, iconSize, filter } = state;
      set({
        tabs: state.tabs.map((t) =>
          t.id === tab.id ? { ...t, viewMode, sortBy, sortAsc, groupBy, iconSize, filter } : t,
        ),
      });
    },

    addCustomFilter(extension) {
      if (get().customFilters.includes(extension)) return;
      set({ customFilters: [...get().customFilters, extension] });
      save();
    },

    removeCustomFilter(extension) {
      const change: Partial<ListingSlice> = { customFilters: get().customFilters.filter((e) => e !== extension) };
      if (get().filter === `custom:${extension}`) change.filter = 'all';
      set(change);
      save();
    },

    toggleHidden() {
      set({ showHidden: !get().showHidden });
      const tab = activeTab(get());
      if (tab && isListable(tab.path)) void get().loadDirectory(tab.path);
      save();
    },

    toggleFoldersFirst() {
      const settings = settingsNow();
      sortThen({ ...settings, foldersFirst: !settings.foldersFirst });
    },
    toggleShowExtensions: () => flip('showExtensions'),
    toggleThumbnails: () => flip('showThumbnails'),

    toggleDetailColumn(key) {
      if (key === 'name') return;
      set({ detailColumns: get().detailColumns.map((c) => (c.key === key ? { ...c, visible: !c.visible } : c)) });
      save();
    },

    setDetailColumnWidth(key, width) {
      if (key === 'name') return;
      const stored = Math.max(MIN_COLUMN_WIDTH, Math.round(width));
      set({ detailColumns: get().detailColumns.map((c) => (c.key === key ? { ...c, width: stored } : c)) });
    },

    saveDetailColumns: save,

    resetDetailColumns() {
      set({ detailColumns: defaultDetailColumns() });
      save();
    },

    saveScrollPosition(key, offset) {
      set({ scrollPositions: { ...get().scrollPositions, [key]: offset } });
    },

    getScrollPosition(key) {
      return get().scrollPositions[key] ?? 0;
    },
  };
}
