// The memory an answer takes in the program's main process is given back once the page has it.
import assert from 'node:assert/strict';
import { join } from 'node:path';
import { after, before, describe, it } from 'node:test';

import { App, createWorld } from './lib/app.mjs';
import { callRepeatedly, residentKb } from './lib/memory.mjs';
import { makeTree, step } from './lib/page.mjs';

// Enough for an answer of over 500 KiB: a listing sends about 50 bytes an entry.
const ENTRIES = 20000;
const WARM_UP_CALLS = 10;
const CALLS = 200;
// Far more than any single listing takes, even on a loaded machine.
const CALL_LIMIT_MS = 2000;

describe('memory kept per answer', () => {
  let world;
  let app;
  let folder;

  before(async () => {
    world = await createWorld();
    folder = join(world.folders.home, 'Large folder');
    makeTree(folder, Object.fromEntries(Array.from({ length: ENTRIES }, (_, i) => [`entry-${i}.txt`, ''])));
    app = await App.launch(world);
  });

  after(async () => {
    await app?.close();
    await world?.stop();
  });

  it('stays bounded over many large listings', (t) =>
    step(world, 'answer-memory', async () => {
      const listing = { path: folder, showHidden: false };
      const pid = app.programPid();
      // The first calls fill caches that stay for the life of the process.
      await callRepeatedly(app, 'read_directory', listing, WARM_UP_CALLS, WARM_UP_CALLS * CALL_LIMIT_MS);
      const before = residentKb(pid);
      const run = await callRepeatedly(app, 'read_directory', listing, CALLS, CALLS * CALL_LIMIT_MS);
      const grownBytes = (residentKb(pid) - before) * 1024;
      assert.equal(run.refused, 0, run.firstRefusal);
      assert.ok(run.answerLength > 500 * 1024, `an answer of ${run.answerLength} bytes is too small to tell`);
      const grown = `the main process grew by ${(grownBytes / 2 ** 20).toFixed(1)} MB over ${CALLS} answers of ` +
        `${(run.answerLength / 2 ** 20).toFixed(2)} MB`;
      t.diagnostic(grown);
      // Kept answers would add up to their whole size; allocator slack stays far below a tenth.
      assert.ok(grownBytes < (CALLS * run.answerLength) / 10, grown);
    }));
});
