// Defaults of a fresh store, shared by the slices, the session restore and the reset.
import type { GoogleDriveState } from './cloudSlice';
import type { DetailColumn } from './listingSlice';
import type { TabEntry, ViewFields } from './types';

export const SETTINGS_PATH = '__settings__';
export const CLOUD_PREFIX = 'gdrive://';
export const CLOUD_ROOT = 'gdrive://root';
export const CLOUD_FILE_PREFIX = 'gdrive://file/';
export const NEW_TAB_TITLE = 'Новая вкладка';

export const MAX_CLOSED_TABS = 100;
export const MAX_RECENT_PATHS = 20;
export const MAX_UNDO_ENTRIES = 50;

export function defaultView(): ViewFields {
  return { viewMode: 'details', sortBy: 'name', sortAsc: true, groupBy: 'none', iconSize: 16, filter: 'all' };
}

export function defaultTab(): TabEntry {
  return {
    id: 'tab-1',
    title: 'Загрузки',
    customTitle: null,
    path: '',
    history: [],
    historyIndex: -1,
    color: null,
    groupId: null,
    pinned: false,
    ...defaultView(),
  };
}

export function defaultToolbarOrder(): string[] {
  return ['create', 'clipboard', 'sort', 'view', 'filter', 'bookmark', 'dualPane', 'sidebar', 'hidden', 'preview'];
}

/** The ten toolbar switches a restored or reset window starts with. */
export function defaultToolbarConfig(): Record<string, boolean> {
  const keys = ['create', 'clipboard', 'sort', 'view', 'filter', 'bookmark', 'dualPane', 'preview', 'hidden', 'sidebar'];
  return Object.fromEntries(keys.map((key) => [key, true]));
}

/** A fresh store's toolbar switches: the ten, and `foldersFirst`. */
export function freshToolbarConfig(): Record<string, boolean> {
  return { ...defaultToolbarConfig(), foldersFirst: true };
}

export function defaultSidebarConfig(): Record<string, boolean> {
  return { quickAccess: true, bookmarks: true, drives: true, recent: true };
}

export function defaultCreateOrder(): string[] {
  return ['folder', 'txt', 'docx', 'xlsx', 'pptx', 'bmp', 'html', 'md'];
}

export function defaultDetailColumns(): DetailColumn[] {
  return [
    { key: 'name', visible: true, width: 0 },
    { key: 'modified', visible: true, width: 160 },
    { key: 'created', visible: false, width: 160 },
    { key: 'type', visible: true, width: 160 },
    { key: 'ext', visible: false, width: 90 },
    { key: 'size', visible: true, width: 100 },
  ];
}

export function defaultGoogleDrive(): GoogleDriveState {
  return {
    connected: false,
    accessToken: null,
    refreshToken: null,
    currentFolder: 'root',
    folderStack: [],
    files: [],
    loading: false,
    error: null,
  };
}

export function isCloudPath(path: string): boolean {
  return path.startsWith(CLOUD_PREFIX);
}

/** A path whose folder is listed: a local or cloud folder, not an empty tab or the settings page. */
export function isListable(path: string): boolean {
  return path !== '' && path !== SETTINGS_PATH;
}

/** The active tab's folder when file commands can work in it (not empty, cloud or settings). */
export function isUsableFolder(path: string): boolean {
  return isListable(path) && !isCloudPath(path);
}
