// The selection in the shown list and the search in the active tab's folder.
import { call } from '../backend';
import { pathSet } from '../lib/pathSet';
import type { FileEntry, SearchAnswer } from '../lib/records';
import { SETTINGS_PATH } from './defaults';
import { activeTab, activeTabShows, logError, shownList, visibleSelection } from './helpers';
import type { StoreRequests } from './latestRequest';
import type { GetState, SetState } from './types';

export interface SearchFilters {
  minSize?: number;
  maxSize?: number;
  dateFrom?: string;
  dateTo?: string;
  fileTypes?: string[];
}

export interface SelectionState {
  selectedFiles: FileEntry[];
  lastSelectedIndex: number | null;
  searchQuery: string;
  searchResults: FileEntry[] | null;
  /** The search stopped at its limit: more entries match than the results hold. */
  searchLimitReached: boolean;
  searching: boolean;
}

export interface SelectionActions {
  selectFile(entry: FileEntry, toggle: boolean, range: boolean, list?: FileEntry[]): void;
  selectAll(): void;
  clearSelection(): void;
  searchFiles(query: string, filters?: SearchFilters): Promise<void>;
  clearSearch(): void;
}

export type SelectionSlice = SelectionState & SelectionActions;

const MAX_SEARCH_RESULTS = 200;

export const selectSelectedFiles = (state: SelectionState) => state.selectedFiles;
export const selectSelectedCount = (state: SelectionState) => state.selectedFiles.length;
export const selectHasSelection = (state: SelectionState) => state.selectedFiles.length > 0;
/** Whether the item at `path` is selected; a view of one item redraws only when that changes. */
export const selectIsSelected = (path: string) => (state: SelectionState) => pathSet(state.selectedFiles).has(path);
export const selectSearchQuery = (state: SelectionState) => state.searchQuery;
export const selectSearchResults = (state: SelectionState) => state.searchResults;
export const selectSearching = (state: SelectionState) => state.searching;
/** How many results a search cut at its limit shows, or null where it showed every match. */
export const selectSearchLimit = (state: SelectionState) =>
  state.searchResults !== null && state.searchLimitReached ? MAX_SEARCH_RESULTS : null;


function hasFilter(filters: SearchFilters | undefined): boolean {
  if (!filters) return false;
  return Boolean(filters.minSize || filters.maxSize || filters.dateFrom || filters.dateTo || filters.fileTypes?.length);
}

export function createSelectionSlice(set: SetState, get: GetState, requests: StoreRequests): SelectionSlice {
  return {
    selectedFiles: [],
    lastSelectedIndex: null,
    searchQuery: '',
    searchResults: null,
    searchLimitReached: false,
    searching: false,

    selectFile(entry, toggle, range, list) {
      const shown = list ?? get().getSortedFiles();
      const position = shown.findIndex((file) => file.path === entry.path);
      if (get().previewFile) set({ previewFile: null });
      const anchor = get().lastSelectedIndex;
      if (range && anchor !== null) {
        const from = Math.min(anchor, position);
        const to = Math.max(anchor, position);
        set({ selectedFiles: shown.slice(from, to + 1) });
        return;
      }
      if (toggle) {
        const selected = get().selectedFiles;
        const isSelected = selected.some((file) => file.path === entry.path);
        set({
          selectedFiles: isSelected ? selected.filter((file) => file.path !== entry.path) : [...selected, entry],
          lastSelectedIndex: position,
        });
        return;
      }
      set({ selectedFiles: [entry], lastSelectedIndex: position });
    },

    selectAll() {
      const state = get();
      if (activeTab(state)?.path === SETTINGS_PATH) return;
      set({ selectedFiles: shownList(state) });
    },

    clearSelection() {
      set({ selectedFiles: [], lastSelectedIndex: null });
    },

    async searchFiles(query, filters) {
      if (query.trim() === '' && !hasFilter(filters)) {
        get().clearSearch();
        return;
      }
      const tab = activeTab(get());
      if (!tab) return;
      const path = tab.path;
      const ticket = requests.search.begin();
      set({ searching: true, searchQuery: query });
      let results: SearchAnswer | undefined;
      try {
        results = await call('search_files', {
          path,
          query,
          maxResults: MAX_SEARCH_RESULTS,
          minSize: filters?.minSize || null,
          maxSize: filters?.maxSize || null,
          dateFrom: filters?.dateFrom || null,
          dateTo: filters?.dateTo || null,
          fileTypes: filters?.fileTypes?.length ? filters.fileTypes : null,
        });
      } catch (error) {
        logError('Search error:', error);
      }
      if (!requests.search.isCurrent(ticket)) return;
      if (!activeTabShows(get(), path)) {
        set({ searching: false });
        return;
      }
      if (results) {
        const [header, ...entries] = results;
        set({ searchResults: entries, searchLimitReached: header.limitReached, searching: false });
      } else {
        set({ searching: false });
      }
      set(visibleSelection(get()));
    },

    clearSearch() {
      requests.search.invalidate();
      set({ searchResults: null, searchLimitReached: false, searchQuery: '', searching: false });
      set(visibleSelection(get()));
    },
  };
}
