// A detached window takes the folder it was opened for, once its session is applied.
import { useEffect } from 'react';
import { invokeCommand, windowLabel } from '../bridge';
import { useAppStore } from '../store';

export function useDetachedHandOver() {
  const initialized = useAppStore((state) => state.initialized);
  useEffect(() => {
    if (!initialized || !windowLabel().startsWith('detached-')) return;
    invokeCommand<string | null>('get_detach_path').then(
      (path) => {
        if (path) void useAppStore.getState().navigateTo(path);
      },
      (error) => console.error('Detach path error:', error),
    );
  }, [initialized]);
}
