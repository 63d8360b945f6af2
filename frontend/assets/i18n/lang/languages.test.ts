import { en } from '../en';
import { KEYS_HELD_BY_ALL, KEYS_HELD_BY_ALL_BUT_PT_BR, KEYS_HELD_BY_RU_EN_ONLY, keysHeldBy } from '../keySets';
import { LANGUAGES } from '../languages';
import { ru, type TranslationKey } from '../ru';
import { TRANSLATIONS } from '../translate';

const languageFiles = import.meta.glob<Partial<Record<TranslationKey, string>>>(['./*.ts', '!./*.test.ts'], {
  eager: true,
  import: 'default',
});
const languages = Object.entries(languageFiles).map(([path, texts]) => [path.slice(2, -'.ts'.length), texts] as const);

// Names of products and formats that every language leaves as they are.
const KEPT_EVERYWHERE = ['Google Drive'];

// Words a language writes exactly as English does.
const SAME_AS_ENGLISH: Record<string, readonly string[]> = {
  be: [],
  kk: [],
  uz: ['OK', 'Audio', 'Video'],
  tg: [],
  ky: [],
  ro: ['OK', 'Folder', 'Audio', 'Video', 'Clipboard'],
  hy: [],
  ka: [],
  az: ['OK', 'Audio', 'Video'],
  de: ['OK', 'Name', 'Audio', 'Video', 'Filter', 'Details', 'Links', 'Tabs', 'Updates', 'Version'],
  fr: ['OK', 'Type', 'Archives', 'Audio', 'Configuration', 'Documents', 'Images', 'Version', 'Extensions'],
  es: ['Audio'],
  it: ['OK', 'Audio', 'Video'],
  pt: ['OK'],
  nl: ['OK', 'items', 'Type', 'Audio', 'Video', 'Databases', 'Filters', 'Updates', 'Recent', 'Details'],
  pl: ['OK', 'Folder'],
  cs: ['OK', 'Video'],
  hu: ['OK'],
  bg: [],
  sr: [],
  hr: [],
  sk: ['OK', 'Video', 'Filter'],
  sl: [],
  el: ['OK'],
  sv: ['OK', 'Presentation', 'Video', 'Version', 'Filter'],
  no: ['OK', 'Type', 'Video', 'Filter'],
  da: ['OK', 'Download', 'Type', 'Video', 'Links', 'Version'],
  fi: ['OK', 'Video'],
  lt: [],
  lv: ['Audio', 'Video'],
  et: ['OK', 'Video', 'Filter'],
  tr: ['Video'],
  zh: [],
  ja: ['OK'],
  ko: [],
  mn: [],
  hi: [],
  ar: [],
  vi: ['OK', 'Video'],
  th: [],
  id: ['Folder', 'Audio', 'Video', 'Bookmark'],
  'pt-BR': ['OK', 'Links'],
};

// Markup, printf- and template-style placeholders and HTML entities.
const MARKUP_OR_PLACEHOLDER = /[<>{}]|%\d*\$?[sdif]\b|\$\d|&[a-z#0-9]+;/i;
// A word of Latin and Cyrillic letters together: a look-alike letter typed in the wrong script.
const MIXED_SCRIPT_WORD = /(?=[\p{L}\p{M}]*\p{Script=Latin})(?=[\p{L}\p{M}]*\p{Script=Cyrillic})[\p{L}\p{M}]+/u;

describe('key sets', () => {
  it('split the keys without overlap', () => {
    const sets = [...KEYS_HELD_BY_ALL, ...KEYS_HELD_BY_ALL_BUT_PT_BR, ...KEYS_HELD_BY_RU_EN_ONLY];
    expect(new Set(sets).size).toBe(sets.length);
    expect([...sets].sort()).toEqual(Object.keys(ru).sort());
  });

  it.each([
    ['ru', 368],
    ['en', 368],
    ['de', 288],
    ['el', 288],
    ['pt', 288],
    ['pt-BR', 237],
    ['xx', 0],
    ['', 0],
  ])('%j holds %i keys', (code, count) => {
    expect(keysHeldBy(code)).toHaveLength(count);
  });

  it('give Brazilian Portuguese none of the keys it lacks and other languages none of the Russian and English ones', () => {
    expect(keysHeldBy('pt-BR')).not.toContain('toast.copied');
    expect(keysHeldBy('de')).toContain('toast.copied');
    expect(keysHeldBy('de')).not.toContain('prop.type');
    expect(keysHeldBy('ru')).toContain('prop.type');
  });
});

describe.each(languages)('texts in %s', (code, texts) => {
  const entries = Object.entries(texts) as [TranslationKey, string][];
  const shown = (list: [TranslationKey, string][]) => list.map(([key, text]) => `${key} = ${text}`);

  it('belong to a language of the table, registered under its code', () => {
    expect(LANGUAGES.map((language) => language.code).filter((c) => c !== 'ru' && c !== 'en')).toContain(code);
    expect(TRANSLATIONS[code]).toBe(texts);
  });

  it('hold exactly the keys of the language', () => {
    const held = new Set<string>(keysHeldBy(code));
    const missing = [...held].filter((key) => !Object.hasOwn(texts, key));
    const extra = Object.keys(texts).filter((key) => !held.has(key));
    expect({ missing, extra }).toEqual({ missing: [], extra: [] });
  });

  it('are plain and not empty', () => {
    const faulty = entries.filter(
      ([, text]) =>
        text.trim() === '' ||
        text !== text.trim() ||
        MARKUP_OR_PLACEHOLDER.test(text) ||
        MIXED_SCRIPT_WORD.test(text) ||
        text.includes('...'),
    );
    expect(shown(faulty)).toEqual([]);
  });

  it('are translated, apart from words the language shares with English', () => {
    const shared = new Set([...KEPT_EVERYWHERE, ...(SAME_AS_ENGLISH[code] ?? [])]);
    const untranslated = entries.filter(([key, text]) => text === en[key] && !shared.has(text));
    expect(shown(untranslated)).toEqual([]);
  });

  it('end in an ellipsis exactly where English does, and in a colon wherever English does', () => {
    const endsInColon = (text: string) => /[:：]$/.test(text);
    const differing = entries.filter(
      ([key, text]) => text.endsWith('…') !== en[key].endsWith('…') || (endsInColon(en[key]) && !endsInColon(text)),
    );
    expect(shown(differing)).toEqual([]);
  });
});

it('give every language of the table but Russian and English a file of its own', () => {
  const withFiles = new Set(languages.map(([code]) => code));
  const missing = LANGUAGES.map((language) => language.code).filter(
    (code) => code !== 'ru' && code !== 'en' && !withFiles.has(code),
  );
  expect(missing).toEqual([]);
});
