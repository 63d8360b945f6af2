// The saved session: which state keys it holds, in which order, and how each comes back.
import {
  defaultCreateOrder,
  defaultDetailColumns,
  defaultSidebarConfig,
  defaultTab,
  defaultToolbarConfig,
  defaultToolbarOrder,
} from './defaults';
import type { DetailColumn } from './listingSlice';
import type { AppStore, GroupBy, SortKey, TabEntry, ViewMode } from './types';

/** The state keys of the session document, in the order they are written. */
export const SESSION_KEYS = [
  'tabs',
  'activeTabId',
  'tabCounter',
  'tabGroups',
  'groupCounter',
  'dualPane',
  'secondPanePath',
  'viewMode',
  'showHidden',
  'foldersFirst',
  'groupBy',
  'recentPaths',
  'filter',
  'customFilters',
  'iconSize',
  'theme',
  'iconTheme',
  'showExtensions',
  'newTabPosition',
  'newTabInGroup',
  'clickToOpen',
  'showThumbnails',
  'sendErrorReports',
  'appIcon',
  'tabCloseButton',
  'tabCloseHover',
  'closedTabs',
  'historyRetentionDays',
  'sidebarWidth',
  'previewWidth',
  'toolbarConfig',
  'toolbarOrder',
  'toolbarSidebarMigrated',
  'sidebarConfig',
  'sidebarCollapsed_sections',
  'createOrder',
  'contextMenuConfig',
  'detailColumns',
  'onboardingDone',
  'language',
  'betaUpdates',
  'showPreview',
  'sidebarCollapsed',
  'bgImage',
  'bgOpacity',
  'bgMode',
  'bgColor',
] as const satisfies readonly (keyof AppStore)[];

export type SessionKey = (typeof SESSION_KEYS)[number];
export type SessionDocument = Pick<AppStore, SessionKey>;
type StoredDocument = Record<string, unknown>;

/**
 * The keys that describe the main window rather than the program: its tabs, their groups and
 * history, its second pane and its active tab's view. A further window keeps them as stored.
 */
export const MAIN_WINDOW_KEYS: ReadonlySet<SessionKey> = new Set([
  'tabs',
  'activeTabId',
  'tabCounter',
  'tabGroups',
  'groupCounter',
  'closedTabs',
  'dualPane',
  'secondPanePath',
  'viewMode',
  'groupBy',
  'filter',
  'iconSize',
] satisfies SessionKey[]);

/**
 * The compact JSON text of the session, built from the state; with `mainWindow` (the stored
 * document, when a further window saves), the main window's keys are taken from there.
 */
export function buildSessionText(state: AppStore, mainWindow?: StoredDocument): string {
  const document: Record<string, unknown> = {};
  for (const key of SESSION_KEYS) {
    // A key the stored document lacks is written as null, which restores as its default.
    document[key] = mainWindow && MAIN_WINDOW_KEYS.has(key) ? (mainWindow[key] ?? null) : state[key];
  }
  return JSON.stringify(document);
}

/** A stored value that counts as set: not absent, null, false, 0 or the empty text. */
function isSet(value: unknown): boolean {
  return value !== undefined && value !== null && value !== false && value !== 0 && value !== '';
}

function isRecord(value: unknown): value is Record<string, unknown> {
  return typeof value === 'object' && value !== null && !Array.isArray(value);
}

function setOr<T>(value: unknown, fallback: T): T {
  return isSet(value) ? (value as T) : fallback;
}

function presentOr<T>(value: unknown, fallback: T): T {
  return value !== undefined ? (value as T) : fallback;
}

/** Moves "sidebar" to just before "preview" in orders saved before that change. */
export function migrateToolbarOrder(order: unknown): unknown {
  if (!Array.isArray(order) || !order.includes('sidebar') || !order.includes('preview')) return order;
  const without = order.filter((item) => item !== 'sidebar');
  without.splice(without.indexOf('preview'), 0, 'sidebar');
  return without;
}

/** The stored columns that are known, in stored order, then the known columns they lack. */
export function mergeDetailColumns(stored: unknown, defaults: DetailColumn[]): DetailColumn[] {
  if (!Array.isArray(stored) || stored.length === 0) return defaults;
  const known = new Set(defaults.map((column) => column.key));
  const kept = (stored as DetailColumn[]).filter((column) => column && known.has(column.key));
  const keptKeys = new Set(kept.map((column) => column.key));
  return [...kept.map((column) => ({ ...column })), ...defaults.filter((column) => !keptKeys.has(column.key))];
}

type ValueKind = 'array' | 'object' | 'null' | 'string' | 'number' | 'boolean' | 'other';

function kindOf(value: unknown): ValueKind {
  if (value === null) return 'null';
  if (Array.isArray(value)) return 'array';
  const kind = typeof value;
  return kind === 'object' || kind === 'string' || kind === 'number' || kind === 'boolean' ? kind : 'other';
}

/** The tab keys that hold a text or null. */
const NULLABLE_TAB_KEYS = new Set(['customTitle', 'color', 'groupId']);

/**
 * The stored tab's fields that have the kind a tab holds; a damaged one (an id that is a list,
 * say) would stop the page from drawing, so it falls back to the default tab's, the id to one
 * of its own.
 */
function wellFormedTabFields(stored: Record<string, unknown>, index: number): Record<string, unknown> {
  const fields: Record<string, unknown> = { ...stored };
  for (const [key, fallback] of Object.entries(defaultTab())) {
    if (!(key in stored)) continue;
    const kind = kindOf(stored[key]);
    if (kind === kindOf(fallback) || (NULLABLE_TAB_KEYS.has(key) && kind === 'string')) continue;
    fields[key] = key === 'id' ? `tab-restored-${index + 1}` : fallback;
  }
  if (Array.isArray(fields.history)) fields.history = fields.history.filter((entry) => typeof entry === 'string');
  return fields;
}

/** A stored tab laid over the default tab, its view falling back to the document's top level. */
function restoreTab(storedTab: Record<string, unknown>, document: StoredDocument, index: number): TabEntry {
  const stored = wellFormedTabFields(storedTab, index);
  const base = { ...defaultTab(), ...stored } as TabEntry;
  // The document's top-level view keys are used only when they hold what the key holds.
  const fitting = (value: unknown, fallback: unknown) => (kindOf(value) === kindOf(fallback) ? value : undefined);
  const view = (key: 'viewMode' | 'sortBy' | 'groupBy' | 'iconSize' | 'filter', fallback: string | number) =>
    setOr(stored[key], setOr(fitting(document[key], fallback), fallback));
  return {
    ...base,
    customTitle: setOr(stored.customTitle, null),
    color: setOr(stored.color, null),
    groupId: setOr(stored.groupId, null),
    pinned: setOr(stored.pinned, false),
    viewMode: view('viewMode', 'details') as ViewMode,
    sortBy: view('sortBy', 'name') as SortKey,
    groupBy: view('groupBy', 'none') as GroupBy,
    iconSize: view('iconSize', 16) as number,
    filter: view('filter', 'all') as string,
    sortAsc: presentOr(stored.sortAsc, presentOr(fitting(document.sortAsc, true), true)),
  };
}

/** Parses a stored session; null when it is no object with a non-empty list of tabs. */
export function parseSession(text: string): StoredDocument | null {
  let parsed: unknown;
  try {
    parsed = JSON.parse(text);
  } catch {
    return null;
  }
  if (!isRecord(parsed)) return null;
  return Array.isArray(parsed.tabs) && parsed.tabs.length > 0 ? parsed : null;
}

/** Keys whose default is null and that otherwise hold a value of this kind. */
const NULLABLE_KINDS: Partial<Record<SessionKey, ValueKind>> = {
  contextMenuConfig: 'object',
  bgImage: 'string',
  bgColor: 'string',
};

/**
 * The state a usable stored document restores; `detectLanguage` fills a missing language.
 * A value of another kind than the key holds (a text where a list belongs, say, from a hand
 * edit) is replaced by the key's default, so that the page can still be drawn.
 */
export function restoreSession(document: StoredDocument, detectLanguage: () => string): SessionDocument {
  const restored = restoreFields(document, detectLanguage);
  const defaults = restoreFields({ tabs: document.tabs }, detectLanguage);
  const checked: Record<string, unknown> = {};
  for (const key of SESSION_KEYS) {
    const kind = kindOf(restored[key]);
    const fits = kind === kindOf(defaults[key]) || kind === NULLABLE_KINDS[key];
    checked[key] = fits ? restored[key] : defaults[key];
  }
  return checked as SessionDocument;
}

function restoreFields(document: StoredDocument, detectLanguage: () => string): SessionDocument {
  const d = document;
  const tabs = (d.tabs as unknown[]).map((tab, index) => restoreTab(isRecord(tab) ? tab : {}, d, index));
  const migrated = isSet(d.toolbarSidebarMigrated);
  const toolbarOrder = migrated
    ? setOr(d.toolbarOrder, defaultToolbarOrder())
    : (migrateToolbarOrder(setOr(d.toolbarOrder, defaultToolbarOrder())) as string[]);
  return {
    tabs,
    activeTabId: setOr(d.activeTabId, tabs[0].id),
    tabCounter: setOr(d.tabCounter, tabs.length),
    tabGroups: setOr(d.tabGroups, []),
    groupCounter: setOr(d.groupCounter, 0),
    dualPane: setOr(d.dualPane, false),
    secondPanePath: setOr(d.secondPanePath, ''),
    viewMode: setOr(d.viewMode, 'details'),
    showHidden: setOr(d.showHidden, false),
    foldersFirst: presentOr(d.foldersFirst, true),
    groupBy: setOr(d.groupBy, 'none'),
    recentPaths: setOr(d.recentPaths, []),
    filter: setOr(d.filter, 'all'),
    customFilters: setOr(d.customFilters, []),
    iconSize: setOr(d.iconSize, 16),
    theme: setOr(d.theme, 'dark-default'),
    iconTheme: setOr(d.iconTheme, 'default'),
    showExtensions: presentOr(d.showExtensions, true),
    newTabPosition: setOr(d.newTabPosition, 'end'),
    newTabInGroup: setOr(d.newTabInGroup, false),
    clickToOpen: setOr(d.clickToOpen, 'double'),
    showThumbnails: presentOr(d.showThumbnails, true),
    sendErrorReports: setOr(d.sendErrorReports, false),
    appIcon: setOr(d.appIcon, 'mascot'),
    tabCloseButton: setOr(d.tabCloseButton, 'all'),
    tabCloseHover: setOr(d.tabCloseHover, false),
    closedTabs: setOr(d.closedTabs, []),
    historyRetentionDays: setOr(d.historyRetentionDays, 30),
    sidebarWidth: setOr(d.sidebarWidth, 220),
    previewWidth: setOr(d.previewWidth, 280),
    toolbarConfig: setOr(d.toolbarConfig, defaultToolbarConfig()),
    toolbarOrder,
    toolbarSidebarMigrated: true,
    sidebarConfig: setOr(d.sidebarConfig, defaultSidebarConfig()),
    sidebarCollapsed_sections: setOr(d.sidebarCollapsed_sections, {}),
    createOrder: Array.isArray(d.createOrder) && d.createOrder.length > 0 ? (d.createOrder as string[]) : defaultCreateOrder(),
    contextMenuConfig: setOr(d.contextMenuConfig, null),
    detailColumns: mergeDetailColumns(d.detailColumns, defaultDetailColumns()),
    onboardingDone: setOr(d.onboardingDone, false),
    language: setOr(d.language, '') || detectLanguage(),
    betaUpdates: setOr(d.betaUpdates, false),
    showPreview: setOr(d.showPreview, false),
    sidebarCollapsed: setOr(d.sidebarCollapsed, false),
    bgImage: setOr(d.bgImage, null),
    bgOpacity: presentOr(d.bgOpacity, 0.15),
    bgMode: setOr(d.bgMode, 'cover'),
    bgColor: setOr(d.bgColor, null),
  };
}
