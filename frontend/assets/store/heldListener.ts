// A listener of one back-end event that its owner starts and stops, so that a store that is
// started again, or torn down before the shell has confirmed the listener, never leaves one
// behind.
import { type BackendEvents, listen } from '../backend';

export interface HeldListener {
  /** Listens from now on; while it listens already, nothing more. */
  start(): void;
  /** Ends the listener, also one the shell has not confirmed yet. */
  stop(): void;
}

export function heldListener<Event extends keyof BackendEvents>(
  event: Event,
  handler: (payload: BackendEvents[Event]) => void,
): HeldListener {
  let stopCurrent: (() => void) | null = null;
  return {
    start() {
      if (stopCurrent) return;
      let ended = false;
      let unlisten: (() => void) | null = null;
      listen(event, handler).then(
        (stop) => (ended ? stop() : (unlisten = stop)),
        () => undefined,
      );
      stopCurrent = () => {
        ended = true;
        unlisten?.();
      };
    },
    stop() {
      stopCurrent?.();
      stopCurrent = null;
    },
  };
}
