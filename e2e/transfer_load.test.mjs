// Eight transfers at once, started from three windows, whose progress reaches every window;
// three of them cancelled from another window than the one that started them. Every call is
// answered exactly once, and no file is lost or left half-written.
import assert from 'node:assert/strict';
import {
  closeSync,
  existsSync,
  mkdirSync,
  mkdtempSync,
  openSync,
  readdirSync,
  rmSync,
  statSync,
  truncateSync,
  writeFileSync,
  writeSync,
} from 'node:fs';
import { join, relative } from 'node:path';
import { after, before, describe, it } from 'node:test';

import { App, createWorld } from './lib/app.mjs';
import { step } from './lib/page.mjs';
import { waitFor } from './lib/processes.mjs';
import windowOptions from '../frontend/assets/windowOptions.json' with { type: 'json' };

const WINDOWS = ['main', 'detached-load-1', 'detached-load-2'];
const GIB = 1024 * 1024 * 1024;
const SCATTER_STEP = 64 * 1024;

// What each transfer moves or copies. The cancelled ones are large so that the cancel lands
// while they run: a byte of data every 64 KiB, the rest holes, makes them cheap to make, and a
// copy (which keeps holes) still goes through them piece by piece.
const TRANSFERS = [
  { op: 'load-0', files: 40, size: 256 * 1024 },
  { op: 'load-1', files: 40, size: 256 * 1024 },
  { op: 'load-2', files: 3, size: 3 * 1024 * 1024 + 5 },
  { op: 'load-3', files: 40, size: 64 * 1024, move: true },
  { op: 'load-4', files: 3, size: 3 * 1024 * 1024 + 5, move: true },
  { op: 'load-5', files: 3, size: 2 * GIB, scattered: true, cancel: true },
  { op: 'load-6', files: 3, size: 2 * GIB, scattered: true, cancel: true },
  { op: 'load-7', files: 3, size: 2 * GIB, scattered: true, cancel: true, move: true },
];

/** Paths of the files below `root`, relative to it, with their sizes. */
function filesBelow(root) {
  const found = {};
  if (!existsSync(root)) return found;
  for (const entry of readdirSync(root, { withFileTypes: true, recursive: true })) {
    if (entry.isFile()) {
      const path = join(entry.parentPath ?? entry.path, entry.name);
      found[relative(root, path)] = statSync(path).size;
    }
  }
  return found;
}

function makeSource(root, transfer) {
  const folder = join(root, transfer.op, 'tree');
  for (let i = 0; i < transfer.files; i += 1) {
    const path = join(folder, `sub${i % 3}`, `file-${i}.bin`);
    mkdirSync(join(path, '..'), { recursive: true });
    if (transfer.scattered) {
      const fd = openSync(path, 'w');
      for (let at = 0; at < transfer.size; at += SCATTER_STEP) writeSync(fd, Buffer.from([i % 251]), 0, 1, at);
      closeSync(fd);
      truncateSync(path, transfer.size);
    } else {
      writeFileSync(path, Buffer.alloc(transfer.size, i % 251));
    }
  }
  return folder;
}

describe('transfers under load', () => {
  let world;
  let app;
  let mainHandle;
  // Moves go from memory to disk, so that they copy and delete instead of renaming.
  let memory;

  before(async () => {
    world = await createWorld();
    memory = mkdtempSync('/dev/shm/fm-e2e-load-');
    app = await App.launch(world);
    mainHandle = await app.session.call('GET', '/window');
    for (const label of WINDOWS.slice(1)) {
      const created = await app.invoke('plugin:webview|create_webview_window', { options: { label, ...windowOptions.folder } });
      assert.deepEqual(created, { ok: true, value: null });
    }
  });

  after(async () => {
    await app?.close();
    await world?.stop();
    if (memory) rmSync(memory, { recursive: true, force: true });
  });

  // Runs `script` (with `args`) in the page of `label`.
  async function inWindow(label, script, args = []) {
    await app.switchToLabel(label, mainHandle);
    try {
      return await app.session.execute(script, args);
    } finally {
      await app.session.call('POST', '/window', { handle: mainHandle });
    }
  }

  it('answers each of eight transfers once, shows their progress in three windows, and loses nothing', () =>
    step(world, 'transfer-load', async () => {
      const onDisk = join(world.folders.home, 'load');
      const sources = TRANSFERS.map((transfer) => makeSource(transfer.move ? memory : onDisk, transfer));
      const expected = TRANSFERS.map((transfer, i) => filesBelow(sources[i]));
      const destinations = TRANSFERS.map((transfer) => join(world.folders.home, 'received', transfer.op));
      for (const destination of destinations) mkdirSync(destination, { recursive: true });

      // Every window counts the answers of the calls it makes and the progress it is shown.
      for (const label of WINDOWS) {
        await app.switchToLabel(label, mainHandle);
        await app.session.executeAsync(
          `const done = arguments[0];
           window.__load = { answers: {}, results: {}, progress: {} };
           window.__shell.listen('transfer-progress', (event) => {
             const seen = window.__load.progress;
             seen[event.op_id] = Math.max(seen[event.op_id] ?? -1, event.bytes_done);
           }).then(() => done(null));`,
        );
      }
      await app.session.call('POST', '/window', { handle: mainHandle });

      // All eight go out one right after the other, spread over the windows.
      for (const [i, transfer] of TRANSFERS.entries()) {
        await inWindow(
          WINDOWS[i % WINDOWS.length],
          `const [opId, sources, destination, isMove] = arguments;
           const record = (result) => {
             window.__load.answers[opId] = (window.__load.answers[opId] ?? 0) + 1;
             window.__load.results[opId] = result;
           };
           window.__shell.invoke('transfer_items', { opId, sources, destination, isMove, conflict: 'overwrite' })
             .then((value) => record({ ok: true, value }), (error) => record({ ok: false, error: String(error) }));
           return null;`,
          [transfer.op, [sources[i]], destinations[i], Boolean(transfer.move)],
        );
      }

      // The large ones are cancelled from the next window once bytes of them have arrived.
      for (const [i, transfer] of TRANSFERS.entries()) {
        if (!transfer.cancel) continue;
        const other = WINDOWS[(i + 1) % WINDOWS.length];
        await waitFor(`bytes of ${transfer.op}`, () => inWindow(other, 'return (window.__load.progress[arguments[0]] ?? 0) > 0;', [transfer.op]), 60000);
        await app.switchToLabel(other, mainHandle);
        assert.equal(
          await app.session.executeAsync(
            `const done = arguments[arguments.length - 1];
             window.__shell.invoke('cancel_transfer', { opId: arguments[0] }).then(() => done(true), (error) => done(String(error)));`,
            [transfer.op],
          ),
          true,
        );
        await app.session.call('POST', '/window', { handle: mainHandle });
      }

      // Every call answered in the window that made it, exactly once.
      const answers = {};
      await waitFor(
        'every transfer answered',
        async () => {
          for (const label of WINDOWS) {
            const seen = await inWindow(label, 'return window.__load;');
            for (const [op, count] of Object.entries(seen.answers)) answers[op] = { count, result: seen.results[op], label };
          }
          return Object.keys(answers).length === TRANSFERS.length;
        },
        120000,
      );
      // A late second answer would have had the time of the others to arrive.
      for (const label of WINDOWS) {
        const seen = await inWindow(label, 'return window.__load;');
        for (const transfer of TRANSFERS) {
          if (seen.answers[transfer.op] !== undefined) assert.equal(seen.answers[transfer.op], 1, transfer.op);
          // The progress of every transfer reaches every window.
          assert.ok(seen.progress[transfer.op] !== undefined, `${label} saw no progress of ${transfer.op}`);
        }
      }

      for (const [i, transfer] of TRANSFERS.entries()) {
        const { result } = answers[transfer.op];
        assert.equal(result.ok, true, transfer.op);
        const { cancelled, skipped, failure } = result.value;
        assert.deepEqual({ cancelled, skipped, failure }, { cancelled: Boolean(transfer.cancel), skipped: 0, failure: undefined }, transfer.op);
        const arrived = filesBelow(join(destinations[i], 'tree'));
        const left = filesBelow(sources[i]);
        for (const [path, size] of Object.entries(expected[i])) {
          // Each file whole at its target, or (cancelled) still at its source; never neither.
          if (arrived[path] !== undefined) assert.equal(arrived[path], size, `${transfer.op}: ${path} half-written`);
          if (!transfer.cancel) assert.equal(arrived[path], size, `${transfer.op}: ${path} missing`);
          if (!transfer.move) assert.equal(left[path], size, `${transfer.op}: ${path} gone from its source`);
          assert.ok(arrived[path] !== undefined || left[path] === size, `${transfer.op}: ${path} lost`);
        }
        for (const path of Object.keys(arrived)) assert.ok(path in expected[i], `${transfer.op}: stray ${path}`);
        if (transfer.move && !transfer.cancel) assert.equal(existsSync(sources[i]), false, `${transfer.op}: source left`);
      }
    }));
});
