// The translator a component uses; it follows the window's language and redraws on a change.
// The language is handed in by the one who holds it (the store, as it is made), so that the
// texts depend on nothing above them.
import { useCallback, useSyncExternalStore } from 'react';
import { TRANSLATIONS, translate } from './translate';

export type Translator = (key: string) => string;

/** Where the window's language is read and its changes are heard. */
export interface LanguageSource {
  current(): string;
  subscribe(onChange: () => void): () => void;
}

let source: LanguageSource = { current: () => 'ru', subscribe: () => () => undefined };

/** Makes every translator follow `next` from now on. */
export function followLanguageOf(next: LanguageSource): void {
  source = next;
}

export function useTranslator(): Translator {
  const language = useSyncExternalStore(source.subscribe, source.current);
  return useCallback((key: string) => translate(TRANSLATIONS, language, key), [language]);
}
