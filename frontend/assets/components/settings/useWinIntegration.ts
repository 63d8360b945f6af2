// The shell integrations as the back end reports them, asked once per mounted settings page.
import { useCallback, useEffect, useRef, useState } from 'react';
import { invokeCommand } from '../../bridge';
import type { WinIntegrationStatus } from '../../lib/records';
import { logError } from '../../store/helpers';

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
    invokeCommand<WinIntegrationStatus>('get_win_integration')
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
        await invokeCommand('set_win_integration', { feature, enable: !status[feature] });
        const answer = await invokeCommand<WinIntegrationStatus>('get_win_integration');
        if (mounted.current) setStatus(answer);
      } catch (error) {
        logError('Integration error:', error);
      }
    },
    [status],
  );

  return { status, flip };
}
