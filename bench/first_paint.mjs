#!/usr/bin/env node
// How soon the real program shows a folder of 100,000 entries, against what `read_directory`
// alone costs through the bridge and what `find -maxdepth 1 -printf` takes on the same folder in
// the same run; a second listing of a folder against the first; then frame times while the list
// scrolls and the time a selection change takes to reach the screen. Prints a table with ratios.
//
//   node bench/first_paint.mjs [--entries N] [--runs N] [--listing-only]
//
// The program is $FM_BINARY (default build-bench/src/main/zemrath-tovimark beside this folder),
// run under its own Xvfb through WebKitWebDriver as the end-to-end tests run it.
import { spawnSync } from 'node:child_process';
import { existsSync, mkdtempSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { dirname, join, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';

import { findListingMs, makeFolder } from './lib/folders.mjs';
import { median, ms, percentile } from './lib/numbers.mjs';

const here = dirname(fileURLToPath(import.meta.url));
const buildDir = resolve(process.env.FM_BUILD_DIR ?? join(here, '../build-bench'));
process.env.FM_BINARY ??= join(buildDir, 'src/main/zemrath-tovimark');

// The harness reads FM_BINARY when it is loaded, so it is imported only now.
const { App, binary, createWorld } = await import('../e2e/lib/app.mjs');
const { folderTab, sessionDocument, waitForElement, writeSession } = await import('../e2e/lib/page.mjs');
const { Pointer } = await import('../e2e/lib/pointer.mjs');
const { enterAddress } = await import('./lib/address.mjs');

const ELEMENT_KEY = 'element-6066-11e4-a52e-4f735466cecf';
const ENTRY = '[data-testid="entry"]';

function option(name, fallback) {
  const at = process.argv.indexOf(`--${name}`);
  return at > 0 && at + 1 < process.argv.length ? Number(process.argv[at + 1]) : fallback;
}

const entryCount = option('entries', 100000);
const runs = option('runs', 5);
// Only the listing and the first paint: the scrolling and selection parts are left out.
const listingOnly = process.argv.includes('--listing-only');

// ---------------------------------------------------------------------------------------------
// The C++ side alone, when the listing benchmark is built: best of five, built and serialized.
function commandSeconds(folder) {
  const tool = join(buildDir, 'bench/listing_bench');
  if (!existsSync(tool)) return null;
  const run = spawnSync(tool, ['list', folder], { encoding: 'utf8' });
  return run.status === 0 ? Number(run.stdout.trim()) : null;
}

// ---------------------------------------------------------------------------------------------
// In the page. Every script answers only numbers: a listing never travels back to the driver.

/**
 * Milliseconds of each of `times` calls of `read_directory` through the page's bridge, a second
 * apart as navigations are, so that no call pays for collecting the garbage of the one before.
 */
async function bridgeListing(app, folder, times) {
  return app.session.executeAsync(
    `const [path, times, done] = arguments;
     (async () => {
       const took = [];
       let count = 0;
       for (let i = 0; i < times; i += 1) {
         await new Promise((rest) => setTimeout(rest, 1000));
         const start = performance.now();
         // Only the count is kept, so that no listing stays alive while the next one arrives.
         count = (await window.__shell.invoke('read_directory', { path, showHidden: false })).length - 1; // less the header
         took.push(performance.now() - start);
       }
       return { took, count };
     })().then(done, (error) => done({ error: String(error) }));`,
    [folder, times],
  );
}

// Arms the page: the clock starts when Enter goes down in the address field and stops two frames
// after the first row of `folder` is in the document (the first frame drew it, the second came after).
// The bridge makes its promises with the page's Promise at call time, so a subclass notes when the
// listing's answer is handed over: what comes after is the page's own work.
const ARM_FIRST_PAINT = `
  const [folder, entryCount] = arguments;
  const prefix = folder + '/';
  window.__firstPaint = { start: null, answered: null, rows: null, painted: null };
  const probe = window.__firstPaint;
  const PagePromise = window.Promise;
  window.Promise = class extends PagePromise {
    constructor(executor) {
      super((resolve, reject) => executor((value) => {
        // The listing's answer: its header, then a row per entry.
        if (Array.isArray(value) && value.length === entryCount + 1 && probe.answered === null) probe.answered = performance.now();
        resolve(value);
      }, reject));
    }
  };
  const onKey = (event) => {
    if (event.key === 'Enter' && probe.start === null) probe.start = performance.now();
  };
  window.addEventListener('keydown', onKey, true);
  const seen = () => {
    for (const row of document.querySelectorAll('${ENTRY}')) {
      if (row.getAttribute('data-path').startsWith(prefix)) return true;
    }
    return false;
  };
  const observer = new MutationObserver(() => {
    if (probe.start === null || probe.rows !== null || !seen()) return;
    probe.rows = performance.now();
    window.Promise = PagePromise;
    observer.disconnect();
    window.removeEventListener('keydown', onKey, true);
    requestAnimationFrame(() => requestAnimationFrame(() => { probe.painted = performance.now(); }));
  });
  observer.observe(document.body, { childList: true, subtree: true });`;

/** Types `folder` into the address field and presses Enter; answers the page's own timings. */
async function navigateByAddress(app, folder) {
  await enterAddress(app, folder, ARM_FIRST_PAINT, [folder, entryCount]);
  const deadline = Date.now() + 120000;
  for (;;) {
    const probe = await app.session.execute('return window.__firstPaint;');
    if (probe.painted !== null) {
      if (probe.answered === null) throw new Error('the listing answer was not seen');
      return {
        rows: probe.rows - probe.start,
        painted: probe.painted - probe.start,
        answered: probe.answered - probe.start,
        page: probe.painted - probe.answered,
      };
    }
    if (Date.now() > deadline) throw new Error(`no rows of ${folder} painted: ${JSON.stringify(probe)}`);
    await new Promise((done) => setTimeout(done, 50));
  }
}

/**
 * Scrolls the list from the top to the bottom in `frames` equal jumps, one per frame, and answers
 * the time between frames (requestAnimationFrame deltas).
 */
function jumpScroll(app, frames) {
  return app.session.executeAsync(
    `const [frames, done] = arguments;
     const area = document.querySelector('.file-area');
     area.scrollTop = 0;
     const step = (area.scrollHeight - area.clientHeight) / frames;
     const deltas = [];
     let last = null;
     let at = 0;
     const tick = (now) => {
       if (last !== null) deltas.push(now - last);
       last = now;
       if (at >= frames) {
         done({ deltas, height: area.scrollHeight, rows: area.querySelectorAll('${ENTRY}').length });
         return;
       }
       at += 1;
       area.scrollTop = Math.round(step * at);
       requestAnimationFrame(tick);
     };
     requestAnimationFrame(tick);`,
    [frames],
  );
}

/** Starts recording frame deltas in the page; `stopFrames` answers them. */
const START_FRAMES = `
  window.__frames = { deltas: [], last: null, on: true };
  const record = (now) => {
    const frames = window.__frames;
    if (!frames.on) return;
    if (frames.last !== null) frames.deltas.push(now - frames.last);
    frames.last = now;
    requestAnimationFrame(record);
  };
  requestAnimationFrame(record);`;
const STOP_FRAMES = 'window.__frames.on = false; return window.__frames.deltas;';

/** Real wheel turns over the list (X button 5), recorded as frame deltas. */
async function wheelScroll(app, world, turns) {
  const area = await app.session.find('.file-area');
  const box = await app.session.rect(area);
  const window = await app.session.call('GET', '/window/rect');
  const pointer = new Pointer(world.env);
  await pointer.run('mousemove', Math.round(window.x + box.x + box.width / 2), Math.round(window.y + box.y + box.height / 2));
  await app.session.execute('document.querySelector(".file-area").scrollTop = 0;');
  await app.session.execute(START_FRAMES);
  const start = Date.now();
  await pointer.run('click', '--repeat', turns, '--delay', 8, 5);
  const seconds = (Date.now() - start) / 1000;
  const deltas = await app.session.execute(STOP_FRAMES);
  const scrolled = await app.session.execute('return document.querySelector(".file-area").scrollTop;');
  return { deltas, seconds, scrolled };
}

// A selection change: the clock starts at the input event (capture phase, before the page sees it)
// and stops two frames later, once the change is drawn.
const ARM_INPUT = `
  const [type] = arguments;
  window.__input = { start: null, painted: null };
  const probe = window.__input;
  const onInput = (event) => {
    if (probe.start !== null) return;
    if (type === 'keydown' && event.key.toLowerCase() !== 'a') return;
    probe.start = performance.now();
    window.removeEventListener(type, onInput, true);
    requestAnimationFrame(() => requestAnimationFrame(() => { probe.painted = performance.now(); }));
  };
  window.addEventListener(type, onInput, true);`;

async function timedInput(app, type, act) {
  await app.session.execute(ARM_INPUT, [type]);
  await act();
  const deadline = Date.now() + 30000;
  for (;;) {
    const probe = await app.session.execute('return window.__input;');
    if (probe.painted !== null) return { took: probe.painted - probe.start };
    if (Date.now() > deadline) throw new Error(`the ${type} was not seen by the page`);
    await new Promise((done) => setTimeout(done, 20));
  }
}

/** Clicks the row at `index` of the shown list (scrolled to the middle first), with `keys` held. */
function clickRow(app, index, keys = []) {
  return async () => {
    const row = await app.session.executeAsync(
      `const [index, done] = arguments;
       const area = document.querySelector('.file-area');
       area.scrollTop = Math.max(0, 2 + 28 + index * 28 - area.clientHeight / 2);
       // The list redraws in a task of its own after the scroll: wait for it, frame by frame.
       const deadline = performance.now() + 5000;
       const look = () => {
         const rows = [...area.querySelectorAll('${ENTRY}')];
         const middle = area.getBoundingClientRect().top + area.clientHeight / 2;
         const row = rows.find((r) => { const b = r.getBoundingClientRect(); return b.top <= middle && b.bottom > middle; });
         if (row || performance.now() > deadline) done(row ?? null);
         else requestAnimationFrame(look);
       };
       requestAnimationFrame(look);`,
      [index],
    );
    if (!row) throw new Error(`no row drawn at ${index}`);
    const down = keys.map((value) => ({ type: 'keyDown', value }));
    const up = keys.map((value) => ({ type: 'keyUp', value }));
    await app.session.call('POST', '/actions', {
      actions: [
        { type: 'key', id: 'keyboard', actions: [...down, { type: 'pause', duration: 0 }, { type: 'pause', duration: 0 }, { type: 'pause', duration: 0 }, ...up] },
        {
          type: 'pointer',
          id: 'mouse',
          parameters: { pointerType: 'mouse' },
          actions: [
            ...keys.map(() => ({ type: 'pause', duration: 0 })),
            { type: 'pointerMove', origin: { [ELEMENT_KEY]: row[ELEMENT_KEY] }, x: 0, y: 0 },
            { type: 'pointerDown', button: 0 },
            { type: 'pointerUp', button: 0 },
          ],
        },
      ],
    });
    await app.session.call('DELETE', '/actions');
  };
}

/** Presses `keys` one after another (each held until the end) on the focused element. */
async function pressKeys(app, keys) {
  const down = keys.map((value) => ({ type: 'keyDown', value }));
  const up = keys.map((value) => ({ type: 'keyUp', value })).reverse();
  await app.session.call('POST', '/actions', { actions: [{ type: 'key', id: 'keyboard', actions: [...down, ...up] }] });
  await app.session.call('DELETE', '/actions');
}

// ---------------------------------------------------------------------------------------------

function frameRow(label, deltas) {
  const over = deltas.filter((delta) => delta > 50).length;
  return `${label.padEnd(44)} ${String(deltas.length).padStart(6)} frames  median ${ms(median(deltas)).padStart(9)}  p95 ${ms(percentile(deltas, 0.95)).padStart(9)}  worst ${ms(Math.max(...deltas)).padStart(9)}  over 50 ms ${over}`;
}

async function main() {
  if (!existsSync(binary)) throw new Error(`build ${binary} first (ninja -C ${buildDir})`);
  const work = mkdtempSync(join(tmpdir(), 'first-paint-'));
  let world = null;
  let app = null;
  try {
    const folders = [join(work, 'alpha'), join(work, 'beta')];
    process.stderr.write(`creating 2 folders of ${entryCount} entries in ${work} ...\n`);
    for (const folder of folders) makeFolder(folder, entryCount);
    const cppSeconds = commandSeconds(folders[0]);

    world = await createWorld();
    writeSession(
      world,
      sessionDocument({
        tabs: [folderTab('tab-1', world.folders.home, 'home')],
        activeTabId: 'tab-1',
        onboardingDone: true,
        language: 'en',
      }),
    );
    app = await App.launch(world);
    await waitForElement(app, '.breadcrumb');

    // (a) the listing through the bridge, after one call to warm the caches: each round lists one
    // folder after the other one was listed (the first), then the same folder again (the second,
    // as the page re-reads after a change), and times find on it.
    await bridgeListing(app, folders[1], 1);
    const listing = [];
    const again = [];
    const find = [];
    for (let run = 0; run < 2 * runs; run += 1) {
      const folder = folders[run % 2];
      const answer = await bridgeListing(app, folder, 2);
      if (answer.error) throw new Error(`read_directory failed: ${answer.error}`);
      if (answer.count !== entryCount) throw new Error(`read_directory listed ${answer.count} entries, not ${entryCount}`);
      listing.push(answer.took[0]);
      again.push(answer.took[1]);
      find.push(findListingMs(folder));
    }
    const listingMedian = median(listing);
    const findMedian = median(find);

    // (b) navigation to first painted rows, alternating folders; the first, cold run is left out.
    const paints = [];
    const rowsIn = [];
    const pageShare = [];
    const paired = [];
    for (let run = 0; run <= runs; run += 1) {
      const timing = await navigateByAddress(app, folders[run % 2]);
      if (run > 0) {
        paints.push(timing.painted);
        rowsIn.push(timing.rows);
        pageShare.push(timing.page);
        paired.push(timing.painted / timing.answered);
      }
    }
    const paintMedian = median(paints);

    const listingLines = [
      `folder of ${entryCount} entries, ${runs} runs each, ${binary}`,
      '',
      `read_directory, C++ (built + JSON, best of 5)  ${cppSeconds === null ? 'not built' : ms(cppSeconds * 1000)}`,
      `find -maxdepth 1 -printf (median)             ${ms(findMedian)}   [${find.map((v) => v.toFixed(0)).join(' ')}]`,
      `read_directory through the bridge (median)     ${ms(listingMedian)}   [${listing.map((v) => v.toFixed(0)).join(' ')}]`,
      `  the same folder listed again (median)        ${ms(median(again))}   [${again.map((v) => v.toFixed(0)).join(' ')}]`,
      `ratio read_directory / find                    ${(listingMedian / findMedian).toFixed(2)}x   (goal: at most 1.00x)`,
      `ratio second listing / first                   ${(median(again) / listingMedian).toFixed(2)}x   (goal: at most 1.00x)`,
      `navigation -> first rows in the document       ${ms(median(rowsIn))}   [${rowsIn.map((v) => v.toFixed(0)).join(' ')}]`,
      `navigation -> first rows painted (median)      ${ms(paintMedian)}   [${paints.map((v) => v.toFixed(0)).join(' ')}]`,
      `  of which the page, answer -> painted         ${ms(median(pageShare))}   [${pageShare.map((v) => v.toFixed(0)).join(' ')}]`,
      `ratio first paint / read_directory             ${(paintMedian / listingMedian).toFixed(2)}x`,
      `ratio first paint / find                       ${(paintMedian / findMedian).toFixed(2)}x   (goal: at most 1.20x)`,
      `  the same within each navigation (median)     ${median(paired).toFixed(2)}x   [${paired.map((v) => v.toFixed(2)).join(' ')}]  (painted / until the answer)`,
    ];
    process.stdout.write(`${listingLines.join('\n')}\n`);
    if (listingOnly) return;

    // (c) frames of the idle page as the floor; then jumps of equal size over the whole list, then
    // real wheel turns.
    await app.session.execute(START_FRAMES);
    await new Promise((done) => setTimeout(done, 2000));
    const idle = await app.session.execute(STOP_FRAMES);
    const jumps = await jumpScroll(app, 600);
    const wheel = await wheelScroll(app, world, 300);

    // (d) selection, `runs` times over: a click, a Shift+click 5,000 rows further, Ctrl+A.
    const statusSelected = () =>
      app.session.execute('return document.querySelector(\'[data-testid="status-selected"]\').textContent.trim();');
    const selection = { click: [], range: [], all: [] };
    let rangeCount = '';
    let allCount = '';
    for (let run = 0; run < runs; run += 1) {
      selection.click.push((await timedInput(app, 'click', clickRow(app, 100 + run))).took);
      selection.range.push((await timedInput(app, 'click', clickRow(app, 5100 + run, ['\uE008']))).took);
      rangeCount = await statusSelected();
      selection.all.push((await timedInput(app, 'keydown', () => pressKeys(app, ['\uE009', 'a']))).took);
      allCount = await statusSelected();
    }

    const lines = [
      '',
      frameRow('idle, the list shown, for 2 s (the floor)', idle),
      frameRow(`scroll, ${600} jumps top to bottom (${(jumps.height / 1e6).toFixed(2)} Mpx)`, jumps.deltas),
      frameRow(`scroll, ${300} wheel turns in ${wheel.seconds.toFixed(1)} s (${Math.round(wheel.scrolled)} px)`, wheel.deltas),
      `rows in the document while scrolling           ${jumps.rows}`,
      '',
      `click on a row -> painted (median)             ${ms(median(selection.click))}   [${selection.click.map((v) => v.toFixed(0)).join(' ')}]`,
      `Shift+click 5,000 rows on -> painted (median)  ${ms(median(selection.range))}   [${selection.range.map((v) => v.toFixed(0)).join(' ')}]  (${rangeCount})`,
      `Ctrl+A -> painted (median)                     ${ms(median(selection.all))}   [${selection.all.map((v) => v.toFixed(0)).join(' ')}]  (${allCount})`,
    ];
    process.stdout.write(`${lines.join('\n')}\n`);
  } finally {
    await app?.close();
    await world?.stop();
    rmSync(work, { recursive: true, force: true });
  }
}

await main();
