// Each tab and folder keeps its own scroll offset while the window lives.
import { useEffect, useRef, type RefObject } from 'react';
import { useAppStore } from '../../store';

const RESTORE_DELAY_MS = 50;
const SAVE_DELAY_MS = 100;

/** Restores the offset stored under `key` once per key; returns the scroll handler that saves it. */
export function useScrollMemory(area: RefObject<HTMLElement | null>, key: string, path: string, listing: unknown, loading: boolean) {
  const restoredKey = useRef<string | null>(null);
  const saveTimer = useRef<ReturnType<typeof setTimeout> | null>(null);

  useEffect(() => {
    if (restoredKey.current === key) return;
    const timer = setTimeout(() => {
      const element = area.current;
      if (!element || path === '' || useAppStore.getState().loading) return;
      element.scrollTop = useAppStore.getState().getScrollPosition(key);
      restoredKey.current = key;
    }, RESTORE_DELAY_MS);
    return () => clearTimeout(timer);
  }, [area, key, path, listing, loading]);

  useEffect(() => () => {
    if (saveTimer.current) clearTimeout(saveTimer.current);
  }, []);

  return () => {
    if (path === '' || restoredKey.current !== key) return;
    if (saveTimer.current) clearTimeout(saveTimer.current);
    saveTimer.current = setTimeout(() => {
      const element = area.current;
      if (element) useAppStore.getState().saveScrollPosition(key, element.scrollTop);
    }, SAVE_DELAY_MS);
  };
}
