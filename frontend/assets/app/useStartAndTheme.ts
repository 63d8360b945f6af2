// The window's start action, run once, and the theme, applied now and on every change.
import { useEffect } from 'react';
import { useAppStore } from '../store';
import { windowOperation } from '../shellApi';
import { applyTheme } from '../theme/apply_theme';

export function useStartAndTheme() {
  const theme = useAppStore((state) => state.theme);
  useEffect(() => {
    void useAppStore.getState().init();
  }, []);
  useEffect(() => {
    // The popups the toolkit draws (a drop-down list's menu) do not read the page's colours; the
    // shell switches them to match.
    void windowOperation('set_theme', undefined, { value: applyTheme(theme) }).catch(() => undefined);
  }, [theme]);
}
