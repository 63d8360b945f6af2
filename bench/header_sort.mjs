#!/usr/bin/env node
// A click on the list's Size column header in a folder of 1,000,000 entries (by default), in the
// real program: how late the page's own 10 ms timer runs at worst from the click until the list
// is drawn in its new order, and how long that takes. Median of the runs, each run's figures.
//
//   node bench/header_sort.mjs [--runs N] [--size N] [--folders DIR]
//
// With --folders the folder is made in DIR once and kept (the one bench/listing_page.mjs makes).
// The program is $FM_BINARY (default build-bench/src/main/zemrath-tovimark beside this folder).
import { existsSync, mkdirSync, mkdtempSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { dirname, join, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';

import { makeFolder } from './lib/folders.mjs';
import { median } from './lib/numbers.mjs';

const here = dirname(fileURLToPath(import.meta.url));
process.env.FM_BINARY ??= join(resolve(process.env.FM_BUILD_DIR ?? join(here, '../build-bench')), 'src/main/zemrath-tovimark');
const { App, binary, createWorld } = await import('../e2e/lib/app.mjs');
const { folderTab, sessionDocument, waitForElement, writeSession } = await import('../e2e/lib/page.mjs');

function option(name, fallback) {
  const at = process.argv.indexOf(`--${name}`);
  return at > 0 && at + 1 < process.argv.length ? process.argv[at + 1] : fallback;
}

const runs = Number(option('runs', 3));
const size = Number(option('size', 1000000));
const kept = option('folders', null);
// Generous: a listing of 1,000,000 entries takes some tens of seconds on a loaded machine.
const LIMIT_MS = 300000;

// Until two frames after the header shows the sort it was clicked for, the timer notes how late it runs.
const ARM = `
  const [wanted] = arguments;
  const probe = { start: performance.now(), shown: null, timerLate: 0 };
  window.__sortProbe = probe;
  let due = null;
  const tick = () => {
    const now = performance.now();
    if (due !== null) probe.timerLate = Math.max(probe.timerLate, now - due);
    if (probe.shown !== null) return;
    due = now + 10;
    setTimeout(tick, 10);
  };
  tick();
  const observer = new MutationObserver(() => {
    const cell = document.querySelector('.file-list-header-cell[data-column="size"]');
    if (!cell || !cell.querySelector('svg') || cell.querySelector('svg').outerHTML === wanted) return;
    observer.disconnect();
    requestAnimationFrame(() => requestAnimationFrame(() => { probe.shown = performance.now(); }));
  });
  observer.observe(document.body, { childList: true, subtree: true, attributes: true });`;

async function waitForProbe(app) {
  const deadline = Date.now() + LIMIT_MS;
  for (;;) {
    const probe = await app.session.execute('return window.__sortProbe;');
    if (probe.shown !== null) return probe;
    if (Date.now() > deadline) throw new Error(`the sort was not shown: ${JSON.stringify(probe)}`);
    await new Promise((rest) => setTimeout(rest, 100));
  }
}

async function main() {
  const work = kept ?? mkdtempSync(join(tmpdir(), 'header-sort-'));
  mkdirSync(work, { recursive: true });
  const folder = join(work, `a${size}`);
  if (!existsSync(`${folder}.complete`)) {
    rmSync(folder, { recursive: true, force: true });
    makeFolder(folder, size);
    writeFileSync(`${folder}.complete`, '');
  }
  const world = await createWorld();
  let app = null;
  try {
    writeSession(world, sessionDocument({ tabs: [folderTab('tab-1', folder, 'big')], activeTabId: 'tab-1', onboardingDone: true, language: 'en' }));
    app = await App.launch(world);
    await waitForElement(app, '[data-testid="entry"]', LIMIT_MS);
    const late = [];
    const took = [];
    for (let run = 0; run < runs; run += 1) {
      const cell = await waitForElement(app, '.file-list-header-cell[data-column="size"]');
      const arrow = await app.session.execute('const svg = document.querySelector(\'.file-list-header-cell[data-column="size"] svg\'); return svg ? svg.outerHTML : null;');
      await app.session.execute(ARM, [arrow]);
      await app.session.call('POST', `/element/${cell}/click`, {});
      const probe = await waitForProbe(app);
      late.push(probe.timerLate);
      took.push(probe.shown - probe.start);
    }
    const row = (label, values) => `  ${label.padEnd(52)} ${median(values).toFixed(1).padStart(9)} ms   [${values.map((v) => v.toFixed(0)).join(' ')}]`;
    process.stdout.write(`${binary}, ${size} entries, ${runs} clicks on the Size header\n`);
    process.stdout.write(`${row('click -> list drawn in its new order', took)}\n${row('the page timer (10 ms) late by at most', late)}\n`);
  } finally {
    await app?.close();
    await world.stop();
    if (!kept) rmSync(work, { recursive: true, force: true });
  }
}

await main();
