#!/usr/bin/env node
// What the user waits for while long walks run on the same disk, through the real program's
// bridge: a listing of a five-file folder alone, then sent right after 8 (--walks N) folder sizes
// or searches of a large tree (100,000 files in 1,000 folders); and a search that answers 10,000
// matches. Each is timed in the page from the call to its answer; prints the median of --runs
// (and, for the walks, how long they took in all). With --json, one line of JSON instead, which
// bench/compare_quick_calls.sh reads to set two builds side by side.
//
//   node bench/quick_calls.mjs [--runs N] [--walks N] [--json]
//
// The program is $FM_BINARY (default build/src/main/zemrath-tovimark beside this folder). The
// tree is made once in $TMPDIR and kept for later runs.
import { closeSync, existsSync, mkdirSync, openSync, renameSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { dirname, join, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';

import { median, ms } from './lib/numbers.mjs';

const here = dirname(fileURLToPath(import.meta.url));
process.env.FM_BINARY ??= join(resolve(here, '..'), 'build/src/main/zemrath-tovimark');
const { App, binary, createWorld } = await import('../e2e/lib/app.mjs');

function option(name, fallback) {
  const at = process.argv.indexOf(`--${name}`);
  return at > 0 && at + 1 < process.argv.length ? Number(process.argv[at + 1]) : fallback;
}

const runs = option('runs', 5);
const walkCount = option('walks', 8);
const asJson = process.argv.includes('--json');
const FOLDERS = 1000;
const FILES_PER_FOLDER = 100;
const SEARCH_MATCHES = 10000;

/** The large tree, `FOLDERS` folders of `FILES_PER_FOLDER` small files, made once. */
function largeTree() {
  const tree = join(tmpdir(), `fm-bench-walk-tree-${FOLDERS}x${FILES_PER_FOLDER}`);
  if (existsSync(tree)) return tree;
  const making = `${tree}.making`;
  rmSync(making, { recursive: true, force: true });
  for (let a = 0; a < FOLDERS / 100; a += 1) {
    for (let b = 0; b < 100; b += 1) {
      const folder = join(making, `a${a}`, `b${b}`);
      mkdirSync(folder, { recursive: true });
      for (let i = 0; i < FILES_PER_FOLDER; i += 1) writeFileSync(join(folder, `item_${String(i).padStart(3, '0')}.dat`), 'x'.repeat(i));
    }
  }
  renameSync(making, tree);
  return tree;
}

// Runs in the page: `walks` calls of `walk` with `walkArgs`, then at once the listing; answers
// the milliseconds until the listing's answer and until the last walk's.
const LISTING_BEHIND_WALKS = `
  const [walk, walkArgs, walks, listing, done] = arguments;
  const start = performance.now();
  const walking = [];
  for (let i = 0; i < walks; i += 1) walking.push(window.__shell.invoke(walk, walkArgs));
  window.__shell.invoke('read_directory', listing)
    .then(async () => {
      const listed = performance.now() - start;
      await Promise.all(walking);
      done({ listed, walked: performance.now() - start });
    })
    .catch((error) => done({ error: String(error) }));`;

// Runs in the page: one call of `name` with `args`; answers its milliseconds and the entries it
// answered (builds of the program answer a search's entries as a list, led by a header or not,
// or as the list under "entries").
const ONE_CALL = `
  const [name, args, done] = arguments;
  const start = performance.now();
  window.__shell.invoke(name, args)
    .then((value) => {
      const took = performance.now() - start;
      done({ took, entries: (Array.isArray(value) ? value : value.entries).filter((item) => 'path' in item).length });
    })
    .catch((error) => done({ error: String(error) }));`;

async function inPage(app, script, args) {
  const outcome = await app.session.executeAsync(script, args);
  if (outcome.error) throw new Error(outcome.error);
  return outcome;
}

async function main() {
  const tree = largeTree();
  const world = await createWorld();
  let app = null;
  try {
    const small = join(world.folders.home, 'Five files');
    mkdirSync(small);
    for (let i = 1; i <= 5; i += 1) closeSync(openSync(join(small, `file ${i}.txt`), 'w'));
    app = await App.launch(world);
    const listing = { path: small, showHidden: false };
    const walks = {
      sizes: ['calculate_dir_size', { path: tree }],
      searches: ['search_files', { path: tree, query: 'no such name', maxResults: 200 }],
    };
    const search = { path: tree, query: 'item_', maxResults: SEARCH_MATCHES };
    // The first calls fill the caches that stay for the life of the process (the tree's inodes, the JIT).
    for (const [walk, args] of Object.values(walks)) await inPage(app, LISTING_BEHIND_WALKS, [walk, args, 1, listing]);
    await inPage(app, ONE_CALL, ['search_files', search]);

    const times = { alone: [], sizes: [], sizesWalked: [], searches: [], searchesWalked: [], search: [] };
    let matches = 0;
    for (let run = 0; run < runs; run += 1) {
      times.alone.push((await inPage(app, LISTING_BEHIND_WALKS, [null, null, 0, listing])).listed);
      for (const [kind, [walk, args]] of Object.entries(walks)) {
        const { listed, walked } = await inPage(app, LISTING_BEHIND_WALKS, [walk, args, walkCount, listing]);
        times[kind].push(listed);
        times[`${kind}Walked`].push(walked);
      }
      const searched = await inPage(app, ONE_CALL, ['search_files', search]);
      times.search.push(searched.took);
      matches = searched.entries;
    }
    if (matches !== SEARCH_MATCHES) throw new Error(`the search answered ${matches} matches, not ${SEARCH_MATCHES}`);
    const medians = Object.fromEntries(Object.entries(times).map(([key, values]) => [key, median(values)]));
    if (asJson) {
      process.stdout.write(`${JSON.stringify(medians)}\n`);
      return;
    }
    const lines = [
      `${binary}, median of ${runs} runs`,
      `listing of 5 files alone                      ${ms(medians.alone)}`,
      `listing sent after ${walkCount} folder sizes            ${ms(medians.sizes)}  (the sizes done after ${ms(medians.sizesWalked)})`,
      `listing sent after ${walkCount} searches                ${ms(medians.searches)}  (the searches done after ${ms(medians.searchesWalked)})`,
      `search answering ${SEARCH_MATCHES} matches            ${ms(medians.search)}`,
    ];
    process.stdout.write(`${lines.join('\n')}\n`);
  } finally {
    await app?.close();
    await world.stop();
  }
}

await main();
