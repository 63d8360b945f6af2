// The translator a component uses; it follows the store's language and redraws on a change.
import { useCallback } from 'react';
import { useAppStore } from '../store';
import { TRANSLATIONS, translate } from './translate';

export type Translator = (key: string) => string;

// A hook by another name: every component calls it first, as it calls hooks.
/* eslint-disable react-hooks/rules-of-hooks */
export function translateKey(): Translator {
  const language = useAppStore((state) => state.language);
  return useCallback((key: string) => translate(TRANSLATIONS, language, key), [language]);
}
/* eslint-enable react-hooks/rules-of-hooks */
