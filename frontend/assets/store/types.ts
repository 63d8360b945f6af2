// What the slices share: the view fields a tab and the list both hold, the tab records the
// session keeps, and `AppStore`, the store made of every slice (each slice file declares its
// own state, actions and selectors).
import type { StoreApi } from 'zustand';
import type { CloudSlice } from './cloudSlice';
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

export type AppStore = TabsSlice & ListingSlice & SelectionSlice & FileOpsSlice & SessionSlice & ConfigSlice & CloudSlice;

export type SetState = StoreApi<AppStore>['setState'];
export type GetState = StoreApi<AppStore>['getState'];
