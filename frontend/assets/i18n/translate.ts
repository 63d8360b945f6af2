// Looking a text up by key: the chosen language, then English, then Russian, then the key.
import { en } from './en';
import { ru } from './ru';

/** Texts of one language by key. */
export type Translations = Readonly<Record<string, string>>;
/** Language code → its texts. */
export type TranslationTable = Readonly<Record<string, Translations>>;

// Every other language is one file in lang/, named by its code, whose default export is its texts.
const otherLanguages = import.meta.glob<Translations>(['./lang/*.ts', '!./lang/*.test.ts'], {
  eager: true,
  import: 'default',
});

function languageCode(modulePath: string): string {
  return modulePath.slice(modulePath.lastIndexOf('/') + 1, -'.ts'.length);
}

/** Every language that has texts. */
export const TRANSLATIONS: TranslationTable = {
  ru,
  en,
  ...Object.fromEntries(
    Object.entries(otherLanguages).map(([path, texts]) => [languageCode(path), texts]),
  ),
};

export function translate(table: TranslationTable, language: string, key: string): string {
  for (const code of [language, 'en', 'ru']) {
    const texts = Object.hasOwn(table, code) ? table[code] : undefined;
    if (texts && Object.hasOwn(texts, key)) return texts[key];
  }
  return key;
}
