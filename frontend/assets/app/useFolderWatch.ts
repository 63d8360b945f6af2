// The active tab's folder is watched, and re-read silently a moment after it changes.
import { useEffect } from 'react';
import { isLocalPath } from '../lib/paths';
import { watchFolder } from '../store/shellApi';
import { useAppStore } from '../store';
import { selectActivePath } from '../store/tabsSlice';

const WATCH_DEBOUNCE_MS = 300;
const REFRESH_DELAY_MS = 400;

/** Folders on this machine's file systems; the cloud, the settings page and empty tabs are not. */
export function isWatchable(path: string): boolean {
  return isLocalPath(path);
}

export function useFolderWatch() {
  const path = useAppStore(selectActivePath);
  useEffect(() => {
    if (!isWatchable(path)) return;
    let stopped = false;
    let stopWatch: (() => void) | null = null;
    let timer: ReturnType<typeof setTimeout> | null = null;
    const onChange = () => {
      if (stopped) return;
      if (timer) clearTimeout(timer);
      timer = setTimeout(() => void useAppStore.getState().refreshSilent(path), REFRESH_DELAY_MS);
    };
    watchFolder(path, WATCH_DEBOUNCE_MS, onChange).then(
      (stop) => {
        // The tab moved on while the watch was being set up.
        if (stopped) stop();
        else stopWatch = stop;
      },
      () => undefined,
    );
    return () => {
      stopped = true;
      if (timer) clearTimeout(timer);
      stopWatch?.();
    };
  }, [path]);
}
