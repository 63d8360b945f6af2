// The cloud drive's provider for the tests: the fake provider program on 127.0.0.1, and the
// settings that point the program at it.
import { dirname, join, resolve } from 'node:path';

import { binary } from './app.mjs';
import { freePort, startProcess, stopProcess, waitFor } from './processes.mjs';

/** The fake provider, built beside the tests of the program's build. */
const providerBinary = resolve(process.env.FM_TEST_TOOLS ?? join(dirname(binary), '../../tests'), 'fake_cloud_provider');

/**
 * Starts the fake provider and adds to `world.env` the settings that send the program's sign-in,
 * token, listing and download requests to it, with a free port for the sign-in's listener.
 */
export async function startFakeDrive(world) {
  const child = startProcess(providerBinary, [], { env: world.env });
  let printed = '';
  child.stdout.on('data', (chunk) => (printed += chunk.toString()));
  const base = await waitFor('the fake provider', () => (printed.includes('\n') ? printed.split('\n')[0].trim() : null));
  Object.assign(world.env, {
    FM_GOOGLE_AUTH_ENDPOINT: `${base}/o/oauth2/v2/auth`,
    FM_GOOGLE_TOKEN_ENDPOINT: `${base}/token`,
    FM_GOOGLE_API_BASE: base,
    FM_GOOGLE_SCOPE_BASE: base,
    FM_GOOGLE_CALLBACK_PORT: String(await freePort()),
    FM_GOOGLE_CLIENT_ID: '123456789012-abcdefghijklmnopqrstuvwxyz012345.apps.googleusercontent.com',
    FM_GOOGLE_CLIENT_SECRET: 'GOCSPX-abcdefghijklmnopqrstuvwxyzAB',
  });
  return {
    base,
    /** The requests seen so far, "METHOD /path grant", oldest first. */
    async requests() {
      return (await fetch(`${base}/control/log`)).json();
    },
    /** From now on every access token issued so far is refused. */
    async expireAccessTokens() {
      const answer = await fetch(`${base}/control/expire`, { method: 'POST' });
      if (!answer.ok) throw new Error(`the fake provider did not expire its tokens: ${answer.status}`);
    },
    /** The next sign-in's code is refused at the token endpoint, as a provider refuses a stale one. */
    async refuseNextCode() {
      const answer = await fetch(`${base}/control/refuse-next-code`, { method: 'POST' });
      if (!answer.ok) throw new Error(`the fake provider did not take the refusal: ${answer.status}`);
    },
    stop: () => stopProcess(child),
  };
}
