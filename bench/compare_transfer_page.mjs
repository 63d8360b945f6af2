#!/usr/bin/env node
// Copies and moves through the real program as the user waits for them: each is a
// `transfer_items` call sent by the page, timed in the page from the call to its answer. Each is
// held against the standard tool on the same data, both pinned to the same cores, taken in
// turn round after round; prints the median seconds of each and the median ratio (ours / tool,
// below 1.0 is faster) with its range.
//
//   node bench/compare_transfer_page.mjs [--rounds N] [--cores LIST] [--rows a,b,...] [--million]
//
// Rows: folder (20,000 × 4 KiB in 100 folders, against cp -r), selection (20,000 × 4 KiB in one
// folder, every file a source of its own, against cp -t), big (one 2 GiB file, against cp),
// move (a folder of 20,000 files within one disk, against mv); --million adds move-million (a
// folder of 1,000,000 files). The program is $FM_BINARY (default build/src/main/zemrath-tovimark
// beside this folder); the data lies in $TMPDIR.
import { spawnSync } from 'node:child_process';
import { closeSync, mkdirSync, mkdtempSync, openSync, readdirSync, rmSync, writeSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { dirname, join, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';

import { median } from './lib/numbers.mjs';

const here = dirname(fileURLToPath(import.meta.url));
process.env.FM_BINARY ??= join(resolve(here, '..'), 'build/src/main/zemrath-tovimark');
const { App, binary, createWorld } = await import('../e2e/lib/app.mjs');

function option(name, fallback) {
  const at = process.argv.indexOf(`--${name}`);
  return at > 0 && at + 1 < process.argv.length ? process.argv[at + 1] : fallback;
}

const rounds = Number(option('rounds', '5'));
const cores = option('cores', '2,3');
const wanted = option('rows', 'folder,selection,big,move').split(',');
if (process.argv.includes('--million')) wanted.push('move-million');

function run(command, args) {
  const done = spawnSync(command, args, { stdio: ['ignore', 'ignore', 'inherit'] });
  if (done.status !== 0) throw new Error(`${command} ${args.slice(0, 3).join(' ')}… failed`);
}

// `count` files of `size` random-looking bytes, `perFolder` to a folder (none: all in `root`).
function makeFiles(root, count, size, perFolder) {
  const bytes = Buffer.alloc(size);
  let seed = 7;
  for (let i = 0; i < size; i += 1) {
    seed = (seed * 1103515245 + 12345) & 0x7fffffff;
    bytes[i] = seed & 0xff;
  }
  for (let i = 0; i < count; i += 1) {
    const folder = perFolder ? join(root, `d${String(Math.floor(i / perFolder)).padStart(4, '0')}`) : root;
    if (!perFolder || i % perFolder === 0) mkdirSync(folder, { recursive: true });
    const fd = openSync(join(folder, `f${String(i).padStart(7, '0')}.dat`), 'w');
    if (size > 0) writeSync(fd, bytes);
    closeSync(fd);
  }
}

function makeBigFile(path, bytes) {
  const fd = openSync(path, 'w');
  const chunk = Buffer.alloc(64 * 1024 * 1024);
  for (let i = 0; i < chunk.length; i += 1) chunk[i] = (i * 2654435761) >>> 24;
  for (let written = 0; written < bytes; written += chunk.length) writeSync(fd, chunk, 0, Math.min(chunk.length, bytes - written));
  closeSync(fd);
}

// Seconds the whole tool run takes, pinned to the cores.
function timeTool(args) {
  run('sync', []);
  const start = process.hrtime.bigint();
  run('taskset', ['-c', cores, ...args]);
  return Number(process.hrtime.bigint() - start) / 1e9;
}

// Seconds from the page's call to its answer.
async function timeOurs(app, args) {
  run('sync', []);
  const answer = await app.session.executeAsync(
    `const [args, done] = arguments;
     const start = performance.now();
     window.__shell.invoke('transfer_items', args).then(
       (value) => done({ ok: true, seconds: (performance.now() - start) / 1000 }),
       (error) => done({ ok: false, error: String(error) }));`,
    [args],
  );
  if (!answer.ok) throw new Error(`transfer_items: ${answer.error}`);
  return answer.seconds;
}

// The program and every process it started run on the cores, as the tool does.
function pinProgram(app) {
  const pid = app.programPid();
  const children = spawnSync('pgrep', ['-P', String(pid)], { encoding: 'utf8' }).stdout.split('\n').filter(Boolean);
  for (const each of [String(pid), ...children]) run('taskset', ['-a', '-cp', cores, each]);
}

function emptied(folder) {
  rmSync(folder, { recursive: true, force: true });
  mkdirSync(folder, { recursive: true });
}

async function main() {
  const work = mkdtempSync(join(tmpdir(), 'transfer-page-bench-'));
  const out = join(work, 'out');
  const rows = [];
  const world = await createWorld();
  let app = null;
  try {
    const folder = join(work, 'small');
    const flat = join(work, 'flat');
    if (wanted.includes('folder')) makeFiles(folder, 20000, 4096, 200);
    if (wanted.includes('selection')) makeFiles(flat, 20000, 4096, 0);
    if (wanted.includes('big')) {
      mkdirSync(join(work, 'big'));
      makeBigFile(join(work, 'big/one.bin'), 2 * 1024 * 1024 * 1024);
    }
    const moved = join(work, 'moved');
    if (wanted.includes('move')) makeFiles(join(moved, 'tree'), 20000, 0, 200);
    const million = join(work, 'million');
    if (wanted.includes('move-million')) makeFiles(join(million, 'tree'), 1000000, 0, 1000);
    mkdirSync(out, { recursive: true });

    app = await App.launch(world);
    await app.session.call('POST', '/timeouts', { script: 30 * 60 * 1000, pageLoad: 60000, implicit: 0 });
    pinProgram(app);
    const copy = (sources) => ({ opId: 'bench', sources, destination: out, isMove: false, conflict: 'overwrite' });
    const move = (from) => ({ opId: 'bench', sources: [join(from, 'tree')], destination: out, isMove: true, conflict: 'overwrite' });
    const moveBack = (from) => run('mv', [join(out, 'tree'), join(from, 'tree')]);
    const flatFiles = wanted.includes('selection') ? readdirSync(flat).map((name) => join(flat, name)) : [];
    const cases = {
      folder: {
        label: 'copy 20,000 × 4 KiB as one folder (cp -r)',
        tool: () => timeTool(['cp', '-r', folder, join(out, 'small')]),
        ours: () => timeOurs(app, copy([folder])),
        after: () => emptied(out),
      },
      selection: {
        label: 'the same as 20,000 selected sources (cp -t)',
        tool: () => timeTool(['sh', '-c', `find "$1" -mindepth 1 -maxdepth 1 -print0 | xargs -0 cp -t "$2"`, 'cp', flat, out]),
        ours: () => timeOurs(app, copy(flatFiles)),
        after: () => emptied(out),
      },
      big: {
        label: 'copy one 2 GiB file (cp)',
        tool: () => timeTool(['cp', join(work, 'big/one.bin'), join(out, 'one.bin')]),
        ours: () => timeOurs(app, copy([join(work, 'big/one.bin')])),
        after: () => emptied(out),
      },
      move: {
        label: 'move a 20,000-file folder within one disk (mv)',
        tool: () => timeTool(['mv', join(moved, 'tree'), join(out, 'tree')]),
        ours: () => timeOurs(app, move(moved)),
        after: () => moveBack(moved),
      },
      'move-million': {
        label: 'the same at 1,000,000 files (mv)',
        tool: () => timeTool(['mv', join(million, 'tree'), join(out, 'tree')]),
        ours: () => timeOurs(app, move(million)),
        after: () => moveBack(million),
      },
    };
    for (const name of wanted) {
      const row = cases[name];
      const tool = [];
      const ours = [];
      for (let round = 0; round < rounds; round += 1) {
        // Each side goes first every other round, so that neither always meets a warmer cache.
        const order = round % 2 ? ['ours', 'tool'] : ['tool', 'ours'];
        for (const side of order) {
          const seconds = await row[side]();
          (side === 'tool' ? tool : ours).push(seconds);
          row.after();
        }
      }
      const ratios = ours.map((seconds, i) => seconds / tool[i]);
      rows.push({ label: row.label, ours: median(ours), tool: median(tool), ratio: median(ratios), low: Math.min(...ratios), high: Math.max(...ratios) });
      const last = rows[rows.length - 1];
      process.stdout.write(
        `${last.label.padEnd(50)} ours ${last.ours.toFixed(3)} s  tool ${last.tool.toFixed(3)} s  ` +
          `ratio ${last.ratio.toFixed(2)} [${last.low.toFixed(2)}–${last.high.toFixed(2)}]\n`,
      );
    }
    process.stdout.write(`${binary}, ${rounds} rounds, cores ${cores}\n`);
  } finally {
    await app?.close();
    await world.stop();
    rmSync(work, { recursive: true, force: true });
  }
}

await main();
