import { THEMES } from '../../theme/themes';
import {
  contextEntryOn, defaultNameSuffix, filterLanguages, flipContextEntry, nativeLanguageName, swapEntries, themeDisplayName,
  withSettingsScroll, withSettingsSection,
} from './settingsLogic';
import { defaultTab, SETTINGS_PATH } from '../../store/defaults';

describe('the language search', () => {
  it.each([
    ['port', ['pt', 'pt-BR']],
    ['PORT', ['pt', 'pt-BR']],
    ['deutsch', ['de']],
    ['中', ['zh']],
    ['pt-b', ['pt-BR']],
    ['zzz', []],
  ])('"%s" finds %j', (search, codes) => {
    expect(filterLanguages(search).map((entry) => entry.code)).toEqual(codes);
  });

  it('lists every language for an empty search, in table order', () => {
    const codes = filterLanguages('').map((entry) => entry.code);
    expect(codes).toHaveLength(44);
    expect(codes.slice(0, 2)).toEqual(['ru', 'be']);
  });

  it('names a language the table lacks by its code', () => {
    expect([nativeLanguageName('de'), nativeLanguageName('xx')]).toEqual(['Deutsch', 'xx']);
  });
});

describe('names and suffixes', () => {
  it('takes a theme name from the translations, else from the theme', () => {
    const [dark] = THEMES;
    expect(themeDisplayName(dark, (key) => (key === 'theme.dark-default' ? 'Dark' : key))).toBe('Dark');
    expect(themeDisplayName(dark, (key) => key)).toBe(dark.name);
  });

  it.each([
    ['Новый документ.txt', '.txt'],
    ['archive.tar.gz', '.tar.gz'],
    ['Новая папка', 'Новая папка'],
  ])('shows %s as %s', (name, suffix) => {
    expect(defaultNameSuffix(name)).toBe(suffix);
  });
});

describe('the create order', () => {
  it.each([
    ['the second before the first', 1, 0, ['txt', 'folder', 'md']],
    ['the last after nothing', 2, 3, ['folder', 'txt', 'md']],
    ['before the start', 0, -1, ['folder', 'txt', 'md']],
  ])('swaps %s', (_, index, other, order) => {
    expect(swapEntries(['folder', 'txt', 'md'], index, other)).toEqual(order);
  });
});

describe('the context-menu entries', () => {
  it.each([
    [null, true, { openWith: false }],
    [{ openWith: false }, false, { openWith: true }],
    [{ openWith: 'yes' }, true, { openWith: false }],
    [{ refresh: false }, true, { refresh: false, openWith: false }],
  ])('with %j the entry shows %s and a click stores %j', (config, on, next) => {
    expect(contextEntryOn(config, 'openWith')).toBe(on);
    expect(flipContextEntry(config, 'openWith')).toEqual(next);
  });
});

describe('what the settings tabs remember', () => {
  const tabs = [
    { ...defaultTab(), id: 'a', path: '/a' },
    { ...defaultTab(), id: 's', path: SETTINGS_PATH, settingsInitialTab: 'display', settingsScroll: 300 },
  ];

  it('writes a new section and a top scroll into settings tabs only', () => {
    const next = withSettingsSection(tabs, 'about');
    expect(next[0]).toBe(tabs[0]);
    expect(next[1]).toMatchObject({ settingsInitialTab: 'about', settingsScroll: 0 });
  });

  it('keeps a scroll offset only for the named settings tab', () => {
    expect(withSettingsScroll(tabs, 's', 120)[1].settingsScroll).toBe(120);
    expect(withSettingsScroll(tabs, 'a', 120)[0]).toBe(tabs[0]);
  });
});
