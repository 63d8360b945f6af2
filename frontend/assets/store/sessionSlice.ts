// The start action, saving the session, bookmarks and the reset of the application.
import { call } from '../backend';
import { windowLabel } from '../bridge';
import { detectLanguage } from '../i18n/detectLanguage';
import { lastSegment } from '../lib/paths';
import type { CliTarget, DriveInfo, QuickAccessItem } from '../lib/records';
import {
  defaultSidebarConfig,
  defaultTab,
  defaultToolbarConfig,
  defaultToolbarOrder,
  defaultView,
  isListable,
} from './defaults';
import { heldListener } from './heldListener';
import { logError, startFolder, titleOfPath, viewFieldsOf } from './helpers';
import { buildSessionText, parseSession, restoreSession } from './sessionDocument';
import type { AppStore, GetState, SetState } from './types';
import { languageTextsLoaded } from './languageTexts';

export interface BookmarkEntry {
  path: string;
  name: string;
  icon: 'bookmark';
}

export interface SessionState {
  bookmarks: BookmarkEntry[];
  quickAccess: QuickAccessItem[];
  drives: DriveInfo[];
  initialized: boolean;
  /** Saving is allowed only once the stored session has been read (or found absent). */
  _sessionLoaded: boolean;
}

export interface SessionActions {
  /** Starts the window (once) and listens to the back end's events. */
  init(): Promise<void>;
  /** Ends every listener `init` started: the page's teardown. */
  stopListening(): void;
  saveSession(): Promise<void>;
  addBookmark(path: string, name: string): void;
  removeBookmark(path: string): void;
  resetApp(): void;
}

export type SessionSlice = SessionState & SessionActions;

/** The stored session has been applied (or could not be), and the window has started. */
export const selectStarted = (state: SessionState) => state.initialized;

/**
 * How long the window's first drawing waits for the first folder's entries (a slower folder is
 * drawn loading); the requests the start puts off wait no longer than this either.
 */
export const FIRST_LISTING_WAIT_MS = 200;

/** Resolves when `listing` has, or after the first drawing stopped waiting for it. */
function firstListingOrTimeout(listing: Promise<void>): Promise<void> {
  let timer: ReturnType<typeof setTimeout> | undefined;
  const waited = new Promise<void>((done) => {
    timer = setTimeout(done, FIRST_LISTING_WAIT_MS);
  });
  return Promise.race([listing.catch(() => undefined), waited]).finally(() => clearTimeout(timer));
}

/** Remembered for the life of the page's process: the command-line target was taken. */
const CLI_TARGET_TAKEN = 'cli-target-taken';
/** Remembered for the life of a further window's page: the folder it was opened for. */
const WINDOW_FOLDER = 'window-folder';

/** Every window but "main" is a further one: it shows its own folder and leaves the main window's tabs alone. */
function isFurtherWindow(): boolean {
  return windowLabel() !== 'main';
}

/**
 * The folder a further window was opened for. The back end hands it out once; a reload of the
 * page finds it where the first start put it.
 */
async function furtherWindowFolder(): Promise<string> {
  let handed: string | null = null;
  try {
    handed = await call('get_detach_path');
  } catch (error) {
    console.error('Detach path error:', error);
  }
  try {
    if (handed) sessionStorage.setItem(WINDOW_FOLDER, handed);
    return handed ?? sessionStorage.getItem(WINDOW_FOLDER) ?? '';
  } catch {
    return handed ?? '';
  }
}

/** The tabs of a further window: one, on `folder`. */
function furtherWindowTabs(folder: string): Partial<AppStore> {
  const tab = { ...defaultTab(), path: folder, title: titleOfPath(folder), history: folder ? [folder] : [], historyIndex: folder ? 0 : -1 };
  return {
    tabs: [tab],
    activeTabId: tab.id,
    tabCounter: 1,
    tabGroups: [],
    groupCounter: 0,
    closedTabs: [],
    dualPane: false,
    secondPanePath: '',
    ...viewFieldsOf(tab),
  };
}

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
      const target = await call('get_cli_target');
      markCliTargetTaken();
      if (target?.path) await openTarget(target);
    } catch {
      // No target then.
    }
  };

  const handedTargets = heldListener('open-target', (target) => {
    if (!target?.path) return;
    if (target.select) void get().revealPath(target.path);
    else get().addTab(target.path);
  });

  const subscribe = () => {
    get().listenToProgress();
    if (windowLabel() === 'main') handedTargets.start();
  };

  /** Applies the stored session; resolves with the first listing under way, wrapped: a bare promise would be waited for. */
  const applyStoredSession = async (): Promise<{ firstListing: Promise<void> }> => {
    const [quickAccess, drives, sessionText, bookmarksText, windowFolder] = await Promise.all([
      call('get_quick_access'),
      call('get_drives'),
      call('load_session'),
      call('load_bookmarks'),
      isFurtherWindow() ? furtherWindowFolder() : null,
    ]);
    const bookmarks = parseBookmarks(bookmarksText);
    const stored = parseSession(sessionText);
    const restored = stored ? restoreSession(stored, detectLanguage) : { language: detectLanguage() };
    await languageTextsLoaded(restored.language);
    const loaded = { quickAccess, drives, bookmarks, ...restored, _sessionLoaded: true };
    if (windowFolder !== null) {
      // The settings are the program's; the tabs are this window's own.
      const folder = windowFolder || startFolder(quickAccess);
      set({ ...loaded, ...furtherWindowTabs(folder) });
      return { firstListing: isListable(folder) ? get().loadDirectory(folder) : Promise.resolve() };
    }
    if (!('tabs' in restored)) {
      set(loaded);
      const folder = startFolder(quickAccess);
      return { firstListing: folder ? get().navigateTo(folder) : Promise.resolve() };
    }
    // A stored active id that names no tab falls back to the first tab.
    const active = restored.tabs.find((tab) => tab.id === restored.activeTabId) ?? restored.tabs[0];
    set({ ...loaded, activeTabId: active.id, ...viewFieldsOf(active) });
    return { firstListing: isListable(active.path) ? get().loadDirectory(active.path) : Promise.resolve() };
  };

  const runStart = async () => {
    let firstListing: Promise<void>;
    try {
      ({ firstListing } = await applyStoredSession());
    } catch (error) {
      logError('Init error:', error);
      set({ initialized: true });
      return;
    }
    set({ initialized: true });
    void takeCliTarget();
    void get().googleInit();
    // The window's icon (decoded on the window's loop) and the archivers' search, asked for
    // beside the first folder's entries, held up their answer by half.
    void firstListingOrTimeout(firstListing).then(() => {
      call('set_app_icon', { variant: get().appIcon }).catch(() => undefined);
      void get().detectArchivers();
    });
  };

  /** What a save writes: a further window writes the stored main window's keys back as they are. */
  const textToSave = async () => {
    if (!isFurtherWindow()) return buildSessionText(get());
    const stored = parseSession(await call('load_session'));
    // With no main window's tabs stored, this window's are the best there are.
    return buildSessionText(get(), stored ?? undefined);
  };

  const saveBookmarks = (bookmarks: BookmarkEntry[]) => {
    // A failure reaches the window's handler of unhandled rejections (and so the error log).
    void call('save_bookmarks', { data: JSON.stringify(bookmarks) });
  };

  return {
    bookmarks: [],
    quickAccess: [],
    drives: [],
    initialized: false,
    _sessionLoaded: false,

    init() {
      // Listening comes back after `stopListening`; the stored session is applied only once.
      subscribe();
      started ??= runStart();
      return started;
    },

    stopListening() {
      handedTargets.stop();
      get().stopListeningToProgress();
    },

    async saveSession() {
      // Until the stored session has been read, a save would put defaults over it.
      if (!get()._sessionLoaded) return;
      try {
        await call('save_session', { data: await textToSave() });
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
      call('set_app_icon', { variant: 'mascot' }).catch(() => undefined);
      if (folder) void get().loadDirectory(folder);
      void get().saveSession();
    },
  };
}
