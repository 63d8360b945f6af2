// The update row's state on a mounted settings page: check, download with progress, install.
import { useCallback, useEffect, useRef, useState } from 'react';
import { useAppStore } from '../../store';
import { downloadUpdate, installUpdate, onUpdateProgress } from '../../store/updates';
import { runUpdateCheck, type UpdateCheckResult } from './updateCheck';

export type UpdateRowState = null | 'checking' | UpdateCheckResult | 'downloading' | 'ready' | { failed: string };

export interface UpdateFlow {
  state: UpdateRowState;
  percent: number;
  /** What a click on the update row does in the current state. */
  click(): void;
  /** Back to the first state (the beta switch changed). */
  reset(): void;
}

const failure = (error: unknown): UpdateRowState => ({ failed: `Error: ${String(error)}` });

export function useUpdateFlow(): UpdateFlow {
  const [state, setState] = useState<UpdateRowState>(null);
  const [percent, setPercent] = useState(0);
  const path = useRef('');
  const mounted = useRef(true);

  useEffect(() => {
    mounted.current = true;
    let stop: (() => void) | null = null;
    let live = true;
    onUpdateProgress((payload) => {
      if (mounted.current && typeof payload === 'number') setPercent(payload);
    })
      .then((unlisten) => (live ? (stop = unlisten) : unlisten()))
      .catch(() => undefined);
    return () => {
      live = false;
      mounted.current = false;
      stop?.();
    };
  }, []);

  const check = useCallback(() => {
    setState('checking');
    const { betaUpdates, language } = useAppStore.getState();
    void runUpdateCheck(betaUpdates, language).then((result) => mounted.current && setState(result));
  }, []);

  const download = useCallback((url: string) => {
    setState('downloading');
    setPercent(0);
    downloadUpdate(url)
      .then((saved) => {
        path.current = saved;
        if (mounted.current) setState('ready');
      })
      .catch((error) => mounted.current && setState(failure(error)));
  }, []);

  const click = useCallback(() => {
    if (state === 'checking' || state === 'downloading') return;
    if (state === 'ready') {
      // On success the program ends while this call is pending. A refused installer is gone from
      // the disk, so the row says why and a click checks again.
      installUpdate(path.current).catch((error) => mounted.current && setState(failure(error)));
      return;
    }
    if (state !== null && typeof state === 'object' && 'hasUpdate' in state && state.hasUpdate && state.url !== '') {
      download(state.url);
      return;
    }
    check();
  }, [state, check, download]);

  const reset = useCallback(() => setState(null), []);
  return { state, percent, click, reset };
}
