import { useEffect, useRef } from 'react';
import { loadDeferredViews } from '../components/shared/deferredView';
import { afterPaint } from '../lib/afterPaint';

/**
 * Once the start's listing is drawn, loads the views of chunks of their own, so that none waits
 * for its chunk when first asked for; loaded sooner, they stood in the way of the first rows.
 */
export function useViewsLoadedAfterStart(started: boolean, loading: boolean) {
  const asked = useRef(false);
  useEffect(() => {
    if (!started || loading || asked.current) return;
    asked.current = true;
    afterPaint(() => setTimeout(() => void loadDeferredViews()));
  }, [started, loading]);
}
