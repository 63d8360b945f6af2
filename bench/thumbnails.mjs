#!/usr/bin/env node
// A folder of large photos (60 JPEGs of 6000 by 4000, 24 megapixels) opened in Huge icons: how
// soon the first thumbnails are painted, how long the page takes at most to answer a click while
// they load, the page's longest stall (a 10 ms timer's lateness), and the web process's memory
// (resident set) before, at its peak, once the thumbnails are in and after going back to a
// small folder. Each look at the tiles and each click on a photo is timed from WebDriver's
// request to the page's answer, so they hold the driver's own time: the same click at rest is
// printed for scale. Each run starts with an
// empty thumbnail cache.
//
//   node bench/thumbnails.mjs [--runs N] [--photos N]
//
// The program is $FM_BINARY (default build-bench/src/main/zemrath-tovimark beside this folder),
// run under its own Xvfb through WebKitWebDriver as the end-to-end tests run it. The photos are
// made once with ImageMagick (a fixed seed) and kept in the temporary folder for later runs.
import { execFileSync } from 'node:child_process';
import { copyFileSync, existsSync, mkdirSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { dirname, join, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';

import { median, ms } from './lib/numbers.mjs';

const here = dirname(fileURLToPath(import.meta.url));
const buildDir = resolve(process.env.FM_BUILD_DIR ?? join(here, '../build-bench'));
process.env.FM_BINARY ??= join(buildDir, 'src/main/zemrath-tovimark');

// The harness reads FM_BINARY when it is loaded, so it is imported only now.
const { App, binary, createWorld, executableOf } = await import('../e2e/lib/app.mjs');
const { boxOf, clickAt, clickOn, folderTab, sessionDocument, writeSession } = await import('../e2e/lib/page.mjs');
const { descendantPids } = await import('../e2e/lib/processes.mjs');
const { residentKb } = await import('../e2e/lib/memory.mjs');

function option(name, fallback) {
  const at = process.argv.indexOf(`--${name}`);
  return at > 0 && at + 1 < process.argv.length ? Number(process.argv[at + 1]) : fallback;
}

const runs = option('runs', 1);
const photoCount = option('photos', 60);
const WIDTH = 6000;
const HEIGHT = 4000;
const HUGE = 128;
// Long enough for the slowest load seen (tens of seconds), short of forever.
const LOAD_LIMIT_MS = 120000;
const SETTLE_MS = 3000;

const sleep = (milliseconds) => new Promise((done) => setTimeout(done, milliseconds));
const megabytes = (kilobytes) => `${(kilobytes / 1024).toFixed(0)} MB`;

/** The photo folder: one picture of plasma and noise, copied under `photoCount` names. */
function photoFolder() {
  const folder = join(tmpdir(), `fm-bench-photos-${WIDTH}x${HEIGHT}`);
  const names = Array.from({ length: photoCount }, (_, i) => `IMG_${String(i + 1).padStart(4, '0')}.jpg`);
  if (existsSync(folder) && names.every((name) => existsSync(join(folder, name)))) return folder;
  mkdirSync(folder, { recursive: true });
  const first = join(folder, names[0]);
  console.error(`making ${photoCount} photos of ${WIDTH}x${HEIGHT} in ${folder}…`);
  execFileSync('convert', ['-seed', '24', '-size', `${WIDTH / 4}x${HEIGHT / 4}`, 'plasma:fractal', '-resize', `${WIDTH}x${HEIGHT}!`,
    '-attenuate', '0.3', '+noise', 'Gaussian', '-quality', '90', first]);
  for (const name of names.slice(1)) copyFileSync(first, join(folder, name));
  return folder;
}

/** Kilobytes the web process of the program holds in memory now. */
function webProcessKb(app) {
  return residentKb(descendantPids(app.programPid()).find((each) => executableOf(each) === 'WebKitWebProcess'));
}

/** Starts watching, in the page, the first thumbnail painted and the longest stall of its thread. */
function watchPage(app) {
  return app.session.execute(`
    const watch = { start: performance.now(), firstThumbnail: null, longestStall: 0 };
    window.__thumbnailBench = watch;
    document.addEventListener('load', (event) => {
      if (watch.firstThumbnail === null && event.target.matches && event.target.matches('.file-icon.thumb img')) {
        requestAnimationFrame(() => { watch.firstThumbnail = performance.now() - watch.start; });
      }
    }, true);
    let last = performance.now();
    watch.timer = setInterval(() => {
      const now = performance.now();
      watch.longestStall = Math.max(watch.longestStall, now - last - 10);
      last = now;
    }, 10);`);
}

/** Where the first photo's tile is (null before the list shows it), and whether every thumbnail box in sight holds its drawn picture. */
function lookAtTiles(app) {
  return app.session.execute(`
    const first = document.querySelector('[data-testid="entry"]');
    if (!first) return { tile: null, done: false };
    const at = first.getBoundingClientRect();
    const area = document.querySelector('[data-testid="entry-list"]').getBoundingClientRect();
    const boxes = [...document.querySelectorAll('.file-icon.thumb')].filter((box) => {
      const each = box.getBoundingClientRect();
      return each.bottom > area.top && each.top < area.bottom;
    });
    const done = boxes.length > 0 && boxes.every((box) => {
      const image = box.querySelector('img');
      return image && image.complete && image.naturalWidth > 0;
    });
    return { tile: { x: at.left + at.width / 2, y: at.top + at.height / 2 }, done };`);
}

async function oneRun(folder) {
  const world = await createWorld();
  const start = join(world.folders.home, 'Start');
  mkdirSync(start);
  const tabs = [
    folderTab('tab-1', start, 'Start'),
    { ...folderTab('tab-2', folder, 'Photos'), viewMode: 'tiles', iconSize: HUGE },
  ];
  writeSession(world, sessionDocument({ tabs, activeTabId: 'tab-1', onboardingDone: true, showThumbnails: true }));
  const app = await App.launch(world);
  try {
    await sleep(SETTLE_MS);
    const before = webProcessKb(app);
    let peak = before;
    const sampler = setInterval(() => {
      try {
        peak = Math.max(peak, webProcessKb(app));
      } catch {
        // between reads of a process that is going
      }
    }, 100);

    // The same click on the small folder's empty list first: what answering takes at rest.
    const list = await boxOf(app, '[data-testid="entry-list"]');
    const idleClicks = [];
    for (let i = 0; i < 8; i += 1) {
      const clicked = Date.now();
      await clickAt(app, { x: list.left + 80, y: list.top + 80 });
      await app.session.execute('return 1;');
      idleClicks.push(Date.now() - clicked);
    }

    await watchPage(app);
    await clickOn(app, '[data-testid="title-bar"] .tab[data-tab-id="tab-2"]');
    const opened = Date.now();
    const answers = [];
    let allInSight = null;
    while (Date.now() - opened < LOAD_LIMIT_MS) {
      // Each look at the tiles is an answer of the page, and so is a click on the first photo
      // once it is there: a frozen page holds both up.
      const asked = Date.now();
      const { tile, done } = await lookAtTiles(app);
      answers.push(Date.now() - asked);
      if (done) {
        allInSight = Date.now() - opened;
        break;
      }
      if (tile) {
        const clicked = Date.now();
        await clickAt(app, tile);
        await app.session.execute('return 1;');
        answers.push(Date.now() - clicked);
      }
      await sleep(100);
    }
    await sleep(SETTLE_MS);
    const loaded = webProcessKb(app);
    const page = await app.session.execute('clearInterval(window.__thumbnailBench.timer); return window.__thumbnailBench;');
    await clickOn(app, '[data-testid="title-bar"] .tab[data-tab-id="tab-1"]');
    await sleep(SETTLE_MS);
    const left = webProcessKb(app);
    clearInterval(sampler);
    return {
      firstThumbnail: page.firstThumbnail,
      allInSight,
      longestClick: Math.max(...answers),
      idleClick: median(idleClicks),
      clicks: answers.length,
      longestStall: page.longestStall,
      before,
      peak,
      loaded,
      left,
    };
  } finally {
    await app.close();
    await world.stop();
  }
}

const folder = photoFolder();
const results = [];
for (let run = 0; run < runs; run += 1) results.push(await oneRun(folder));
const mid = (key) => median(results.map((result) => result[key] ?? Number.NaN));

console.log(`${binary}: ${photoCount} JPEGs of ${WIDTH}x${HEIGHT} in Huge icons (${HUGE} px), median of ${runs} run(s)`);
console.log(`  first thumbnail painted        ${ms(mid('firstThumbnail'))}   (goal: within 1000 ms)`);
console.log(`  every thumbnail in sight       ${ms(mid('allInSight'))}`);
console.log(`  longest answer of the page     ${ms(mid('longestClick'))}   over ${mid('clicks')} clicks and looks (goal: within 100 ms)`);
console.log(`  a click at rest, for scale      ${ms(mid('idleClick'))}   (median, small folder)`);
console.log(`  longest stall of the page      ${ms(mid('longestStall'))}`);
console.log(`  web process, before            ${megabytes(mid('before'))}`);
console.log(`  web process, peak              ${megabytes(mid('peak'))}   (+${megabytes(mid('peak') - mid('before'))}; goal: within 300 MB)`);
console.log(`  web process, thumbnails in     ${megabytes(mid('loaded'))}`);
console.log(`  web process, folder left       ${megabytes(mid('left'))}`);
