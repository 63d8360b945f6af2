// The page's translations: the language table, the lookup and the language detection.
export { LANGUAGES, type LanguageEntry } from './languages';
export { TRANSLATIONS, translate, type TranslationTable, type Translations } from './translate';
export { detectLanguage } from './detectLanguage';
export { translateKey, type Translator } from './translateKey';
export type { TranslationKey } from './ru';
