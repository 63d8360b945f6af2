// The page's translations: the language table, the lookup and the language detection.
export { LANGUAGES, type LanguageEntry } from './languages';
export { TRANSLATIONS, translate, type TranslationTable, type Translations } from './translate';
export { detectLanguage } from './detectLanguage';
export { useTranslator, type Translator } from './useTranslator';
export type { TranslationKey } from './ru';
