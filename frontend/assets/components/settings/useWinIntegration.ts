// The shell integrations as the back end reports them, asked once per mounted settings page.
import { useCallback, useEffect, useRef, useState } from 'react';
import type { WinIntegrationStatus } from '../../lib/records';
import { logError } from '../../store/helpers';
import { switchWinIntegration, winIntegration } from '../../store/installation';

export type IntegrationFeature = keyof WinIntegrationStatus;

const ALL_OFF: WinIntegrationStatus = { context_menu: false, default_handler: false, win_e: false };

export interface WinIntegration {
  status: WinIntegrationStatus;
  /** Turns `feature` to the opposite of what is shown, then shows what the back end really has. */
  flip(feature: IntegrationFeature): Promise<void>;
}

export function useWinIntegration(): WinIntegration {
  const [status, setStatus] = useState<WinIntegrationStatus>(ALL_OFF);
  const mounted = useRef(true);

  useEffect(() => {
    mounted.current = true;
    winIntegration()
      .then((answer) => mounted.current && setStatus(answer))
      // Unknown then: every row shows off.
      .catch(() => undefined);
    return () => {
      mounted.current = false;
    };
  }, []);

  const flip = useCallback(
    async (feature: IntegrationFeature) => {
      try {
        const answer = await switchWinIntegration(feature, !status[feature]);
        if (mounted.current) setStatus(answer);
      } catch (error) {
        logError('Integration error:', error);
      }
    },
    [status],
  );

  return { status, flip };
}
