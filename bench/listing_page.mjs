#!/usr/bin/env node
// A folder listing as the user meets it in the real program, side by side with
// `find -maxdepth 1 -printf` on the same folder in the same run, for folders of 10,000, 100,000
// and 1,000,000 entries:
//  - the listing through the page's bridge (the answer as the page receives it);
//  - the address typed and Enter pressed until the folder's first rows are painted (the page
//    has made its records of the answer, sorted and drawn them);
//  - meanwhile, the longest wait of a call answered on the window's loop (one after another,
//    from the page) and how late the page's own 10 ms timer ran at worst.
// Prints a table of medians with each run's figures; ratio = ours / find.
//
//   node bench/listing_page.mjs [--runs N] [--sizes 10000,100000,1000000] [--folders DIR]
//
// With --folders the folders are made in DIR once and kept, so that another build (the one
// before a change) is measured on the same folders.
//
// The program is $FM_BINARY (default build-bench/src/main/zemrath-tovimark beside this folder),
// run under its own Xvfb through WebKitWebDriver as the end-to-end tests run it.
import { existsSync, mkdirSync, mkdtempSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { dirname, join, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';

import { findListingMs, makeFolder } from './lib/folders.mjs';
import { median } from './lib/numbers.mjs';

const here = dirname(fileURLToPath(import.meta.url));
process.env.FM_BINARY ??= join(resolve(process.env.FM_BUILD_DIR ?? join(here, '../build-bench')), 'src/main/zemrath-tovimark');
const { App, binary, createWorld } = await import('../e2e/lib/app.mjs');
const { folderTab, sessionDocument, waitForElement, writeSession } = await import('../e2e/lib/page.mjs');
const { enterAddress } = await import('./lib/address.mjs');

function option(name, fallback) {
  const at = process.argv.indexOf(`--${name}`);
  return at > 0 && at + 1 < process.argv.length ? process.argv[at + 1] : fallback;
}

const runs = Number(option('runs', 3));
const sizes = option('sizes', '10000,100000,1000000').split(',').map(Number);
const kept = option('folders', null);

/** Milliseconds of one `read_directory` through the bridge; only the answer's length comes back. */
function bridgeListing(app, folder) {
  return app.session.executeAsync(
    `const [path, done] = arguments;
     const start = performance.now();
     window.__shell.invoke('read_directory', { path, showHidden: false }).then(
       (answer) => done({ took: performance.now() - start, length: answer.length }),
       (error) => done({ error: String(error) }));`,
    [folder],
  );
}

// From Enter in the address field until two frames after the first row of the folder is in the
// document; meanwhile the page's timer notes how late it runs and a call that the window's loop
// answers (the icon kind of an extension) is sent again as soon as it is answered.
const ARM = `
  const [folder] = arguments;
  const prefix = folder + '/';
  const probe = { start: null, painted: null, timerLate: 0, callWait: 0, calls: 0, done: false };
  window.__listingProbe = probe;
  let due = null;
  const tick = () => {
    const now = performance.now();
    if (due !== null) probe.timerLate = Math.max(probe.timerLate, now - due);
    if (probe.painted !== null) return;
    due = now + 10;
    setTimeout(tick, 10);
  };
  const ask = () => {
    const asked = performance.now();
    window.__shell.invoke('get_file_icon_type', { extension: 'txt' }).then(() => {
      probe.callWait = Math.max(probe.callWait, performance.now() - asked);
      probe.calls += 1;
      if (probe.painted === null) ask(); else probe.done = true;
    });
  };
  const onKey = (event) => {
    if (event.key !== 'Enter' || probe.start !== null) return;
    probe.start = performance.now();
    tick();
    ask();
  };
  window.addEventListener('keydown', onKey, true);
  const observer = new MutationObserver(() => {
    if (probe.start === null || ![...document.querySelectorAll('[data-testid="entry"]')].some((row) => row.getAttribute('data-path').startsWith(prefix))) return;
    observer.disconnect();
    window.removeEventListener('keydown', onKey, true);
    requestAnimationFrame(() => requestAnimationFrame(() => { probe.painted = performance.now(); }));
  });
  observer.observe(document.body, { childList: true, subtree: true });`;

async function navigate(app, folder) {
  await enterAddress(app, folder, ARM, [folder]);
  const deadline = Date.now() + 300000;
  for (;;) {
    const probe = await app.session.execute('return window.__listingProbe;');
    if (probe.done) return { painted: probe.painted - probe.start, timerLate: probe.timerLate, callWait: probe.callWait, calls: probe.calls };
    if (Date.now() > deadline) throw new Error(`no rows of ${folder} painted: ${JSON.stringify(probe)}`);
    await new Promise((rest) => setTimeout(rest, 100));
  }
}

const row = (label, values, unit = 'ms') =>
  `  ${label.padEnd(52)} ${median(values).toFixed(1).padStart(9)} ${unit}   [${values.map((v) => v.toFixed(0)).join(' ')}]`;

async function main() {
  const work = kept ?? mkdtempSync(join(tmpdir(), 'listing-page-'));
  mkdirSync(work, { recursive: true });
  let world = null;
  let app = null;
  try {
    world = await createWorld();
    writeSession(world, sessionDocument({ tabs: [folderTab('tab-1', world.folders.home, 'home')], activeTabId: 'tab-1', onboardingDone: true, language: 'en' }));
    app = await App.launch(world);
    await waitForElement(app, '.breadcrumb');
    process.stdout.write(`${binary}, ${runs} runs each\n`);
    for (const size of sizes) {
      // Two folders, listed in turn, so that no listing is of the folder shown.
      const folders = [join(work, `a${size}`), join(work, `b${size}`)];
      for (const folder of folders) {
        // Beside the folder, not in it: it would be one entry more.
        const made = `${folder}.complete`;
        if (existsSync(made)) continue;
        process.stderr.write(`creating ${folder} of ${size} entries ...\n`);
        rmSync(folder, { recursive: true, force: true });
        makeFolder(folder, size);
        writeFileSync(made, '');
      }
      await bridgeListing(app, folders[1]);
      const find = [];
      const bridge = [];
      const painted = [];
      const timerLate = [];
      const callWait = [];
      for (let run = 0; run <= runs; run += 1) {
        const folder = folders[run % 2];
        find.push(findListingMs(folder));
        const listed = await bridgeListing(app, folder);
        if (listed.error) throw new Error(`read_directory failed: ${listed.error}`);
        bridge.push(listed.took);
        const shown = await navigate(app, folder);
        if (run === 0) continue; // the first navigation meets cold caches of the page
        painted.push(shown.painted);
        timerLate.push(shown.timerLate);
        callWait.push(shown.callWait);
      }
      find.shift();
      bridge.shift();
      const findMedian = median(find);
      process.stdout.write(
        [
          '',
          `${size} entries`,
          row('find -maxdepth 1 -printf', find),
          row('read_directory through the bridge', bridge),
          row('address + Enter -> first rows painted', painted),
          `  ratio bridge / find ${(median(bridge) / findMedian).toFixed(2)}x, painted / find ${(median(painted) / findMedian).toFixed(2)}x   (goal: at most 1.20x)`,
          row('longest wait of a call answered on the loop', callWait),
          row('the page timer (10 ms) late by at most', timerLate),
          '',
        ].join('\n'),
      );
      if (!kept) for (const folder of folders) rmSync(folder, { recursive: true, force: true });
    }
  } finally {
    await app?.close();
    await world?.stop();
    if (!kept) rmSync(work, { recursive: true, force: true });
  }
}

await main();
