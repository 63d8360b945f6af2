// What the settings page derives from the store and its tables, kept apart from the drawing.
import { LANGUAGES, type LanguageEntry } from '../../i18n';
import { SETTINGS_PATH } from '../../store/defaults';
import type { TabEntry } from '../../store/types';
import type { ThemeDefinition } from '../../theme/themes';

/** The languages whose native or English name, or code, contains `search` (any case). */
export function filterLanguages(search: string): readonly LanguageEntry[] {
  const needle = search.toLowerCase();
  if (needle === '') return LANGUAGES;
  return LANGUAGES.filter(
    (entry) =>
      entry.nativeName.toLowerCase().includes(needle) ||
      entry.name.toLowerCase().includes(needle) ||
      entry.code.toLowerCase().includes(needle),
  );
}

/** The language's name in itself, or the code when the table does not know it. */
export function nativeLanguageName(code: string): string {
  return LANGUAGES.find((entry) => entry.code === code)?.nativeName ?? code;
}

/** A theme's translated name, or its own name when no translation exists. */
export function themeDisplayName(theme: ThemeDefinition, t: (key: string) => string): string {
  const key = `theme.${theme.id}`;
  const text = t(key);
  return text === key ? theme.name : text;
}

/** The part of a default file name shown beside a create item: from its first dot on. */
export function defaultNameSuffix(defaultName: string): string {
  const dot = defaultName.indexOf('.');
  return dot === -1 ? defaultName : defaultName.slice(dot);
}

/** `order` with the entries at `index` and `other` swapped; unchanged when either is outside. */
export function swapEntries(order: readonly string[], index: number, other: number): string[] {
  const next = [...order];
  if (index < 0 || other < 0 || index >= next.length || other >= next.length) return next;
  [next[index], next[other]] = [next[other], next[index]];
  return next;
}

/** A context-menu entry is shown unless the configuration turns it off. */
export function contextEntryOn(config: Record<string, unknown> | null, id: string): boolean {
  return config?.[id] !== false;
}

/** A copy of the configuration with the entry `id` flipped from what it shows. */
export function flipContextEntry(config: Record<string, unknown> | null, id: string): Record<string, unknown> {
  return { ...(config ?? {}), [id]: !contextEntryOn(config, id) };
}

/** Every settings tab opens on `section` next time, at the top. */
export function withSettingsSection(tabs: readonly TabEntry[], section: string): TabEntry[] {
  return tabs.map((tab) => (tab.path === SETTINGS_PATH ? { ...tab, settingsInitialTab: section, settingsScroll: 0 } : tab));
}

/** The settings tab `id` remembers its content's scroll offset. */
export function withSettingsScroll(tabs: readonly TabEntry[], id: string, offset: number): TabEntry[] {
  return tabs.map((tab) => (tab.id === id && tab.path === SETTINGS_PATH ? { ...tab, settingsScroll: offset } : tab));
}
