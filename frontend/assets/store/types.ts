// Records and the shape of the window's store. Each slice file implements one of the
// slice interfaces below; `AppStore` is all of them together.
import type { StoreApi } from 'zustand';
import type { FileEntry } from '../lib/records';
import type { ConfigSlice } from './configSlice';
import type { FileOpsSlice } from './fileOpsSlice';
import type { ListingSlice } from './listingSlice';
import type { SelectionSlice } from './selectionSlice';
import type { SessionSlice } from './sessionSlice';
import type { TabsSlice } from './tabsSlice';

export type ViewMode = 'details' | 'list' | 'tiles';
/** What a list is ordered by; also the keys of the detail view's columns. */
export type SortKey = 'name' | 'modified' | 'created' | 'type' | 'ext' | 'size';
export type GroupBy = 'none' | 'type' | 'extension' | 'modified' | 'size';

/** The six view fields every tab carries and the top of the state mirrors for the active tab. */
export interface ViewFields {
  viewMode: ViewMode;
  sortBy: SortKey;
  sortAsc: boolean;
  groupBy: GroupBy;
  iconSize: number;
  filter: string;
}

export interface TabEntry extends ViewFields {
  id: string;
  title: string;
  customTitle: string | null;
  path: string;
  history: string[];
  historyIndex: number;
  color: string | null;
  groupId: string | null;
  pinned: boolean;
  settingsInitialTab?: string;
  settingsScroll?: number;
}

export interface TabGroup {
  id: string;
  name: string;
  color: string;
  collapsed: boolean;
}

export interface GoogleDriveState {
  connected: boolean;
  accessToken: string | null;
  refreshToken: string | null;
  currentFolder: string;
  folderStack: string[];
  files: FileEntry[];
  loading: boolean;
  error: string | null;
}

export interface CloudSlice {
  /** The window's cloud-drive sign-in; held in memory only, never saved with the session. */
  googleDrive: GoogleDriveState;
  googleInit(): Promise<void>;
  googleAuth(): Promise<void>;
  googleDisconnect(): Promise<void>;
  loadGoogleDir(path: string): Promise<void>;
  /** Downloads one cloud file to `destPath`; the path on success, else null. */
  _googleDownloadTo(fileId: string, fileName: string, destPath: string): Promise<string | null>;
  googleDownload(fileId: string, fileName: string): Promise<void>;
  googleOpenFile(fileId: string, fileName: string): Promise<void>;
}

export type AppStore = TabsSlice & ListingSlice & SelectionSlice & FileOpsSlice & SessionSlice & ConfigSlice & CloudSlice;

export type SetState = StoreApi<AppStore>['setState'];
export type GetState = StoreApi<AppStore>['getState'];
