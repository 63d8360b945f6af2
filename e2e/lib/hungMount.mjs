// A mount point whose every call waits, as on a share whose server stopped answering
// (fixtures/hung_mount.py); needs /dev/fuse and root.
import assert from 'node:assert/strict';
import { spawn } from 'node:child_process';
import { existsSync } from 'node:fs';
import { dirname, join } from 'node:path';
import { fileURLToPath } from 'node:url';

import { waitFor } from './processes.mjs';

const fixtures = join(dirname(fileURLToPath(import.meta.url)), '..', 'fixtures');

/** Why the hung-mount tests cannot run here, or false. */
export const noHungMounts = !existsSync('/dev/fuse') && 'needs /dev/fuse';

/** Mounts a file system that answers nothing at `folder`; `release()` makes its calls fail. */
export async function hungMount(folder) {
  const holder = spawn('python3', [join(fixtures, 'hung_mount.py'), folder], { stdio: ['pipe', 'pipe', 'inherit'] });
  let output = '';
  holder.stdout.on('data', (chunk) => (output += chunk.toString()));
  const ended = new Promise((resolve) => holder.on('exit', resolve));
  await waitFor('the hung mount', () => (output.includes('mounted') ? true : holder.exitCode !== null ? true : null));
  assert.ok(output.includes('mounted'), 'the hung mount could not be made');
  return {
    release() {
      holder.stdin.end();
      return ended;
    },
  };
}
