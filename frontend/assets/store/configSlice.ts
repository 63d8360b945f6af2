// Settings, layout and the small pieces of window state around the lists.
import { call } from '../backend';
import {
  defaultCreateOrder,
  defaultSidebarConfig,
  defaultToolbarOrder,
  freshToolbarConfig,
} from './defaults';
import { translationsReady } from '../i18n/translate';
import { activeTab, logError, moveItem } from './helpers';
import { languageTextsLoaded } from './languageTexts';
import { LatestRequest } from './latestRequest';
import type { ConfigSlice, GetState, SetState, ToastKind } from './types';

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
