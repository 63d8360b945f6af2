// The outside addresses the page talks to. Each is a constant of the page that the back end's
// setting of the same name ("update_base", "report_endpoint") may point elsewhere, a test
// server on this computer say.
import { call } from '../backend';
import { ON_WINDOWS } from '../lib/desktop';

/** The desktop this page runs on picks the update channel's installers. */
const DESKTOP = ON_WINDOWS ? 'windows' : 'linux';

const DEFAULTS = {
  update_base: `https://updates.velmora-labs.com/${DESKTOP}`,
  report_endpoint:
    (import.meta.env.VITE_REPORT_ENDPOINT as string | undefined) ?? 'https://reports.velmora-labs.com/report',
} as const;

export type OutsideAddress = keyof typeof DEFAULTS;

/** The address in use: the setting when the back end has one, else the page's constant. */
export async function outsideAddress(key: OutsideAddress): Promise<string> {
  try {
    const configured = await call('get_outside_address', { key });
    if (typeof configured === 'string' && configured !== '') return configured;
  } catch {
    // An older back end, or an unreadable settings file: the constant stands.
  }
  return DEFAULTS[key];
}
