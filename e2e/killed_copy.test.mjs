// A program killed outright (SIGKILL) in the middle of a paste leaves no hidden temporary and no
// half-written file in the destination; the record of where the copy wrote, kept in the data
// folder while it ran, is cleared away at the next start.
import assert from 'node:assert/strict';
import { closeSync, existsSync, mkdirSync, openSync, readdirSync, truncateSync, writeSync } from 'node:fs';
import { join } from 'node:path';
import { describe, it } from 'node:test';

import { App, createWorld } from './lib/app.mjs';
import { step } from './lib/page.mjs';
import { isRunning, waitFor } from './lib/processes.mjs';

const GIB = 1024 * 1024 * 1024;

// 2 GiB with a byte of data every 64 KiB: cheap to make, and a copy still goes through it piece
// by piece for long enough to be killed part-way.
function makeLargeFile(path) {
  const fd = openSync(path, 'w');
  for (let at = 0; at < 2 * GIB; at += 64 * 1024) writeSync(fd, Buffer.from([at % 251]), 0, 1, at);
  closeSync(fd);
  truncateSync(path, 2 * GIB);
}

// Starts the copy in the page of `app` and answers once bytes of it have arrived.
async function copyUnderWay(app, source, destination) {
  await app.session.executeAsync(
    `const [sources, destination, done] = arguments;
     window.__copy = { bytes: 0 };
     window.__shell.listen('transfer-progress', (event) => {
       if (event.op_id === 'killed-copy') window.__copy.bytes = event.bytes_done;
     }).then(() => {
       window.__shell.invoke('transfer_items', { opId: 'killed-copy', sources, destination, isMove: false, conflict: 'rename' });
       done(null);
     });`,
    [[source], destination],
  );
  await waitFor('bytes of the copy', async () => (await app.session.execute('return window.__copy.bytes;')) > 0, 60000);
}

describe('a copy killed part-way', () => {
  it('leaves no temporary behind, and its record goes at the next start', async () => {
    const world = await createWorld();
    const source = join(world.folders.home, 'big-recording.raw');
    const destination = join(world.folders.home, 'Documents');
    const records = join(world.folders.config, 'velmora-labs', 'transfers');
    makeLargeFile(source);
    mkdirSync(destination, { recursive: true });
    let app = null;
    try {
      app = await App.launch(world);
      await step(world, 'killed-mid-copy', async () => {
        await copyUnderWay(app, source, destination);
        const killed = app.programPid();
        process.kill(killed, 'SIGKILL');
        await waitFor('the killed program to end', () => !isRunning(killed));
        await app.close();
        app = null;
        // Nothing of the copy is there: not under its name, not under a hidden one.
        assert.deepEqual(readdirSync(destination), []);
        assert.equal(readdirSync(records).length, 1, 'the killed copy left its record');
      });

      app = await App.launch(world);
      await step(world, 'after-restart', async () => {
        await waitFor("the killed copy's record to go", () => readdirSync(records).length === 0, 20000);
        assert.deepEqual(readdirSync(destination), []);
        assert.ok(existsSync(source));
      });
    } finally {
      await app?.close();
      await world.stop();
    }
  });
});
