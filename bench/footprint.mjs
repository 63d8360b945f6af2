#!/usr/bin/env node
// The program's footprint against a bare WebKitGTK window of the same size (bench/bare_webview)
// on the same display in the same run: the time from start to the first rows of Downloads
// painted against the bare window's first paint, and the memory (proportional set size, PSS) of
// all the processes of each, the program with ten tabs open (each shown once) on a folder of
// 2,000 entries. Prints both sides and the ratios. With --before, another build of the program
// (the one before a change) is started in each round too, between the bare window and this one.
//
//   node bench/footprint.mjs [--runs N] [--entries N] [--before BINARY]
//
// The program is $FM_BINARY (default build-bench/src/main/zemrath-tovimark beside this folder),
// the bare window $FM_BUILD_DIR/bench/bare_webview; both are started through WebKitWebDriver as
// the end-to-end tests start the program, the clock running from the request that starts them.
import { existsSync, readFileSync } from 'node:fs';
import { basename, dirname, join, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';

import { makeFolder } from './lib/folders.mjs';
import { median } from './lib/numbers.mjs';

const here = dirname(fileURLToPath(import.meta.url));
const buildDir = resolve(process.env.FM_BUILD_DIR ?? join(here, '../build-bench'));
process.env.FM_BINARY ??= join(buildDir, 'src/main/zemrath-tovimark');
const { binary, createWorld, executableOf } = await import('../e2e/lib/app.mjs');
const { folderTab, sessionDocument, writeSession } = await import('../e2e/lib/page.mjs');
const { descendantPids, freePort, startProcess, stopProcess, waitFor } = await import('../e2e/lib/processes.mjs');
const { Session } = await import('../e2e/lib/webdriver.mjs');

function option(name, fallback) {
  const at = process.argv.indexOf(`--${name}`);
  return at > 0 && at + 1 < process.argv.length ? Number(process.argv[at + 1]) : fallback;
}

const runs = option('runs', 3);
const beforeAt = process.argv.indexOf('--before');
const before = beforeAt > 0 && beforeAt + 1 < process.argv.length ? resolve(process.argv[beforeAt + 1]) : null;
const entryCount = option('entries', 2000);
const TABS = 10;
const SETTLE_MS = 3000;
const bare = join(buildDir, 'bench/bare_webview');

const sleep = (milliseconds) => new Promise((done) => setTimeout(done, milliseconds));

/** Kilobytes of proportional set size of `pid` and every process below it, in all and by program. */
function pssOfTree(pid) {
  let total = 0;
  const byProgram = {};
  for (const each of [pid, ...descendantPids(pid)]) {
    try {
      const match = /^Pss:\s+(\d+) kB/m.exec(readFileSync(`/proc/${each}/smaps_rollup`, 'utf8'));
      if (!match) continue;
      total += Number(match[1]);
      const name = each === pid ? 'the window process' : executableOf(each);
      byProgram[name] = (byProgram[name] ?? 0) + Number(match[1]);
    } catch {
      // gone meanwhile
    }
  }
  return { total, byProgram };
}

/**
 * Starts `program` with `args` through WebKitWebDriver, as the end-to-end tests start the program,
 * and waits until `paintedScript` answers when (ms since the epoch) the page's first frame worth
 * counting was drawn. Answers the session, the milliseconds from the start to that frame, the
 * program's process id and `stop`.
 */
async function launch(world, program, args, paintedScript) {
  const port = await freePort();
  const driver = startProcess('WebKitWebDriver', [`--port=${port}`, '--host=127.0.0.1'], { env: world.env });
  const base = `http://127.0.0.1:${port}`;
  const stop = () => stopProcess(driver);
  try {
    await waitFor('WebKitWebDriver', async () => (await fetch(`${base}/status`)).ok);
    const started = Date.now();
    const session = await Session.start(base, program, args);
    const painted = await waitFor(`the first paint of ${program}`, () => session.execute(paintedScript), 60000, 20);
    const name = basename(program);
    const pid = descendantPids(driver.pid).find((each) => executableOf(each) === name);
    return { session, start: painted - started, pid, stop: async () => { await session.end(); await stop(); } };
  } catch (error) {
    await stop();
    throw error;
  }
}

/** One start of the bare window: milliseconds to its first paint, and its memory once settled. */
async function bareRun(world) {
  const run = await launch(world, bare, ['1280', '800', '--automation'], 'return window.__painted ?? null;');
  try {
    await sleep(SETTLE_MS);
    return { start: run.start, pss: pssOfTree(run.pid) };
  } finally {
    await run.stop();
  }
}

/**
 * One start of the program on ten tabs of `folder`: milliseconds to the first rows painted, and
 * its memory once every tab was shown and it settled.
 */
async function programRun(world, folder, program = binary) {
  const tabs = Array.from({ length: TABS }, (_, i) => folderTab(`tab-${i + 1}`, folder, 'Downloads'));
  writeSession(world, sessionDocument({ tabs, activeTabId: 'tab-1', tabCounter: TABS, onboardingDone: true, language: 'en' }));
  const run = await launch(
    world,
    program,
    ['--automation'],
    `const [mark] = performance.getEntriesByName('first-rows-painted');
     return mark ? performance.timeOrigin + mark.startTime : null;`,
  );
  try {
    for (let i = TABS; i >= 1; i -= 1) {
      await run.session.execute(`document.querySelector('[data-tab-id="tab-${i}"]').click();`);
      await sleep(300);
    }
    await sleep(SETTLE_MS);
    return { start: run.start, pss: pssOfTree(run.pid) };
  } finally {
    await run.stop();
  }
}

async function main() {
  if (!existsSync(binary)) throw new Error(`build ${binary} first`);
  if (before && !existsSync(before)) throw new Error(`no program ${before} to compare with`);
  if (!existsSync(bare)) throw new Error(`build ${bare} first (ninja -C ${buildDir} bare_webview)`);
  const world = await createWorld();
  try {
    const downloads = join(world.folders.home, 'Downloads');
    makeFolder(downloads, entryCount);
    const ours = [];
    const theirs = [];
    const earlier = [];
    for (let run = 0; run < runs; run += 1) {
      theirs.push(await bareRun(world));
      if (before) earlier.push(await programRun(world, downloads, before));
      ours.push(await programRun(world, downloads));
    }
    const row = (label, values, unit) => `${label.padEnd(46)} ${median(values).toFixed(1).padStart(9)} ${unit}   [${values.map((v) => v.toFixed(0)).join(' ')}]`;
    const mb = (runsOf) => runsOf.map((run) => run.pss.total / 1024);
    // Each process's median over the runs of one side.
    const parts = (runsOf) => {
      const names = [...new Set(runsOf.flatMap((run) => Object.keys(run.pss.byProgram)))];
      return names.map((name) => `${name} ${(median(runsOf.map((run) => run.pss.byProgram[name] ?? 0)) / 1024).toFixed(1)}`).join(', ');
    };
    const startOurs = median(ours.map((run) => run.start));
    const startTheirs = median(theirs.map((run) => run.start));
    const startBefore = before ? median(earlier.map((run) => run.start)) : 0;
    const lines = [
      `${runs} starts each, ${binary}${before ? ` (before: ${before})` : ''}; Downloads holds ${entryCount} entries`,
      '',
      row('bare WebKitGTK window: start -> first paint', theirs.map((run) => run.start), 'ms'),
      ...(before
        ? [
            row('before: start -> first rows of Downloads painted', earlier.map((run) => run.start), 'ms'),
            `ratio before / bare window                     ${(startBefore / startTheirs).toFixed(2)}x`,
          ]
        : []),
      row('program: start -> first rows of Downloads painted', ours.map((run) => run.start), 'ms'),
      `ratio start-up / bare window                   ${(startOurs / startTheirs).toFixed(2)}x   (goal: at most 1.50x)`,
      '',
      row('bare WebKitGTK window: PSS of its processes', mb(theirs), 'MB'),
      ...(before ? [row(`before, ${TABS} tabs open: PSS of its processes`, mb(earlier), 'MB')] : []),
      row(`program, ${TABS} tabs open: PSS of its processes`, mb(ours), 'MB'),
      `ratio memory / bare window                     ${(median(mb(ours)) / median(mb(theirs))).toFixed(2)}x   (goal: at most 1.30x)`,
      `  bare window, median MB by process:  ${parts(theirs)}`,
      ...(before ? [`  before, median MB by process:       ${parts(earlier)}`] : []),
      `  program, median MB by process:      ${parts(ours)}`,
    ];
    process.stdout.write(`${lines.join('\n')}\n`);
  } finally {
    await world.stop();
  }
}

await main();
