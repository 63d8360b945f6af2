#!/usr/bin/env node
// Memory kept per answer: through the real bridge, many listings of a large folder (default
// 1,000 of 5,000 entries) and then many small calls (default 10,000), one after the other.
// Prints the resident set (RSS) of the program's main process before, right after each run and
// after an idle pause, and its growth per call.
//
//   node bench/answer_memory.mjs [--large N] [--small N] [--entries N]
//
// The program is $FM_BINARY (default build-bench/src/main/zemrath-tovimark beside this folder).
import { join, dirname, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';

import { makeFolder } from './lib/folders.mjs';

const here = dirname(fileURLToPath(import.meta.url));
process.env.FM_BINARY ??= join(resolve(process.env.FM_BUILD_DIR ?? join(here, '../build-bench')), 'src/main/zemrath-tovimark');
const { App, binary, createWorld } = await import('../e2e/lib/app.mjs');
const { callRepeatedly, residentKb } = await import('../e2e/lib/memory.mjs');

function option(name, fallback) {
  const at = process.argv.indexOf(`--${name}`);
  return at > 0 && at + 1 < process.argv.length ? Number(process.argv[at + 1]) : fallback;
}

const largeCalls = option('large', 1000);
const smallCalls = option('small', 10000);
const entryCount = option('entries', 5000);
const WARM_UP_CALLS = 20;
const IDLE_MS = 10000;
// Generous: a listing of 5,000 entries takes some tens of milliseconds.
const CALL_LIMIT_MS = 1000;

const sleep = (milliseconds) => new Promise((done) => setTimeout(done, milliseconds));
const mb = (kb) => `${(kb / 1024).toFixed(1)} MB`;

/** Runs `count` calls and answers the main process's RSS before, right after and after idling. */
async function measure(app, pid, name, args, count) {
  const before = residentKb(pid);
  const run = await callRepeatedly(app, name, args, count, count * CALL_LIMIT_MS);
  if (run.refused > 0) throw new Error(`${run.refused} of ${count} calls of ${name} refused: ${run.firstRefusal}`);
  const after = residentKb(pid);
  await sleep(IDLE_MS);
  return { before, after, idle: residentKb(pid), answerLength: run.answerLength };
}

function report(what, count, { before, after, idle, answerLength }) {
  const perCall = ((idle - before) * 1024) / count;
  return [
    `${count} ${what} (answer ${answerLength} bytes of JSON each)`,
    `  RSS ${mb(before)} -> ${mb(after)} right after -> ${mb(idle)} after ${IDLE_MS / 1000} s idle`,
    `  growth per call ${(perCall / 1024).toFixed(2)} kB (${(perCall / answerLength).toFixed(3)} times an answer)`,
  ];
}

async function main() {
  const world = await createWorld();
  let app = null;
  try {
    const folder = join(world.folders.home, 'Large folder');
    makeFolder(folder, entryCount);
    app = await App.launch(world);
    const pid = app.programPid();
    const listing = { path: folder, showHidden: false };
    // The first calls fill caches that stay for the life of the process (JIT, allocator arenas).
    await callRepeatedly(app, 'read_directory', listing, WARM_UP_CALLS, WARM_UP_CALLS * CALL_LIMIT_MS);
    await callRepeatedly(app, 'get_cli_target', {}, WARM_UP_CALLS, WARM_UP_CALLS * CALL_LIMIT_MS);
    const large = await measure(app, pid, 'read_directory', listing, largeCalls);
    const small = await measure(app, pid, 'get_cli_target', {}, smallCalls);
    const lines = [
      `main process of ${binary}`,
      ...report(`listings of ${entryCount} entries`, largeCalls, large),
      ...report('small calls (get_cli_target)', smallCalls, small),
    ];
    process.stdout.write(`${lines.join('\n')}\n`);
  } finally {
    await app?.close();
    await world.stop();
  }
}

await main();
