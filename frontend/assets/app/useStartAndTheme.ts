// The window's start action, run once, and the end of its listeners when the page is taken
// down; the theme and the language, applied to the document now and on every change.
import { useEffect } from 'react';
import { useAppStore } from '../store';
import { selectLanguage, selectTheme } from '../store/configSlice';
import { setWindowTheme } from '../store/shellApi';
import { applyTheme } from '../theme/apply_theme';

export function useStartAndTheme() {
  const theme = useAppStore(selectTheme);
  const language = useAppStore(selectLanguage);
  useEffect(() => {
    const store = useAppStore.getState();
    void store.init();
    // A page taken down (and put up again) keeps no listener of its own behind.
    return () => store.stopListening();
  }, []);
  useEffect(() => {
    // The popups the toolkit draws (a drop-down list's menu) do not read the page's colours; the
    // shell switches them to match.
    void setWindowTheme(applyTheme(theme)).catch(() => undefined);
  }, [theme]);
  useEffect(() => {
    // Hyphenation, spelling and the voice of a screen reader follow the document's language.
    document.documentElement.lang = language;
  }, [language]);
}
