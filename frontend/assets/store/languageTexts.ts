// The store switches to a language only once its texts are in, so that no view draws the new
// language in English while they are on their way.
import { loadTranslations } from '../i18n/translate';
import { logError } from './helpers';

/** Resolves once the texts of `language` are loaded; when they cannot be, the failure is logged and its keys show in English. */
export async function languageTextsLoaded(language: string): Promise<void> {
  try {
    await loadTranslations(language);
  } catch (error) {
    logError('Language texts error:', error);
  }
}
