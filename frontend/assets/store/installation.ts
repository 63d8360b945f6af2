// The program's place on the desktop through the back end: its shell integrations and the
// uninstaller.
import { call } from '../backend';
import type { WinIntegrationStatus } from '../lib/records';

/** Which shell integrations are in place. */
export function winIntegration(): Promise<WinIntegrationStatus> {
  return call('get_win_integration');
}

/** Turns `feature` on or off; resolves with what is in place afterwards. */
export async function switchWinIntegration(feature: keyof WinIntegrationStatus, enable: boolean): Promise<WinIntegrationStatus> {
  await call('set_win_integration', { feature, enable });
  return call('get_win_integration');
}

/** Runs the uninstaller, which also removes the user's data; on success the program ends while this is pending. */
export function uninstallApp(): Promise<null> {
  return call('uninstall_app', { purge: true });
}
