// Small readings of the state that several slices share.
import { shownText } from '../lib/nameText';
import { lastSegment } from '../lib/paths';
import type { FileEntry, QuickAccessItem } from '../lib/records';
import { defaultView, isCloudPath } from './defaults';
import type { AppStore, TabEntry, ViewFields } from './types';

export function activeTab(state: Pick<AppStore, 'tabs' | 'activeTabId'>): TabEntry | undefined {
  return state.tabs.find((tab) => tab.id === state.activeTabId);
}

/** Whether the active tab still shows exactly `path` (answers for other paths are stale). */
export function activeTabShows(state: Pick<AppStore, 'tabs' | 'activeTabId'>, path: string): boolean {
  return activeTab(state)?.path === path;
}

/** The title a tab shows for a path: "Google Drive" (or a given title) for the cloud, else the last segment. */
export function titleOfPath(path: string, cloudTitle?: string): string {
  if (isCloudPath(path)) return cloudTitle || 'Google Drive';
  return shownText(lastSegment(path) || path);
}

/** The folder new and reset tabs open: Downloads, else the first quick-access folder, else none. */
export function startFolder(quickAccess: QuickAccessItem[]): string {
  const downloads = quickAccess.find((item) => item.icon === 'download');
  return downloads?.path ?? quickAccess[0]?.path ?? '';
}

/** The user's home folder as quick access names it; the empty text when it is not there. */
export function homeFolder(quickAccess: QuickAccessItem[]): string {
  return quickAccess.find((item) => item.icon === 'home')?.path ?? '';
}

/** `list` without the item at `from`, that item inserted at `to` (counted after the removal). */
export function moveItem<T>(list: T[], from: number, to: number): T[] {
  const result = list.slice();
  const [item] = result.splice(from, 1);
  result.splice(to, 0, item);
  return result;
}

/** The list the views show: the search results while set, else the filtered, sorted folder. */
export function shownList(state: AppStore): FileEntry[] {
  return state.searchResults ?? state.getSortedFiles();
}

/**
 * The selection without what the list no longer shows: an action acts only on items the user
 * sees selected. The same selection when nothing was dropped.
 */
export function visibleSelection(state: AppStore): Partial<AppStore> {
  // The selection is small and the list may hold a million entries: a set is made of the one,
  // and the other is only walked.
  if (state.selectedFiles.length === 0) return {};
  const selected = new Set(state.selectedFiles.map((file) => file.path));
  const shown = new Set<string>();
  for (const file of shownList(state)) if (selected.has(file.path)) shown.add(file.path);
  const kept = state.selectedFiles.filter((file) => shown.has(file.path));
  return kept.length === state.selectedFiles.length ? {} : { selectedFiles: kept };
}

export function logError(prefix: string, error: unknown): void {
  console.error(prefix, error);
}

/** A tab's six view fields; a field the record lacks takes the default view's value. */
export function viewFieldsOf(tab: Partial<ViewFields>): ViewFields {
  const fallback = defaultView();
  return {
    viewMode: tab.viewMode ?? fallback.viewMode,
    sortBy: tab.sortBy ?? fallback.sortBy,
    sortAsc: tab.sortAsc ?? fallback.sortAsc,
    groupBy: tab.groupBy ?? fallback.groupBy,
    iconSize: tab.iconSize ?? fallback.iconSize,
    filter: tab.filter ?? fallback.filter,
  };
}
