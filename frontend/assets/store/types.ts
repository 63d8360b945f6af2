// Records and the shape of the window's store. Each slice file implements one of the
// slice interfaces below; `AppStore` is all of them together.
import type { StoreApi } from 'zustand';
import type { FileEntry } from '../lib/records';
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

export interface ContextMenuRequest {
  x: number;
  y: number;
  file: FileEntry | null;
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

export type ToastKind = 'copied' | 'saved' | 'failure' | 'leftOut';

export interface ConfigSlice {
  newTabPosition: string;
  newTabInGroup: boolean;
  tabCloseButton: string;
  tabCloseHover: boolean;
  clickToOpen: string;
  sidebarCollapsed: boolean;
  sidebarWidth: number;
  previewWidth: number;
  dualPane: boolean;
  secondPanePath: string;
  showPreview: boolean;
  previewFile: FileEntry | null;
  contextMenu: ContextMenuRequest | null;
  toast: string | null;
  /** What the notice tells: a copied text, where a download was saved, or why an action the user started failed. */
  toastKind: ToastKind;
  _toastTimer: ReturnType<typeof setTimeout> | null;
  theme: string;
  iconTheme: string;
  bgImage: string | null;
  bgOpacity: number;
  bgMode: string;
  bgColor: string | null;
  language: string;
  appIcon: string;
  sendErrorReports: boolean;
  betaUpdates: boolean;
  onboardingDone: boolean;
  toolbarOrder: string[];
  toolbarSidebarMigrated: boolean;
  toolbarConfig: Record<string, boolean>;
  sidebarConfig: Record<string, boolean>;
  sidebarCollapsed_sections: Record<string, boolean>;
  createOrder: string[];
  contextMenuConfig: Record<string, unknown> | null;
  showToast(text: string): void;
  /** Shows the path a download, an archive or an unpacked folder was saved to. */
  showSaved(path: string): void;
  /** Shows the failure text of an action in the notice. */
  showFailure(text: string): void;
  /** Shows what an action left undone although it succeeded. */
  showLeftOut(text: string): void;
  /** A failure of an action the user started: written to the console with `prefix` and shown. */
  reportFailure(prefix: string, error: unknown): void;
  toggleSendErrorReports(): void;
  toggleSidebar(): void;
  togglePreviewPanel(): void;
  setSidebarWidth(px: number): void;
  setPreviewWidth(px: number): void;
  toggleDualPane(): void;
  setSecondPanePath(path: string): void;
  /** Shows the folder above `folder` in the second pane; nothing when it has none or it cannot be had. */
  showParentInSecondPane(folder: string): void;
  togglePreview(entry?: FileEntry): void;
  showContextMenu(request: ContextMenuRequest): void;
  hideContextMenu(): void;
  toggleSidebarSection(key: string): void;
  reorderQuickAccess(from: number, to: number): void;
  setNewTabPosition(value: string): void;
  setNewTabInGroup(value: boolean): void;
  setClickToOpen(value: string): void;
  setTabCloseButton(value: string): void;
  setTabCloseHover(value: boolean): void;
  setHistoryRetentionDays(value: number): void;
  setTheme(value: string): void;
  setIconTheme(value: string): void;
  setBgImage(value: string | null): void;
  setBgOpacity(value: number): void;
  setBgMode(value: string): void;
  setBgColor(value: string | null): void;
  setLanguage(value: string): void;
  setBetaUpdates(value: boolean): void;
  setCreateOrder(value: string[]): void;
  setContextMenuConfig(value: Record<string, unknown> | null): void;
  setAppIcon(variant: string): void;
  completeOnboarding(): void;
  setToolbarConfig(key: string, value: boolean): void;
  setSidebarConfig(key: string, value: boolean): void;
  reorderToolbar(key: string, targetKey: string): void;
  toggleCreateOption(id: string): void;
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
