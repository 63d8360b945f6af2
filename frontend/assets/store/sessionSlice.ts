// The start action, saving the session, bookmarks and the reset of the application.
import { invokeCommand, listenEvent, windowLabel } from '../bridge';
import { detectLanguage } from '../i18n/detectLanguage';
import { lastSegment } from '../lib/paths';
import type { CliTarget, DriveInfo, QuickAccessItem, TransferProgress } from '../lib/records';
import {
  defaultSidebarConfig,
  defaultTab,
  defaultToolbarConfig,
  defaultToolbarOrder,
  defaultView,
  isListable,
} from './defaults';
import { logError, startFolder, viewFieldsOf } from './helpers';
import { buildSessionText, parseSession, restoreSession } from './sessionDocument';
import type { AppStore, BookmarkEntry, GetState, SessionSlice, SetState } from './types';

/** Remembered for the life of the page's process: the command-line target was taken. */
const CLI_TARGET_TAKEN = 'cli-target-taken';

function parseBookmarks(text: string): BookmarkEntry[] {
  try {
    const parsed: unknown = JSON.parse(text);
    return Array.isArray(parsed) ? (parsed as BookmarkEntry[]) : [];
  } catch {
    return [];
  }
}

function cliTargetTaken(): boolean {
  try {
    return sessionStorage.getItem(CLI_TARGET_TAKEN) !== null;
  } catch {
    return false;
  }
}

function markCliTargetTaken(): void {
  try {
    sessionStorage.setItem(CLI_TARGET_TAKEN, '1');
  } catch {
    // Without storage a reload may open the target once more; nothing is lost.
  }
}

export function createSessionSlice(set: SetState, get: GetState): SessionSlice {
  let started: Promise<void> | null = null;

  const openTarget = (target: CliTarget) =>
    target.select ? get().revealPath(target.path) : get().navigateTo(target.path);

  /** Only "main" takes the command-line target, and only at the first start of its page. */
  const takeCliTarget = async () => {
    if (windowLabel() !== 'main' || cliTargetTaken()) return;
    try {
      const target = await invokeCommand<CliTarget | null>('get_cli_target');
      markCliTargetTaken();
      if (target?.path) await openTarget(target);
    } catch {
      // No target then.
    }
  };

  const subscribe = () => {
    listenEvent<TransferProgress>('transfer-progress', (progress) => get()._mergeProgress(progress)).catch(
      () => undefined,
    );
    if (windowLabel() !== 'main') return;
    listenEvent<CliTarget | null>('open-target', (target) => {
      if (!target?.path) return;
      if (target.select) void get().revealPath(target.path);
      else get().addTab(target.path);
    }).catch(() => undefined);
  };

  const applyStoredSession = async () => {
    const [quickAccess, drives, sessionText, bookmarksText] = await Promise.all([
      invokeCommand<QuickAccessItem[]>('get_quick_access'),
      invokeCommand<DriveInfo[]>('get_drives'),
      invokeCommand<string>('load_session'),
      invokeCommand<string>('load_bookmarks'),
    ]);
    const bookmarks = parseBookmarks(bookmarksText);
    const stored = parseSession(sessionText);
    if (!stored) {
      set({ quickAccess, drives, bookmarks, language: detectLanguage(), _sessionLoaded: true });
      const folder = startFolder(quickAccess);
      if (folder) void get().navigateTo(folder);
      return;
    }
    const restored = restoreSession(stored, detectLanguage);
    // A stored active id that names no tab falls back to the first tab.
    const active = restored.tabs.find((tab) => tab.id === restored.activeTabId) ?? restored.tabs[0];
    set({
      quickAccess,
      drives,
      bookmarks,
      ...restored,
      activeTabId: active.id,
      ...viewFieldsOf(active),
      _sessionLoaded: true,
    });
    if (isListable(active.path)) void get().loadDirectory(active.path);
  };

  const runStart = async () => {
    subscribe();
    try {
      await applyStoredSession();
    } catch (error) {
      logError('Init error:', error);
      set({ initialized: true });
      return;
    }
    set({ initialized: true });
    invokeCommand('set_app_icon', { variant: get().appIcon }).catch(() => undefined);
    void takeCliTarget();
    void get().googleInit();
    void get().detectArchivers();
  };

  const saveBookmarks = (bookmarks: BookmarkEntry[]) => {
    // A failure reaches the window's handler of unhandled rejections (and so the error log).
    void invokeCommand('save_bookmarks', { data: JSON.stringify(bookmarks) });
  };

  return {
    bookmarks: [],
    quickAccess: [],
    drives: [],
    initialized: false,
    _sessionLoaded: false,

    init() {
      started ??= runStart();
      return started;
    },

    async saveSession() {
      // Until the stored session has been read, a save would put defaults over it.
      if (!get()._sessionLoaded) return;
      try {
        await invokeCommand('save_session', { data: buildSessionText(get()) });
      } catch (error) {
        logError('Save session error:', error);
      }
    },

    addBookmark(path, name) {
      if (get().bookmarks.some((bookmark) => bookmark.path === path)) return;
      const bookmarks = [...get().bookmarks, { path, name, icon: 'bookmark' as const }];
      set({ bookmarks });
      saveBookmarks(bookmarks);
    },

    removeBookmark(path) {
      const bookmarks = get().bookmarks.filter((bookmark) => bookmark.path !== path);
      set({ bookmarks });
      saveBookmarks(bookmarks);
    },

    resetApp() {
      const folder = startFolder(get().quickAccess);
      const tab = {
        ...defaultTab(),
        path: folder,
        title: lastSegment(folder) || defaultTab().title,
        history: folder ? [folder] : [],
        historyIndex: folder ? 0 : -1,
      };
      const reset: Partial<AppStore> = {
        tabs: [tab],
        activeTabId: tab.id,
        tabCounter: 1,
        tabGroups: [],
        groupCounter: 0,
        ...defaultView(),
        showHidden: false,
        foldersFirst: true,
        showExtensions: true,
        newTabPosition: 'end',
        theme: 'dark-default',
        iconTheme: 'default',
        customFilters: [],
        toolbarOrder: defaultToolbarOrder(),
        toolbarConfig: defaultToolbarConfig(),
        sidebarConfig: defaultSidebarConfig(),
        sidebarCollapsed: false,
        sidebarWidth: 220,
        previewWidth: 280,
        dualPane: false,
        showPreview: false,
        closedTabs: [],
        historyRetentionDays: 30,
        newTabInGroup: false,
        clickToOpen: 'double',
        tabCloseButton: 'all',
        tabCloseHover: false,
        showThumbnails: true,
        sendErrorReports: false,
        appIcon: 'mascot',
        language: 'ru',
        scrollPositions: {},
        selectedFiles: [],
        clipboard: { items: [], operation: null },
        searchQuery: '',
        searchResults: null,
      };
      set(reset);
      invokeCommand('set_app_icon', { variant: 'mascot' }).catch(() => undefined);
      if (folder) void get().loadDirectory(folder);
      void get().saveSession();
    },
  };
}
