// Test folders for the benchmarks: many entries of several kinds, created in shuffled order.
import { spawnSync } from 'node:child_process';
import { closeSync, mkdirSync, openSync } from 'node:fs';
import { join } from 'node:path';

const EXTENSIONS = ['txt', 'jpg', 'png', 'pdf', 'docx', 'mp3', 'json', 'log', 'zip', ''];
const STEMS = ['report', 'IMG', 'Photo', 'data-set', 'notes', 'backup_copy', 'Track', 'invoice'];

/** `count` entry names, one in a hundred a folder, in a fixed shuffled order. */
function entryNames(count) {
  const names = [];
  const folders = Math.floor(count / 100);
  for (let i = 0; i < folders; i += 1) names.push({ name: `Folder ${String(i).padStart(4, '0')}`, dir: true });
  for (let i = 0; names.length < count; i += 1) {
    const extension = EXTENSIONS[i % EXTENSIONS.length];
    const stem = `${STEMS[i % STEMS.length]}_${String(i).padStart(6, '0')}`;
    names.push({ name: extension ? `${stem}.${extension}` : stem, dir: false });
  }
  // A fixed shuffle, so that the disk order says nothing about the sorted order.
  let seed = 12345;
  for (let i = names.length - 1; i > 0; i -= 1) {
    seed = (seed * 1103515245 + 12345) & 0x7fffffff;
    const j = seed % (i + 1);
    [names[i], names[j]] = [names[j], names[i]];
  }
  return names;
}

/** Creates `path` holding `count` empty entries named by `entryNames`. */
export function makeFolder(path, count) {
  mkdirSync(path, { recursive: true });
  for (const { name, dir } of entryNames(count)) {
    const target = join(path, name);
    if (dir) mkdirSync(target);
    else closeSync(openSync(target, 'w'));
  }
}

/** Milliseconds `find -maxdepth 1 -printf` takes to list `folder` (names, sizes, times, modes). */
export function findListingMs(folder) {
  const start = process.hrtime.bigint();
  const run = spawnSync('find', [folder, '-maxdepth', '1', '-printf', '%f %s %T@ %m\n'], { stdio: ['ignore', 'ignore', 'inherit'] });
  const took = Number(process.hrtime.bigint() - start) / 1e6;
  if (run.status !== 0) throw new Error(`find failed on ${folder} (${run.status})`);
  return took;
}
