// Looking a text up by key: the chosen language, then English, then Russian, then the key.
import { en } from './en';
import { ru } from './ru';

/** Texts of one language by key. */
export type Translations = Readonly<Record<string, string>>;
/** Language code → its texts. */
export type TranslationTable = Readonly<Record<string, Translations>>;

/** Every language that has texts; a language added later gets its own file and a line here. */
export const TRANSLATIONS: TranslationTable = { ru, en };

export function translate(table: TranslationTable, language: string, key: string): string {
  for (const code of [language, 'en', 'ru']) {
    const texts = Object.hasOwn(table, code) ? table[code] : undefined;
    if (texts && Object.hasOwn(texts, key)) return texts[key];
  }
  return key;
}
