// The window's start action, run once, and the theme, applied now and on every change.
import { useEffect } from 'react';
import { useAppStore } from '../store';
import { applyTheme } from '../theme/apply_theme';

export function useStartAndTheme() {
  const theme = useAppStore((state) => state.theme);
  useEffect(() => {
    void useAppStore.getState().init();
  }, []);
  useEffect(() => applyTheme(theme), [theme]);
}
