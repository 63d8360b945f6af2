// What the window says when an operation did less than was asked: a copy that left items out
// names them, an item that stayed because another took its name is named, a copy or move that a
// failure stopped says what it carried and what it did not, and a search cut at its limit says
// that only its first results are shown. The program runs without root's right to read every
// file, so that another account's private file is refused to it as to a user.
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { chmodSync, chownSync, existsSync, lstatSync, mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { dirname, join } from 'node:path';
import { fileURLToPath } from 'node:url';
import { after, before, describe, it } from 'node:test';

import { App, createWorld } from './lib/app.mjs';
import {
  KEYS,
  captureScreen,
  clickDialogButton,
  clickItem,
  clickOn,
  folderTab,
  itemSelector,
  makeTree,
  openTab,
  pressKeys,
  sessionDocument,
  step,
  textsOf,
  typeText,
  waitForElement,
  waitForSelection,
  waitForNoElement,
  waitForTexts,
  writeSession,
} from './lib/page.mjs';
import { waitFor } from './lib/processes.mjs';
import { windowsOfProcess } from './lib/x11.mjs';

const NOTICE = '[data-testid="toast"].failure';
const fixtures = join(dirname(fileURLToPath(import.meta.url)), 'fixtures');
const CONFLICT = '[data-testid="conflict-dialog"]';
const STATUS_ITEMS = '[data-testid="status-items"]';

/** The uid of the account that owns what the program may not read. */
const NOBODY = 65534;

/** A file at `path` that only another account could read, and it neither. */
function writePrivate(path) {
  writeFileSync(path, 'secret\n');
  chownSync(path, NOBODY, NOBODY);
  chmodSync(path, 0o000);
}

/** `count` empty files named `stem-001.txt` on in `folder`. */
function writeNumbered(folder, stem, count) {
  for (let n = 1; n <= count; n++) writeFileSync(join(folder, `${stem}-${String(n).padStart(3, '0')}.txt`), '');
}

describe('notices of operations that did less than was asked', () => {
  let world;
  let app;
  let work;
  let shelf;
  let otherDisk;

  const run = (command, ...args) => execFileSync(command, args, { env: world.env }).toString();

  /** The program's windows that are shown on the display. */
  const shownWindows = () =>
    new Set(windowsOfProcess(world, app.programPid()).filter((window) => window.mapped).map((window) => window.id));

  /**
   * The text of the message box that opened after `before`, as a screen reader reads it, with a
   * screenshot named `name`; then Return closes it, as a person closes it.
   */
  async function messageBoxText(before, name) {
    const id = await waitFor('the message box', () => [...shownWindows()].find((window) => !before.has(window)));
    const texts = await waitFor('its text', () =>
      JSON.parse(run('/usr/bin/python3', join(fixtures, 'message_box_text.py'), String(app.programPid()))),
    );
    captureScreen(world, name);
    run('xdotool', 'windowfocus', '--sync', id);
    run('xdotool', 'key', 'Return');
    await waitFor('the message box to close', () => !shownWindows().has(id));
    return texts.join('\n');
  }

  /** Selects `paths` one after another, as a person Ctrl-clicks them. */
  async function selectInOrder(paths) {
    await clickItem(app, paths[0]);
    for (const path of paths.slice(1)) await clickItem(app, path, [KEYS.Control]);
    await waitForSelection(app, paths);
  }

  before(async () => {
    world = await createWorld();
    // The message box of a failed transfer is read as a screen reader reads it.
    delete world.env.NO_AT_BRIDGE;
    work = join(world.folders.home, 'Work');
    shelf = join(world.folders.home, 'Shelf');
    makeTree(work, {
      'special/': { 'plain.txt': 'plain\n', 'sub/': { 'inner.txt': 'inner\n' } },
      'many/': {},
      'exact/': {},
      'pair/': { 'a.txt': 'new a\n', 'b.txt': 'new b\n' },
      'stops/': { 'readme.txt': 'read me\n' },
      'parts/': { 'part1.bin': '1\n', 'part2.bin': '2\n', 'part3.bin': '3\n' },
    });
    makeTree(shelf, { 'already.txt': 'here before\n', 'a.txt': 'the shelf\'s a\n' });
    execFileSync('mkfifo', [join(work, 'stops', 'fifo')]);
    execFileSync('python3', ['-c', 'import socket, sys; socket.socket(socket.AF_UNIX).bind(sys.argv[1])', join(work, 'stops', 'sock')]);
    writePrivate(join(work, 'private.key'));
    writePrivate(join(work, 'parts', 'locked.bin'));
    otherDisk = mkdtempSync('/dev/shm/fm-e2e-disk-');
    writeFileSync(join(otherDisk, 'here before.txt'), 'here before\n');
    execFileSync('mkfifo', [join(work, 'special', 'fifo')]);
    execFileSync('python3', ['-c', 'import socket, sys; socket.socket(socket.AF_UNIX).bind(sys.argv[1])', join(work, 'special', 'sock')]);
    writeNumbered(join(work, 'many'), 'file', 300);
    writeNumbered(join(work, 'exact'), 'file', 199);
    writeSession(
      world,
      sessionDocument({
        tabs: [
          folderTab('tab-1', work, 'Work'),
          folderTab('tab-2', shelf, 'Shelf'),
          folderTab('tab-3', join(work, 'many'), 'many'),
          folderTab('tab-4', join(work, 'exact'), 'exact'),
          folderTab('tab-5', join(work, 'pair'), 'pair'),
          folderTab('tab-6', join(work, 'parts'), 'parts'),
          folderTab('tab-7', otherDisk, 'Disk'),
        ],
        activeTabId: 'tab-1',
        tabCounter: 7,
        onboardingDone: true,
      }),
    );
    app = await App.launch(world, { withoutCapabilities: ['dac_override', 'dac_read_search'] });
    await waitForElement(app, itemSelector(join(work, 'special')), 60000);
  });

  after(async () => {
    await app?.close();
    await world?.stop();
    if (otherDisk) rmSync(otherDisk, { recursive: true, force: true });
  });

  it('names what a copy left out, and why, when it ends', () =>
    step(world, 'notice-copy-left-out', async () => {
      await clickItem(app, join(work, 'special'));
      await waitForSelection(app, [join(work, 'special')]);
      await pressKeys(app, KEYS.Control, 'c');
      await openTab(app, 'tab-2', shelf);
      await pressKeys(app, KEYS.Control, 'v');
      await waitForTexts(app, `${NOTICE} .toast-path`, [`${shelf}: 1 — a socket is not copied (1: sock)`]);
      assert.deepEqual(await textsOf(app, `${NOTICE} .toast-label`), ['Left out:']);
      captureScreen(world, 'notice-copy-left-out');
      const copy = join(shelf, 'special');
      assert.equal(lstatSync(join(copy, 'fifo')).isFIFO(), true);
      assert.equal(existsSync(join(copy, 'sub', 'inner.txt')), true);
      assert.equal(existsSync(join(copy, 'plain.txt')), true);
      assert.equal(existsSync(join(copy, 'sock')), false);
    }));

  it('names an item that stayed because another took its name while the question was open', () =>
    step(world, 'notice-replace-stayed', async () => {
      await openTab(app, 'tab-5', join(work, 'pair'));
      await selectInOrder([join(work, 'pair', 'a.txt'), join(work, 'pair', 'b.txt')]);
      await pressKeys(app, KEYS.Control, 'c');
      await openTab(app, 'tab-2', shelf);
      await pressKeys(app, KEYS.Control, 'v');
      await waitForTexts(app, `${CONFLICT} .conflict-name`, ['a.txt']);
      // Another window's b.txt lands while the question is open; "Replace" was asked for a.txt only.
      writeFileSync(join(shelf, 'b.txt'), 'another window\'s b\n');
      await clickDialogButton(app, 'conflict-dialog', 'fileop.replace');
      await waitForNoElement(app, CONFLICT);
      await waitForTexts(app, `${NOTICE} .toast-path`, [`${shelf}: 1 — already exists in the destination (1: b.txt)`]);
      captureScreen(world, 'notice-replace-stayed');
      assert.equal(readFileSync(join(shelf, 'a.txt'), 'utf8'), 'new a\n');
      assert.equal(readFileSync(join(shelf, 'b.txt'), 'utf8'), 'another window\'s b\n');
    }));

  it('says what a copy stopped by an unreadable file left out, copied and did not copy', () =>
    step(world, 'notice-copy-stopped', async () => {
      await openTab(app, 'tab-1', work);
      // The folder's entries are all carried before the file after it is refused.
      await selectInOrder([join(work, 'stops'), join(work, 'private.key')]);
      await pressKeys(app, KEYS.Control, 'c');
      await openTab(app, 'tab-2', shelf);
      const before = shownWindows();
      await pressKeys(app, KEYS.Control, 'v');
      const text = await messageBoxText(before, 'notice-copy-stopped');
      const [why, leftOut, copied, notCopied, ...more] = text.split('\n');
      assert.deepEqual([why, leftOut, notCopied, more], [
        'Cannot open private.key: Permission denied (os error 13)',
        'Left out: 1 — a socket is not copied (1: sock)',
        'Not copied: 1',
        [],
      ]);
      // In the order they were done: the FIFO is made at once, the file on a copying thread.
      assert.match(copied, /^Copied before the failure, kept in the destination: 2: (readme\.txt, fifo|fifo, readme\.txt)$/);
      assert.equal(readFileSync(join(shelf, 'stops', 'readme.txt'), 'utf8'), 'read me\n');
      assert.equal(lstatSync(join(shelf, 'stops', 'fifo')).isFIFO(), true);
      assert.equal(existsSync(join(shelf, 'stops', 'sock')), false);
      assert.equal(existsSync(join(shelf, 'private.key')), false);
    }));

  it('says which items a move to another disk stopped by an unreadable file moved and which stayed', () =>
    step(world, 'notice-move-stopped', async () => {
      const parts = join(work, 'parts');
      await openTab(app, 'tab-6', parts);
      await selectInOrder(['part1.bin', 'part2.bin', 'part3.bin', 'locked.bin'].map((name) => join(parts, name)));
      await pressKeys(app, KEYS.Control, 'x');
      await openTab(app, 'tab-7', otherDisk);
      const before = shownWindows();
      await pressKeys(app, KEYS.Control, 'v');
      const text = await messageBoxText(before, 'notice-move-stopped');
      const [why, moved, stayed, ...more] = text.split('\n');
      assert.deepEqual([why, stayed, more], [
        'Cannot open locked.bin: Permission denied (os error 13)',
        'Not moved, still where they were: 1: locked.bin',
        [],
      ]);
      const movedNames = moved.match(/^Moved before the failure: 3: (.*)$/)?.[1].split(', ').sort();
      assert.deepEqual(movedNames, ['part1.bin', 'part2.bin', 'part3.bin'], moved);
      for (const name of ['part1.bin', 'part2.bin', 'part3.bin']) {
        assert.equal(existsSync(join(parts, name)), false, name);
        assert.equal(existsSync(join(otherDisk, name)), true, name);
      }
      assert.equal(lstatSync(join(parts, 'locked.bin')).isFile(), true);
      assert.equal(existsSync(join(otherDisk, 'locked.bin')), false);
    }));

  /** Searches the active tab's folder for `query` and waits until the status bar counts `count` found. */
  async function search(query, count) {
    await clickOn(app, '.search-box input');
    await pressKeys(app, KEYS.End);
    for (let i = 0; i < 20; i++) await pressKeys(app, KEYS.Backspace);
    await typeText(app, query);
    await pressKeys(app, KEYS.Enter);
    await waitFor(`${count} found`, async () => (await textsOf(app, STATUS_ITEMS))[0]?.startsWith(`${count} items (search)`));
    return (await textsOf(app, STATUS_ITEMS))[0];
  }

  it('says that a search cut at its limit shows only its first results, and a whole one nothing of the kind', () =>
    step(world, 'notice-search-limit', async () => {
      await openTab(app, 'tab-3', join(work, 'many'));
      assert.equal(await search('file-', 200), '200 items (search) — list cut, showing the first: 200');
      captureScreen(world, 'notice-search-limit');
      await openTab(app, 'tab-4', join(work, 'exact'));
      // The folder itself is found too: 200 in all, none left unanswered.
      assert.equal(await search('e', 200), '200 items (search)');
    }));
});
