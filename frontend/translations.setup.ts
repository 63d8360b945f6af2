// The page's tests see every language's texts, as a page that has loaded them all: the loading
// itself is tested on a fresh copy of the module.
import { LANGUAGES } from './assets/i18n/languages';
import { loadTranslations } from './assets/i18n/translate';

await Promise.all(LANGUAGES.map((language) => loadTranslations(language.code)));
