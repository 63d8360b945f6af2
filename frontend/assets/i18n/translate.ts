// Looking a text up by key: the chosen language, then English, then Russian, then the key.
import { en } from './en';
import { ru } from './ru';

/** Texts of one language by key. */
export type Translations = Readonly<Record<string, string>>;
/** Language code → its texts. */
export type TranslationTable = Readonly<Record<string, Translations>>;

// Every other language is one file in lang/, named by its code, whose default export is its texts:
// a chunk of its own, loaded when it is chosen, so the first chunk holds only the two above.
const otherLanguages = import.meta.glob<Translations>(['./lang/*.ts', '!./lang/*.test.ts'], {
  import: 'default',
});

function languageCode(modulePath: string): string {
  return modulePath.slice(modulePath.lastIndexOf('/') + 1, -'.ts'.length);
}

const loaders = new Map(Object.entries(otherLanguages).map(([path, load]) => [languageCode(path), load]));
const loaded: Record<string, Translations> = { ru, en };

/** Every language whose texts are loaded: Russian and English from the start. */
export const TRANSLATIONS: TranslationTable = loaded;

/** True when `language` needs nothing loaded: its texts are in, or it has none of its own. */
export function translationsReady(language: string): boolean {
  return Object.hasOwn(loaded, language) || !loaders.has(language);
}

/** Loads the texts of `language` into TRANSLATIONS; a language without texts of its own needs none. */
export async function loadTranslations(language: string): Promise<void> {
  const load = loaders.get(language);
  if (!load || Object.hasOwn(loaded, language)) return;
  loaded[language] = await load();
}

export function translate(table: TranslationTable, language: string, key: string): string {
  for (const code of [language, 'en', 'ru']) {
    const texts = Object.hasOwn(table, code) ? table[code] : undefined;
    if (texts && Object.hasOwn(texts, key)) return texts[key];
  }
  return key;
}
