#!/usr/bin/env node
// Memory the program's main process keeps after one large listing: a folder of 100,000 and one
// of 1,000,000 entries (by default), each listed once through the bridge (the page drops the
// answer), and then opened in the list and left for its parent. Prints the resident set (RSS) of
// the main process at the start, at its highest while the listing runs, right after it, after
// an idle pause and after a small listing, and how far the last is from the start.
//
//   node bench/listing_memory.mjs [--entries N,N...]
//
// The program is $FM_BINARY (default build-bench/src/main/zemrath-tovimark beside this folder).
import { join, dirname, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';

import { makeFolder } from './lib/folders.mjs';

const here = dirname(fileURLToPath(import.meta.url));
process.env.FM_BINARY ??= join(resolve(process.env.FM_BUILD_DIR ?? join(here, '../build-bench')), 'src/main/zemrath-tovimark');
const { App, binary, createWorld } = await import('../e2e/lib/app.mjs');
const { callRepeatedly, residentKb } = await import('../e2e/lib/memory.mjs');
const { boxOf, folderTab, itemSelector, pressKeys, sessionDocument, waitForRowsIn, writeSession } = await import('../e2e/lib/page.mjs');
const { waitFor } = await import('../e2e/lib/processes.mjs');

const at = process.argv.indexOf('--entries');
const counts = (at > 0 ? process.argv[at + 1] : '100000,1000000').split(',').map(Number);
const IDLE_MS = 10000;
// Generous: a listing of 1,000,000 entries takes some tens of seconds on a loaded machine.
const LISTING_LIMIT_MS = 300000;
const ALT = '\uE00A';
const ARROW_UP = '\uE013';

const sleep = (milliseconds) => new Promise((done) => setTimeout(done, milliseconds));
const mb = (kb) => `${(kb / 1024).toFixed(0)} MB`;

const note = (text) => process.stderr.write(`${new Date().toISOString().slice(11, 19)} ${text}\n`);

/** Opens the list's item of `path` as a person does: a double click on its name. */
async function doubleClickItem(app, path) {
  const box = await waitFor(`the item ${path}`, () => boxOf(app, itemSelector(path)));
  const at = { type: 'pointerMove', duration: 0, origin: 'viewport', x: Math.round(box.left + 60), y: Math.round(box.top + box.height / 2) };
  const click = [{ type: 'pointerDown', button: 0 }, { type: 'pointerUp', button: 0 }];
  await app.session.call('POST', '/actions', {
    actions: [{ type: 'pointer', id: 'mouse', parameters: { pointerType: 'mouse' }, actions: [at, ...click, ...click] }],
  });
}

/** Runs `work` while sampling the RSS of `pid`; answers the highest seen and the RSS right after. */
async function sampled(pid, work) {
  let highest = residentKb(pid);
  const sampler = setInterval(() => {
    highest = Math.max(highest, residentKb(pid));
  }, 50);
  try {
    await work();
  } finally {
    clearInterval(sampler);
  }
  const after = residentKb(pid);
  return { highest: Math.max(highest, after), after };
}

/** The RSS after an idle pause, and after a small listing of `small` through the bridge. */
async function settled(app, pid, small) {
  await sleep(IDLE_MS);
  const idle = residentKb(pid);
  const listed = await app.invoke('read_directory', { path: small, showHidden: false });
  if (!listed.ok) throw new Error(`listing ${small}: ${listed.error}`);
  await sleep(1000);
  return { idle, afterSmall: residentKb(pid) };
}

function report(what, start, run, rest) {
  return [
    what,
    `  RSS ${mb(start)} at the start, ${mb(run.highest)} at most, ${mb(run.after)} right after, ` +
      `${mb(rest.idle)} after ${IDLE_MS / 1000} s idle, ${mb(rest.afterSmall)} after a small listing ` +
      `(${rest.afterSmall >= start ? '+' : ''}${mb(rest.afterSmall - start)} on the start)`,
  ];
}

async function measure(count) {
  const world = await createWorld();
  let app = null;
  try {
    const home = world.folders.home;
    const folder = join(home, 'Large folder');
    note(`making a folder of ${count} entries`);
    makeFolder(folder, count);
    writeSession(world, sessionDocument({ tabs: [folderTab('tab-1', home, 'Home')] }));
    app = await App.launch(world);
    await waitForRowsIn(app, home);
    const pid = app.programPid();
    // The first calls fill caches that stay for the life of the process.
    for (let i = 0; i < 5; i += 1) await app.invoke('read_directory', { path: home, showHidden: false });
    await sleep(IDLE_MS);

    note('listing it through the bridge');
    const bridgeStart = residentKb(pid);
    const bridge = await sampled(pid, async () => {
      const run = await callRepeatedly(app, 'read_directory', { path: folder, showHidden: false }, 1, LISTING_LIMIT_MS);
      if (run.refused > 0) throw new Error(`listing ${folder}: ${run.firstRefusal}`);
    });
    const bridgeRest = await settled(app, pid, home);

    note('opening it in the list');
    const listStart = residentKb(pid);
    const list = await sampled(pid, async () => {
      await doubleClickItem(app, folder);
      await waitForRowsIn(app, folder, LISTING_LIMIT_MS);
      await pressKeys(app, ALT, ARROW_UP);
      // The parent's list shows the folder itself again.
      await waitFor('the parent folder again', () => boxOf(app, itemSelector(folder)), LISTING_LIMIT_MS);
    });
    const listRest = await settled(app, pid, home);
    return [
      `${count} entries`,
      ...report('  through the bridge, the answer dropped', bridgeStart, bridge, bridgeRest),
      ...report('  opened in the list, then its parent', listStart, list, listRest),
    ];
  } finally {
    await app?.close();
    await world.stop();
  }
}

const lines = [`main process of ${binary}`];
for (const count of counts) lines.push(...(await measure(count)));
process.stdout.write(`${lines.join('\n')}\n`);
