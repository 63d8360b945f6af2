// What the window says when an operation did less than was asked: a copy that left items out
// names them, and a search cut at its limit says that only its first results are shown.
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { existsSync, lstatSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { after, before, describe, it } from 'node:test';

import { App, createWorld } from './lib/app.mjs';
import {
  KEYS,
  captureScreen,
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
  waitForTexts,
  writeSession,
} from './lib/page.mjs';
import { waitFor } from './lib/processes.mjs';

const NOTICE = '[data-testid="toast"].failure';
const STATUS_ITEMS = '[data-testid="status-items"]';

/** `count` empty files named `stem-001.txt` on in `folder`. */
function writeNumbered(folder, stem, count) {
  for (let n = 1; n <= count; n++) writeFileSync(join(folder, `${stem}-${String(n).padStart(3, '0')}.txt`), '');
}

describe('notices of operations that did less than was asked', () => {
  let world;
  let app;
  let work;
  let shelf;

  before(async () => {
    world = await createWorld();
    work = join(world.folders.home, 'Work');
    shelf = join(world.folders.home, 'Shelf');
    makeTree(work, { 'special/': { 'plain.txt': 'plain\n', 'sub/': { 'inner.txt': 'inner\n' } }, 'many/': {}, 'exact/': {} });
    makeTree(shelf, { 'already.txt': 'here before\n' });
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
        ],
        activeTabId: 'tab-1',
        tabCounter: 4,
        onboardingDone: true,
      }),
    );
    app = await App.launch(world);
    await waitForElement(app, itemSelector(join(work, 'special')), 60000);
  });

  after(async () => {
    await app?.close();
    await world?.stop();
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
