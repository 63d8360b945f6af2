// The translator a component uses; it follows the store's language and redraws on a change.
import { useCallback } from 'react';
import { useAppStore } from '../store';
import { selectLanguage } from '../store/configSlice';
import { TRANSLATIONS, translate } from './translate';

export type Translator = (key: string) => string;

export function translateKey(): Translator {
  const language = useAppStore(selectLanguage);
  return useCallback((key: string) => translate(TRANSLATIONS, language, key), [language]);
}
