// Tabs, tab groups, navigation and history of the window.
import { call } from '../backend';
import { expandHome } from '../lib/paths';
import type { FileEntry } from '../lib/records';
import { sendWindowEvent } from '../lib/windowEvents';
import { createWindow, furtherFolderWindowOptions } from './shellApi';
import {
  CLOUD_ROOT,
  MAX_CLOSED_TABS,
  MAX_RECENT_PATHS,
  NEW_TAB_TITLE,
  SETTINGS_PATH,
  defaultTab,
  isCloudPath,
  isListable,
} from './defaults';
import { activeTab, activeTabShows, homeFolder, logError, moveItem, startFolder, titleOfPath, viewFieldsOf } from './helpers';
import { readListing } from './listingAnswer';
import { reportNamingFailure } from './namingRefusal';
import type { AppStore, GetState, SetState, TabEntry, TabGroup } from './types';

export interface ClosedTabEntry {
  title: string;
  path: string;
  closedAt: string;
}

export interface TabsState {
  tabs: TabEntry[];
  activeTabId: string;
  tabCounter: number;
  tabGroups: TabGroup[];
  groupCounter: number;
  closedTabs: ClosedTabEntry[];
  historyRetentionDays: number;
  recentPaths: string[];
  /** The item `revealPath` has just selected, until the list has scrolled it into view. */
  itemToReveal: string | null;
}

export interface TabsActions {
  /** Opens `path` in the active tab; `listing`, when given, is its entries just read. */
  navigateTo(path: string, title?: string, listing?: FileEntry[]): Promise<void>;
  /**
   * A path typed in the address bar ("~" is the home folder): a folder that cannot be listed is
   * refused; answers the reason, or null when it was opened or the user went elsewhere.
   */
  goToTypedPath(path: string): Promise<string | null>;
  goBack(): void;
  goForward(): void;
  goUp(): Promise<void>;
  refresh(): void;
  revealPath(path: string): Promise<void>;
  revealFile(entry: FileEntry): Promise<void>;
  /** The list has brought `itemToReveal` into view (or cannot show it). */
  revealDone(): void;
  openFile(entry: FileEntry): Promise<void>;
  removeRecentPath(path: string): void;
  addTab(path?: string): void;
  openInNewTab(path: string): void;
  openInNewWindow(path: string): Promise<void>;
  closeTab(id: string): void;
  reopenLastTab(): void;
  reopenTab(index: number): void;
  clearClosedHistory(): void;
  switchTab(id: string): void;
  openSettings(section?: string): void;
  renameTab(id: string, text: string): void;
  setTabColor(id: string, color: string | null): void;
  pinTab(id: string): void;
  reorderTab(id: string, index: number): void;
  createTabGroup(name: string, color: string): string;
  renameTabGroup(id: string, name: string): void;
  setTabGroupColor(id: string, color: string): void;
  deleteTabGroup(id: string): void;
  addTabToGroup(tabId: string, groupId: string): void;
  removeTabFromGroup(tabId: string): void;
  reorderGroup(groupId: string, beforeTabId: string): void;
  toggleTabGroupCollapse(id: string): void;
}

export type TabsSlice = TabsState & TabsActions;

export const selectTabs = (state: TabsState) => state.tabs;
export const selectTabGroups = (state: TabsState) => state.tabGroups;
export const selectActiveTabId = (state: TabsState) => state.activeTabId;
export const selectActiveTab: (state: TabsState) => TabEntry | undefined = activeTab;
/** The active tab's folder; the empty text for none. */
export const selectActivePath = (state: TabsState) => activeTab(state)?.path ?? '';
export const selectOnSettingsPage = (state: TabsState) => activeTabShows(state, SETTINGS_PATH);
export const selectClosedTabs = (state: TabsState) => state.closedTabs;
export const selectHistoryRetentionDays = (state: TabsState) => state.historyRetentionDays;
export const selectItemToReveal = (state: TabsState) => state.itemToReveal;

function initialTabsState(firstTab: TabEntry): TabsState {
  return {
    tabs: [firstTab],
    activeTabId: firstTab.id,
    tabCounter: 1,
    tabGroups: [],
    groupCounter: 0,
    closedTabs: [],
    historyRetentionDays: 30,
    recentPaths: [],
    itemToReveal: null,
  };
}

function withTab(tabs: TabEntry[], id: string, change: (tab: TabEntry) => TabEntry): TabEntry[] {
  return tabs.map((tab) => (tab.id === id ? change(tab) : tab));
}

/** The state change that makes `tab` the active one: its view on top, no selection. */
function activation(tab: TabEntry): Partial<AppStore> {
  return { activeTabId: tab.id, selectedFiles: [], lastSelectedIndex: null, ...viewFieldsOf(tab) };
}

export function createTabsSlice(set: SetState, get: GetState): TabsSlice {
  const save = () => void get().saveSession();

  const loadIfListable = (path: string) => {
    if (isListable(path)) void get().loadDirectory(path);
  };

  const changeTab = (id: string, change: (tab: TabEntry) => TabEntry) => {
    if (!get().tabs.some((tab) => tab.id === id)) return;
    set({ tabs: withTab(get().tabs, id, change) });
    save();
  };

  const changeGroup = (id: string, change: Partial<{ name: string; color: string; collapsed: boolean }>) => {
    set({ tabGroups: get().tabGroups.map((group) => (group.id === id ? { ...group, ...change } : group)) });
  };

  const moveInHistory = (step: -1 | 1) => {
    const tab = activeTab(get());
    if (!tab) return;
    const index = tab.historyIndex + step;
    if (index < 0 || index >= tab.history.length) return;
    const path = tab.history[index];
    set({
      tabs: withTab(get().tabs, tab.id, (t) => ({ ...t, path, title: titleOfPath(path), historyIndex: index })),
      selectedFiles: [],
    });
    void get().loadDirectory(path);
    save();
  };

  const reopen = (index: number) => {
    const closed = get().closedTabs;
    if (index < 0 || index >= closed.length) return;
    const entry = closed[index];
    set({ closedTabs: closed.filter((_, i) => i !== index) });
    get().addTab(entry.path);
  };

  return {
    ...initialTabsState(defaultTab()),

    async navigateTo(path, title, listing) {
      const tab = activeTab(get());
      if (!tab) return;
      const history = [...tab.history.slice(0, tab.historyIndex + 1), path];
      const recentPaths = [path, ...get().recentPaths.filter((p) => p !== path)].slice(0, MAX_RECENT_PATHS);
      set({
        tabs: withTab(get().tabs, tab.id, (t) => ({
          ...t,
          path,
          title: titleOfPath(path, title),
          history,
          historyIndex: history.length - 1,
        })),
        recentPaths,
        selectedFiles: [],
        lastSelectedIndex: null,
        previewFile: null,
      });
      await get().loadDirectory(path, listing);
      await get().saveSession();
    },

    async goToTypedPath(typed) {
      const tab = activeTab(get());
      if (!tab) return null;
      const path = expandHome(typed, homeFolder(get().quickAccess));
      if (isCloudPath(path)) {
        await get().navigateTo(path);
        return null;
      }
      // Read before the tab takes the path, so that a typo neither renames the tab nor enters
      // Recent; the entries read are the ones shown, as a big folder is costly to read twice.
      const showHidden = get().showHidden;
      // The user going elsewhere meanwhile stands, and stops the reading.
      const stayed = () => {
        const now = activeTab(get());
        return now?.id === tab.id && now.path === tab.path;
      };
      let listing: FileEntry[] | null;
      try {
        listing = await readListing(path, showHidden, stayed);
      } catch (error) {
        return reportNamingFailure(get(), 'open', 'Address error:', error);
      }
      if (listing === null || !stayed()) return null;
      await get().navigateTo(path, undefined, get().showHidden === showHidden ? listing : undefined);
      return null;
    },

    goBack: () => moveInHistory(-1),
    goForward: () => moveInHistory(1),

    async goUp() {
      const tab = activeTab(get());
      if (!tab || !isListable(tab.path)) return;
      if (isCloudPath(tab.path)) {
        if (tab.path !== CLOUD_ROOT) await get().navigateTo(CLOUD_ROOT);
        return;
      }
      const parent = await call('get_parent_path', { path: tab.path });
      if (parent) await get().navigateTo(parent);
    },

    refresh() {
      const tab = activeTab(get());
      if (tab) loadIfListable(tab.path);
    },

    async revealPath(path) {
      if (!path) return;
      try {
        const target = await call('resolve_reveal_target', { path });
        await get().navigateTo(target.dir);
        const entry = get().files.find((file) => file.path === target.select);
        if (entry) {
          const position = get().getSortedFiles().findIndex((file) => file.path === entry.path);
          set({ selectedFiles: [entry], lastSelectedIndex: position, itemToReveal: entry.path });
        }
      } catch (error) {
        logError('Reveal error:', error);
      }
    },

    async revealFile(entry: FileEntry) {
      if (entry.path) await get().revealPath(entry.path);
    },

    revealDone: () => set({ itemToReveal: null }),

    async openFile(entry) {
      if (entry.gdriveId !== undefined) {
        if (entry.is_dir) await get().navigateTo(entry.path, entry.name);
        else await get().googleOpenFile(entry.gdriveId, entry.name);
        return;
      }
      if (entry.is_dir) {
        await get().navigateTo(entry.path);
        return;
      }
      try {
        await call('open_in_system', { path: entry.path });
      } catch (error) {
        get().reportFailure('Open error:', error);
      }
    },

    removeRecentPath(path) {
      set({ recentPaths: get().recentPaths.filter((p) => p !== path) });
      save();
    },

    addTab(requested) {
      const state = get();
      const path = !requested || requested === SETTINGS_PATH ? startFolder(state.quickAccess) : requested;
      const current = activeTab(state);
      const groupId = state.newTabInGroup && current?.groupId ? current.groupId : null;
      const tab: TabEntry = {
        ...defaultTab(),
        id: `tab-${state.tabCounter + 1}`,
        title: path ? titleOfPath(path) : NEW_TAB_TITLE,
        path,
        history: path ? [path] : [],
        historyIndex: path ? 0 : -1,
        groupId,
      };
      let position = state.tabs.length;
      if (groupId) {
        const lastOfGroup = state.tabs.map((t) => t.groupId).lastIndexOf(groupId);
        position = lastOfGroup + 1;
      } else if (state.newTabPosition === 'afterActive' && current) {
        position = state.tabs.indexOf(current) + 1;
      }
      const tabs = state.tabs.slice();
      tabs.splice(position, 0, tab);
      set({ tabs, tabCounter: state.tabCounter + 1, ...activation(tab) });
      if (path) void get().loadDirectory(path);
      save();
    },

    openInNewTab(path) {
      get().addTab(path);
    },

    async openInNewWindow(path) {
      if (!path || path === SETTINGS_PATH) return;
      const label = `detached-${Date.now()}`;
      try {
        await call('store_detach_path', { label, path });
      } catch (error) {
        logError('Open in new window failed:', error);
        return;
      }
      try {
        await createWindow(label, furtherFolderWindowOptions());
      } catch (error) {
        logError('New window error:', error);
      }
    },

    closeTab(id) {
      const state = get();
      const index = state.tabs.findIndex((tab) => tab.id === id);
      if (state.tabs.length <= 1 || index === -1) return;
      const closing = state.tabs[index];
      const tabs = state.tabs.filter((tab) => tab.id !== id);
      const closedTabs = [
        { title: closing.customTitle || closing.title || '', path: closing.path || '', closedAt: new Date().toISOString() },
        ...state.closedTabs,
      ].slice(0, MAX_CLOSED_TABS);
      const change: Partial<AppStore> = { tabs, closedTabs };
      if (state.activeTabId === id) Object.assign(change, activation(tabs[Math.min(index, tabs.length - 1)]));
      set(change);
      const active = activeTab(get());
      if (active) loadIfListable(active.path);
      save();
    },

    reopenLastTab: () => reopen(0),
    reopenTab: (index) => reopen(index),

    clearClosedHistory() {
      set({ closedTabs: [] });
      save();
    },

    switchTab(id) {
      const tab = get().tabs.find((t) => t.id === id);
      if (!tab) return;
      set(activation(tab));
      loadIfListable(tab.path);
      save();
    },

    openSettings(section) {
      const state = get();
      const existing = state.tabs.find((tab) => tab.path === SETTINGS_PATH);
      if (existing) {
        const tab = section ? { ...existing, settingsInitialTab: section } : existing;
        set({ tabs: withTab(state.tabs, existing.id, () => tab), ...(state.activeTabId === existing.id ? {} : activation(tab)) });
        if (section) sendWindowEvent('settings-switch-tab', section);
        return;
      }
      const tab: TabEntry = {
        ...defaultTab(),
        id: `tab-${state.tabCounter + 1}`,
        title: 'Settings',
        path: SETTINGS_PATH,
        settingsInitialTab: section ?? 'display',
      };
      set({ tabs: [...state.tabs, tab], tabCounter: state.tabCounter + 1, ...activation(tab) });
      save();
    },

    renameTab: (id, text) => changeTab(id, (tab) => ({ ...tab, customTitle: text || null })),
    setTabColor: (id, color) => changeTab(id, (tab) => ({ ...tab, color })),
    pinTab: (id) => changeTab(id, (tab) => ({ ...tab, pinned: !tab.pinned })),

    reorderTab(id, index) {
      const tabs = get().tabs;
      const from = tabs.findIndex((tab) => tab.id === id);
      if (from === -1 || from === index) return;
      set({ tabs: moveItem(tabs, from, index) });
      save();
    },

    createTabGroup(name, color) {
      const id = `group-${get().groupCounter + 1}`;
      set({ tabGroups: [...get().tabGroups, { id, name, color, collapsed: false }], groupCounter: get().groupCounter + 1 });
      save();
      return id;
    },

    renameTabGroup(id, name) {
      changeGroup(id, { name });
      save();
    },

    setTabGroupColor(id, color) {
      changeGroup(id, { color });
      save();
    },

    deleteTabGroup(id) {
      set({
        tabGroups: get().tabGroups.filter((group) => group.id !== id),
        tabs: get().tabs.map((tab) => (tab.groupId === id ? { ...tab, groupId: null } : tab)),
      });
      save();
    },

    addTabToGroup: (tabId, groupId) => changeTab(tabId, (tab) => ({ ...tab, groupId })),
    removeTabFromGroup: (tabId) => changeTab(tabId, (tab) => ({ ...tab, groupId: null })),

    reorderGroup(groupId, beforeTabId) {
      const members = get().tabs.filter((tab) => tab.groupId === groupId);
      if (members.length === 0) return;
      const rest = get().tabs.filter((tab) => tab.groupId !== groupId);
      const before = rest.findIndex((tab) => tab.id === beforeTabId);
      const at = before === -1 ? rest.length : before;
      set({ tabs: [...rest.slice(0, at), ...members, ...rest.slice(at)] });
      save();
    },

    toggleTabGroupCollapse(id) {
      const group = get().tabGroups.find((g) => g.id === id);
      if (group) changeGroup(id, { collapsed: !group.collapsed });
    },
  };
}
