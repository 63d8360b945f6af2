// Settings, layout and the small pieces of window state around the lists.
import { call } from '../backend';
import type { FileEntry } from '../lib/records';
import type { IconStyleId } from '../theme/icon_styles';
import {
  defaultCreateOrder,
  defaultSidebarConfig,
  defaultToolbarOrder,
  freshToolbarConfig,
} from './defaults';
import { translationsReady } from '../i18n/translate';
import { activeTab, logError, moveItem } from './helpers';
import type { SessionState } from './sessionSlice';
import type { GetState, SetState } from './types';
import { languageTextsLoaded } from './languageTexts';
import { LatestRequest } from './latestRequest';

export interface ContextMenuRequest {
  x: number;
  y: number;
  file: FileEntry | null;
}

export type ToastKind = 'copied' | 'saved' | 'failure' | 'leftOut';
/** Where a new tab opens: after the last one, or right after the active one. */
export type NewTabPosition = 'end' | 'afterActive';
/** Which tabs show a close button. */
export type TabCloseButton = 'all' | 'active' | 'none';
export type ClickToOpen = 'double' | 'single';
/** How the background picture fills the file area. */
export type BackgroundMode = 'cover' | 'contain' | 'tile' | 'center';
/** The picture the window and the launchers show for the program. */
export type AppIconVariant = 'mascot' | 'folder-mascot' | 'folder';

export interface ConfigState {
  newTabPosition: NewTabPosition;
  newTabInGroup: boolean;
  tabCloseButton: TabCloseButton;
  tabCloseHover: boolean;
  clickToOpen: ClickToOpen;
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
  iconTheme: IconStyleId;
  bgImage: string | null;
  bgOpacity: number;
  bgMode: BackgroundMode;
  bgColor: string | null;
  language: string;
  appIcon: AppIconVariant;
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
}

export interface ConfigActions {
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
  setNewTabPosition(value: NewTabPosition): void;
  setNewTabInGroup(value: boolean): void;
  setClickToOpen(value: ClickToOpen): void;
  setTabCloseButton(value: TabCloseButton): void;
  setTabCloseHover(value: boolean): void;
  setHistoryRetentionDays(value: number): void;
  setTheme(value: string): void;
  setIconTheme(value: IconStyleId): void;
  setBgImage(value: string | null): void;
  setBgOpacity(value: number): void;
  setBgMode(value: BackgroundMode): void;
  setBgColor(value: string | null): void;
  setLanguage(value: string): void;
  setBetaUpdates(value: boolean): void;
  setCreateOrder(value: string[]): void;
  setContextMenuConfig(value: Record<string, unknown> | null): void;
  setAppIcon(variant: AppIconVariant): void;
  completeOnboarding(): void;
  setToolbarConfig(key: string, value: boolean): void;
  setSidebarConfig(key: string, value: boolean): void;
  reorderToolbar(key: string, targetKey: string): void;
  toggleCreateOption(id: string): void;
}

export type ConfigSlice = ConfigState & ConfigActions;

export const selectLanguage = (state: ConfigState) => state.language;
export const selectTheme = (state: ConfigState) => state.theme;
export const selectIconTheme = (state: ConfigState) => state.iconTheme;
export const selectAppIcon = (state: ConfigState) => state.appIcon;
export const selectBgImage = (state: ConfigState) => state.bgImage;
export const selectBgColor = (state: ConfigState) => state.bgColor;
export const selectBgOpacity = (state: ConfigState) => state.bgOpacity;
export const selectBgMode = (state: ConfigState) => state.bgMode;
export const selectClickToOpen = (state: ConfigState) => state.clickToOpen;
export const selectNewTabPosition = (state: ConfigState) => state.newTabPosition;
export const selectNewTabInGroup = (state: ConfigState) => state.newTabInGroup;
export const selectTabCloseButton = (state: ConfigState) => state.tabCloseButton;
export const selectTabCloseHover = (state: ConfigState) => state.tabCloseHover;
export const selectSendErrorReports = (state: ConfigState) => state.sendErrorReports;
export const selectBetaUpdates = (state: ConfigState) => state.betaUpdates;
export const selectToolbarConfig = (state: ConfigState) => state.toolbarConfig;
export const selectSidebarConfig = (state: ConfigState) => state.sidebarConfig;
export const selectCreateOrder = (state: ConfigState) => state.createOrder;
export const selectContextMenuConfig = (state: ConfigState) => state.contextMenuConfig;
export const selectSidebarCollapsed = (state: ConfigState) => state.sidebarCollapsed;
export const selectSidebarWidth = (state: ConfigState) => state.sidebarWidth;
export const selectPreviewWidth = (state: ConfigState) => state.previewWidth;
export const selectShowPreview = (state: ConfigState) => state.showPreview;
export const selectPreviewFile = (state: ConfigState) => state.previewFile;
export const selectDualPane = (state: ConfigState) => state.dualPane;
export const selectSecondPanePath = (state: ConfigState) => state.secondPanePath;
export const selectContextMenu = (state: ConfigState) => state.contextMenu;
export const selectContextMenuOpen = (state: ConfigState) => state.contextMenu !== null;
export const selectToast = (state: ConfigState) => state.toast;
export const selectToastKind = (state: ConfigState) => state.toastKind;
/** The first-run dialog is due once the window has started and it was not finished before. */
export const selectOnboardingDue = (state: ConfigState & Pick<SessionState, 'initialized'>) =>
  state.initialized && !state.onboardingDone;


const TOAST_MS = 1800;
// A failure's text is longer and unexpected: it stays long enough to be read.
const FAILURE_MS = 6000;

/** Keys of the state that a plain setter writes and then saves. */
type SettingKey =
  | 'newTabPosition'
  | 'newTabInGroup'
  | 'clickToOpen'
  | 'tabCloseButton'
  | 'tabCloseHover'
  | 'historyRetentionDays'
  | 'theme'
  | 'iconTheme'
  | 'bgImage'
  | 'bgOpacity'
  | 'bgMode'
  | 'bgColor'
  | 'betaUpdates'
  | 'createOrder'
  | 'contextMenuConfig';

export function createConfigSlice(set: SetState, get: GetState): ConfigSlice {
  const save = () => void get().saveSession();

  const setter =
    <K extends SettingKey>(key: K) =>
    (value: ReturnType<GetState>[K]) => {
      set({ [key]: value });
      save();
    };

  /** One notice at a time: a new one replaces the text and restarts the time. */
  const notice = (text: string, kind: ToastKind, shownMs: number) => {
    const running = get()._toastTimer;
    if (running) clearTimeout(running);
    const timer = setTimeout(() => set({ toast: null, _toastTimer: null }), shownMs);
    set({ toast: text, toastKind: kind, _toastTimer: timer });
  };

  // The last language chosen wins, whichever's texts come in first.
  const languageChoices = new LatestRequest();

  const flip = (key: 'sendErrorReports' | 'sidebarCollapsed' | 'showPreview') => {
    set({ [key]: !get()[key] });
    save();
  };

  return {
    newTabPosition: 'end',
    newTabInGroup: false,
    tabCloseButton: 'all',
    tabCloseHover: false,
    clickToOpen: 'double',
    sidebarCollapsed: false,
    sidebarWidth: 220,
    previewWidth: 280,
    dualPane: false,
    secondPanePath: '',
    showPreview: false,
    previewFile: null,
    contextMenu: null,
    toast: null,
    toastKind: 'copied',
    _toastTimer: null,
    theme: 'dark-default',
    iconTheme: 'default',
    bgImage: null,
    bgOpacity: 0.15,
    bgMode: 'cover',
    bgColor: null,
    language: 'ru',
    appIcon: 'mascot',
    sendErrorReports: false,
    betaUpdates: false,
    onboardingDone: false,
    toolbarOrder: defaultToolbarOrder(),
    toolbarSidebarMigrated: true,
    toolbarConfig: freshToolbarConfig(),
    sidebarConfig: defaultSidebarConfig(),
    sidebarCollapsed_sections: {},
    createOrder: defaultCreateOrder(),
    contextMenuConfig: null,

    showToast: (text) => notice(text, 'copied', TOAST_MS),
    showSaved: (path) => notice(path, 'saved', TOAST_MS),
    showFailure: (text) => notice(text, 'failure', FAILURE_MS),
    showLeftOut: (text) => notice(text, 'leftOut', FAILURE_MS),

    reportFailure(prefix, error) {
      logError(prefix, error);
      get().showFailure(String(error));
    },

    toggleSendErrorReports: () => flip('sendErrorReports'),
    toggleSidebar: () => flip('sidebarCollapsed'),
    togglePreviewPanel: () => flip('showPreview'),
    setSidebarWidth: (px) => set({ sidebarWidth: px }),
    setPreviewWidth: (px) => set({ previewWidth: px }),

    toggleDualPane() {
      const state = get();
      const path = activeTab(state)?.path ?? '';
      if (!state.dualPane && state.secondPanePath === '' && path !== '') set({ secondPanePath: path });
      set({ dualPane: !state.dualPane });
      save();
    },

    setSecondPanePath: (path) => set({ secondPanePath: path }),

    showParentInSecondPane(folder) {
      call('get_parent_path', { path: folder }).then(
        (parent) => parent && get().setSecondPanePath(parent),
        () => undefined,
      );
    },

    togglePreview(entry) {
      set(entry ? { previewFile: entry, showPreview: true } : { previewFile: null, showPreview: !get().showPreview });
      save();
    },

    showContextMenu: (request) => set({ contextMenu: request }),
    hideContextMenu: () => set({ contextMenu: null }),

    toggleSidebarSection(key) {
      const sections = get().sidebarCollapsed_sections;
      set({ sidebarCollapsed_sections: { ...sections, [key]: !sections[key] } });
      save();
    },

    reorderQuickAccess(from, to) {
      if (from === to || from < 0 || to < 0) return;
      set({ quickAccess: moveItem(get().quickAccess, from, to) });
    },

    setNewTabPosition: setter('newTabPosition'),
    setNewTabInGroup: setter('newTabInGroup'),
    setClickToOpen: setter('clickToOpen'),
    setTabCloseButton: setter('tabCloseButton'),
    setTabCloseHover: setter('tabCloseHover'),
    setHistoryRetentionDays: setter('historyRetentionDays'),
    setTheme: setter('theme'),
    setIconTheme: setter('iconTheme'),
    setBgImage: setter('bgImage'),
    setBgOpacity: setter('bgOpacity'),
    setBgMode: setter('bgMode'),
    setBgColor: setter('bgColor'),
    setLanguage(value) {
      const choice = languageChoices.begin();
      const choose = () => {
        if (!languageChoices.isCurrent(choice)) return;
        set({ language: value });
        save();
      };
      if (translationsReady(value)) choose();
      else void languageTextsLoaded(value).then(choose);
    },
    setBetaUpdates: setter('betaUpdates'),
    setCreateOrder: setter('createOrder'),
    setContextMenuConfig: setter('contextMenuConfig'),

    setAppIcon(variant) {
      set({ appIcon: variant });
      call('set_app_icon', { variant }).catch(() => undefined);
      save();
    },

    completeOnboarding() {
      set({ onboardingDone: true });
      save();
    },

    setToolbarConfig(key, value) {
      set({ toolbarConfig: { ...get().toolbarConfig, [key]: value } });
      save();
    },

    setSidebarConfig(key, value) {
      set({ sidebarConfig: { ...get().sidebarConfig, [key]: value } });
      save();
    },

    reorderToolbar(key, targetKey) {
      const order = get().toolbarOrder;
      const from = order.indexOf(key);
      const to = order.indexOf(targetKey);
      if (from === -1 || to === -1 || key === targetKey) return;
      set({ toolbarOrder: moveItem(order, from, to) });
      save();
    },

    toggleCreateOption(id) {
      if (id === 'folder') return;
      const order = get().createOrder;
      set({ createOrder: order.includes(id) ? order.filter((item) => item !== id) : [...order, id] });
      save();
    },
  };
}
