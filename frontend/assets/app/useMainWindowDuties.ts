// What only the window "main" does: log script errors, mark a clean exit, check the last
// run's exit and send the error reports when the user allowed them.
import { useEffect } from 'react';
import { windowLabel } from '../bridge';
import { useAppStore } from '../store';
import { checkUncleanExit, logJsError, markCleanExit, rejectionMessage, scriptErrorMessage, sendErrorReports } from '../store/errorLog';
import { outsideAddress } from '../store/outsideAddresses';

/** Resolves once the start action has applied the session. */
function initialized(): Promise<void> {
  if (useAppStore.getState().initialized) return Promise.resolve();
  return new Promise((resolve) => {
    const stop = useAppStore.subscribe((state) => {
      if (!state.initialized) return;
      stop();
      resolve();
    });
  });
}

export function useMainWindowDuties() {
  useEffect(() => {
    if (windowLabel() !== 'main') return;
    const onError = (event: ErrorEvent) => logJsError(scriptErrorMessage(event));
    const onRejection = (event: PromiseRejectionEvent) => logJsError(rejectionMessage(event.reason));
    const onUnload = () => markCleanExit();
    window.addEventListener('error', onError);
    window.addEventListener('unhandledrejection', onRejection);
    window.addEventListener('unload', onUnload);

    let live = true;
    checkUncleanExit()
      .then(initialized)
      .then(() => {
        if (live && useAppStore.getState().sendErrorReports) {
          outsideAddress('report_endpoint')
            .then(sendErrorReports)
            .catch(() => undefined);
        }
      })
      .catch(() => undefined);

    return () => {
      live = false;
      window.removeEventListener('error', onError);
      window.removeEventListener('unhandledrejection', onRejection);
      window.removeEventListener('unload', onUnload);
    };
  }, []);
}
