// Each tab and folder keeps its own scroll offset while the window lives.
import { useEffect, useRef, type RefObject } from 'react';
import { useAppStore } from '../../store';

const RESTORE_DELAY_MS = 50;
const SAVE_DELAY_MS = 100;

/**
 * Restores the offset stored under `key` once per key, unless the list has been placed on
 * purpose first (`placed`); `save` is the scroll handler that stores the offset.
 */
export function useScrollMemory(area: RefObject<HTMLElement | null>, key: string, path: string, listing: unknown, loading: boolean) {
  const restoredKey = useRef<string | null>(null);
  const saveTimer = useRef<ReturnType<typeof setTimeout> | null>(null);

  useEffect(() => {
    if (restoredKey.current === key) return;
    const timer = setTimeout(() => {
      const element = area.current;
      if (!element || path === '' || restoredKey.current === key || useAppStore.getState().loading) return;
      element.scrollTop = useAppStore.getState().getScrollPosition(key);
      restoredKey.current = key;
    }, RESTORE_DELAY_MS);
    return () => clearTimeout(timer);
  }, [area, key, path, listing, loading]);

  useEffect(() => () => {
    if (saveTimer.current) clearTimeout(saveTimer.current);
  }, []);

  const save = () => {
    if (path === '' || restoredKey.current !== key) return;
    if (saveTimer.current) clearTimeout(saveTimer.current);
    saveTimer.current = setTimeout(() => {
      const element = area.current;
      if (element) useAppStore.getState().saveScrollPosition(key, element.scrollTop);
    }, SAVE_DELAY_MS);
  };
  const placed = () => {
    restoredKey.current = key;
  };
  return { save, placed };
}
