// What a person changes from the list never destroys what is already there: a rename onto a
// taken name, an undo onto a name taken since, a second archive or a second unpacking of the
// same name. Failures of these actions are shown in the notice; actions only act on items the
// person can see selected.
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { existsSync, lstatSync, mkdtempSync, readFileSync, readlinkSync, rmSync, symlinkSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { fileURLToPath } from 'node:url';
import { after, before, describe, it } from 'node:test';

import { App, createWorld } from './lib/app.mjs';
import {
  KEYS,
  boxOf,
  clickDialogButton,
  clickItem,
  clickOn,
  folderTab,
  itemSelector,
  makeTree,
  openTab,
  pressKeys,
  rightClickAt,
  sessionDocument,
  step,
  textsOf,
  translation,
  typeText,
  waitForElement,
  waitForNoElement,
  waitForSelection,
  waitForTexts,
  waitForTree,
  writeSession,
} from './lib/page.mjs';
import { waitFor } from './lib/processes.mjs';

const RENAME_INPUT = 'input.file-name-input';
const NOTICE = '[data-testid="toast"].failure .toast-path';
const SAVED = '[data-testid="toast"]:not(.failure) .toast-path';
const MENU = '[data-testid="context-menu"]';
const CONFLICT = '[data-testid="conflict-dialog"]';

const WORK = {
  'keep.txt': 'keep\n',
  'victim.txt': 'victim\n',
  'u1.txt': 'the first u1\n',
  'nested/': { 'inner.txt': 'inner\n' },
  'nested.zip': 'an archive made before\n',
  'with spaces.txt': 'found by the search\n',
  'broken.zip': 'no archive at all\n',
};

/** A zip archive holding `entries` (name → text), written by Python's zipfile; `links` (name →
 * target) become link entries. */
function writeZip(path, entries, links = {}) {
  const script = [
    'import json, sys, zipfile',
    'with zipfile.ZipFile(sys.argv[1], "w") as z:',
    '  for n, t in json.loads(sys.argv[2]).items(): z.writestr(n, t)',
    '  for n, t in json.loads(sys.argv[3]).items():',
    '    i = zipfile.ZipInfo(n); i.create_system = 3; i.external_attr = 0o120777 << 16; z.writestr(i, t)',
  ].join('\n');
  execFileSync('python3', ['-c', script, path, JSON.stringify(entries), JSON.stringify(links)]);
}

/** Writes the bytes that the uuencoded file `source` holds to `path`. */
function writeUudecoded(path, source) {
  const script = [
    'import binascii, sys',
    'lines = open(sys.argv[1], "rb").read().splitlines()',
    'body = lines[lines.index(next(l for l in lines if l.startswith(b"begin "))) + 1:]',
    'data = b"".join(binascii.a2b_uu(l) for l in body[:body.index(b"end")] if l)',
    'open(sys.argv[2], "wb").write(data)',
  ].join('\n');
  execFileSync('python3', ['-c', script, source, path]);
}

describe('changes that never replace what is there', () => {
  let world;
  let app;
  let work;
  let shelf;
  let otherDisk;
  let errorLog;

  /** Waits until the notice shows a failure whose text matches `pattern`. */
  const failureShown = (pattern) =>
    waitFor(`a failure notice matching ${pattern}`, async () => pattern.test((await textsOf(app, NOTICE))[0] ?? ''));

  const renameFieldReady = () =>
    waitFor('the rename field focused', () =>
      app.session.execute('return document.activeElement?.matches(arguments[0]) === true;', [RENAME_INPUT]),
    );

  /** Selects `name`, opens its menu with a right click and chooses `action`. */
  async function fromMenu(name, action) {
    const path = join(work, name);
    await clickItem(app, path);
    await waitForSelection(app, [path]);
    const row = await boxOf(app, itemSelector(path));
    await rightClickAt(app, { x: row.left + 60, y: row.top + row.height / 2 });
    await clickOn(app, `${MENU} [data-action="${action}"]`);
    await waitForNoElement(app, MENU);
  }

  /** Renames `name` in place by typing `stem` over the part before its extension. */
  async function renameInPlace(name, stem) {
    await clickItem(app, join(work, name));
    await waitForSelection(app, [join(work, name)]);
    await pressKeys(app, KEYS.F2);
    await renameFieldReady();
    await typeText(app, stem);
    await pressKeys(app, KEYS.Enter);
    await waitForNoElement(app, RENAME_INPUT);
  }

  before(async () => {
    world = await createWorld();
    work = join(world.folders.home, 'Work');
    shelf = join(world.folders.home, 'Shelf');
    errorLog = join(world.dataDir, 'logs', 'errors.log');
    makeTree(work, WORK);
    makeTree(shelf, {});
    // Another file system than the home folder's, so that a move there copies.
    otherDisk = mkdtempSync('/dev/shm/fm-e2e-disk-');
    writeZip(join(work, 'archive.zip'), { 'sub/top.txt': 'packed\n' });
    writeZip(join(work, 'links.zip'), { 'a.txt': 'a\n' }, { inside: 'a.txt', out: '../../outside.txt' });
    writeUudecoded(join(work, 'locked.rar'), fileURLToPath(new URL('../tests/fs_services/rar_archives/test_read_format_rar4_encrypted.rar.uu', import.meta.url)));
    writeSession(
      world,
      sessionDocument({
        tabs: [folderTab('tab-1', work, 'Work'), folderTab('tab-2', shelf, 'Shelf'), folderTab('tab-3', otherDisk, 'Disk')],
        activeTabId: 'tab-1',
        tabCounter: 3,
        onboardingDone: true,
      }),
    );
    app = await App.launch(world);
    await waitForElement(app, itemSelector(join(work, 'keep.txt')), 60000);
  });

  after(async () => {
    await app?.close();
    await world?.stop();
    if (otherDisk) rmSync(otherDisk, { recursive: true, force: true });
  });

  it('refuses to rename onto a taken name and says why; both files stay', () =>
    step(world, 'safe-rename', async () => {
      await renameInPlace('keep.txt', 'victim');
      await waitForTexts(app, NOTICE, ['Cannot rename: victim.txt already exists']);
      assert.equal(readFileSync(join(work, 'keep.txt'), 'utf8'), WORK['keep.txt']);
      assert.equal(readFileSync(join(work, 'victim.txt'), 'utf8'), WORK['victim.txt']);
    }));

  it('says in the words of the rename why the folder refused a name too long, and logs the refusal', () =>
    step(world, 'safe-rename-too-long', async () => {
      await renameInPlace('keep.txt', 'k'.repeat(300));
      // The disk refused it (the name keeps its ".txt"); the notice names no command or argument.
      await waitForTexts(app, NOTICE, ['Cannot rename: the name is 304 bytes long, and this folder takes at most 255']);
      assert.equal(readFileSync(join(work, 'keep.txt'), 'utf8'), WORK['keep.txt']);
      await waitFor('the whole refusal in the error log', () =>
        existsSync(errorLog) && readFileSync(errorLog, 'utf8').includes('Cannot rename: too long: a name of 304 bytes'),
      );
    }));

  it('undoes no rename onto a file that took the old name since, and says so', () =>
    step(world, 'safe-undo', async () => {
      await renameInPlace('u1.txt', 'u2');
      await waitFor('u2.txt on disk', () => existsSync(join(work, 'u2.txt')) && !existsSync(join(work, 'u1.txt')));
      writeFileSync(join(work, 'u1.txt'), 'a new u1\n');
      await waitForElement(app, itemSelector(join(work, 'u1.txt')));
      await pressKeys(app, KEYS.Control, 'z');
      await waitForTexts(app, NOTICE, ['Cannot rename: u1.txt already exists']);
      assert.equal(readFileSync(join(work, 'u1.txt'), 'utf8'), 'a new u1\n');
      assert.equal(readFileSync(join(work, 'u2.txt'), 'utf8'), WORK['u1.txt']);
    }));

  it('undoes no move onto a file that took the name at the source since, and says so', () =>
    step(world, 'safe-undo-move', async () => {
      // The shelf's own twin.txt brings the question; only a move past it is recorded for undo.
      writeFileSync(join(shelf, 'twin.txt'), 'the shelf\'s twin\n');
      writeFileSync(join(work, 'twin.txt'), 'the work twin\n');
      writeFileSync(join(work, 'moved.txt'), 'moved away\n');
      await clickItem(app, join(work, 'moved.txt'));
      await clickItem(app, join(work, 'twin.txt'), [KEYS.Control]);
      await waitForSelection(app, [join(work, 'moved.txt'), join(work, 'twin.txt')]);
      await pressKeys(app, KEYS.Control, 'x');
      await openTab(app, 'tab-2', shelf);
      await pressKeys(app, KEYS.Control, 'v');
      await waitForTexts(app, `${CONFLICT} .conflict-name`, ['twin.txt']);
      await clickDialogButton(app, 'conflict-dialog', 'fileop.skip');
      await waitForNoElement(app, CONFLICT);
      await waitForTree(shelf, { 'moved.txt': 'moved away\n', 'twin.txt': 'the shelf\'s twin\n' });
      writeFileSync(join(work, 'moved.txt'), 'came later\n');
      await pressKeys(app, KEYS.Control, 'z');
      await waitForTexts(app, NOTICE, [`Cannot move: moved.txt already exists in ${work}`]);
      assert.equal(readFileSync(join(work, 'moved.txt'), 'utf8'), 'came later\n');
      assert.equal(readFileSync(join(shelf, 'moved.txt'), 'utf8'), 'moved away\n');
      assert.equal(readFileSync(join(work, 'twin.txt'), 'utf8'), 'the work twin\n');
      await openTab(app, 'tab-1', work);
    }));

  it('gives back links as links when it undoes a move to another disk', () =>
    step(world, 'undo-move-links', async () => {
      const isLink = (path) => {
        try {
          return lstatSync(path).isSymbolicLink();
        } catch {
          return false;
        }
      };
      writeFileSync(join(work, 'linked.txt'), 'linked\n');
      symlinkSync(join(work, 'linked.txt'), join(work, 'to-linked'));
      symlinkSync(join(work, 'nowhere'), join(work, 'dangling'));
      // A namesake on the other disk brings the question, after which the move is recorded for undo.
      writeFileSync(join(work, 'pair.txt'), 'the work pair\n');
      writeFileSync(join(otherDisk, 'pair.txt'), 'the other pair\n');
      const moved = ['to-linked', 'dangling', 'pair.txt'].map((name) => join(work, name));
      await clickItem(app, moved[0]);
      for (const path of moved.slice(1)) await clickItem(app, path, [KEYS.Control]);
      await waitForSelection(app, moved);
      await pressKeys(app, KEYS.Control, 'x');
      await openTab(app, 'tab-3', otherDisk);
      await pressKeys(app, KEYS.Control, 'v');
      await waitForTexts(app, `${CONFLICT} .conflict-name`, ['pair.txt']);
      await clickDialogButton(app, 'conflict-dialog', 'fileop.skip');
      await waitForNoElement(app, CONFLICT);
      await waitFor('the links on the other disk', () => isLink(join(otherDisk, 'to-linked')) && isLink(join(otherDisk, 'dangling')));
      await pressKeys(app, KEYS.Control, 'z');
      await waitFor('the links back in Work', () => !isLink(join(otherDisk, 'to-linked')) && !isLink(join(otherDisk, 'dangling')));
      assert.equal(isLink(join(work, 'to-linked')), true);
      assert.equal(readlinkSync(join(work, 'to-linked')), join(work, 'linked.txt'));
      assert.equal(isLink(join(work, 'dangling')), true);
      assert.equal(readlinkSync(join(work, 'dangling')), join(work, 'nowhere'));
      assert.equal(readFileSync(join(otherDisk, 'pair.txt'), 'utf8'), 'the other pair\n');
      await openTab(app, 'tab-1', work);
    }));

  it('packs into the next free name when the archive exists', () =>
    step(world, 'safe-pack', async () => {
      await fromMenu('nested', 'zip');
      await waitForElement(app, itemSelector(join(work, 'nested (2).zip')));
      await waitForTexts(app, SAVED, [join(work, 'nested (2).zip')]);
      assert.equal(readFileSync(join(work, 'nested.zip'), 'utf8'), WORK['nested.zip']);
      const listing = execFileSync('python3', ['-c', 'import sys, zipfile; print(*zipfile.ZipFile(sys.argv[1]).namelist())', join(work, 'nested (2).zip')]);
      assert.equal(listing.toString().trim(), 'nested/ nested/inner.txt');
    }));

  it('packs what it can of a folder holding a pipe and names the pipe it left out', () =>
    step(world, 'safe-pack-pipe', async () => {
      makeTree(join(work, 'piped'), { 'kept.txt': 'kept\n' });
      execFileSync('mkfifo', [join(work, 'piped', 'pipe')]);
      await waitForElement(app, itemSelector(join(work, 'piped')));
      await fromMenu('piped', 'zip');
      await waitForTexts(app, NOTICE, [
        `${join(work, 'piped.zip')}: 1 — pipes (FIFOs), which hold no data to store (1: piped/pipe)`,
      ]);
      const listing = execFileSync('python3', ['-c', 'import sys, zipfile; print(*zipfile.ZipFile(sys.argv[1]).namelist())', join(work, 'piped.zip')]);
      assert.equal(listing.toString().trim(), 'piped/ piped/kept.txt');
    }));

  it('unpacks a second time into the next free folder, never over files edited since', () =>
    step(world, 'safe-unpack', async () => {
      await fromMenu('archive.zip', 'extract');
      await waitForTree(join(work, 'archive'), { 'sub/': { 'top.txt': 'packed\n' } });
      writeFileSync(join(work, 'archive', 'sub', 'top.txt'), 'edited since\n');
      await fromMenu('archive.zip', 'extract');
      await waitForTree(join(work, 'archive (2)'), { 'sub/': { 'top.txt': 'packed\n' } });
      await waitForTexts(app, SAVED, [join(work, 'archive (2)')]);
      assert.equal(readFileSync(join(work, 'archive', 'sub', 'top.txt'), 'utf8'), 'edited since\n');
    }));

  it('shows why unpacking failed', () =>
    step(world, 'safe-unpack-broken', async () => {
      await fromMenu('broken.zip', 'extract');
      await failureShown(/^invalid Zip archive: /);
      assert.equal(existsSync(join(work, 'broken')), false);
    }));

  it('unpacks the links that stay inside and says what it left out', () =>
    step(world, 'safe-unpack-links', async () => {
      await fromMenu('links.zip', 'extract');
      await waitForTexts(app, NOTICE, [`${join(work, 'links')}: 1 — links that point outside the folder (1: out)`]);
      assert.equal(readlinkSync(join(work, 'links', 'inside')), 'a.txt');
      assert.equal(existsSync(join(work, 'links', 'out')), false);
    }));

  it('unpacks a RAR archive by itself, naming the entries behind a password', () =>
    step(world, 'safe-unpack-rar', async () => {
      await fromMenu('locked.rar', 'extract');
      await failureShown(/entries that cannot be read \(Password required to decrypt file\) \(2: [^)]+\)/);
      await waitForTree(join(work, 'locked'), { 'a.txt': 'This is from a.txt', 'c.txt': 'This is from c.txt' });
    }));

  it('keeps no selection that the search results hide, so Delete removes nothing unseen', () =>
    step(world, 'safe-search-selection', async () => {
      const archive = join(work, 'nested.zip');
      await clickItem(app, archive);
      await waitForSelection(app, [archive]);
      await clickOn(app, '.search-box input');
      await typeText(app, 'spaces');
      await pressKeys(app, KEYS.Enter);
      await waitForTexts(app, '[data-testid="entry"] .file-name', ['with spaces.txt']);
      await waitForTexts(app, '[data-testid="status-selected"]', ['']);
      await clickOn(app, `.toolbar button[data-tip^="${translation('en', 'toolbar.delete')}"]`);
      // The back end answers in order: the folder read after the click sees what a delete did.
      await clickOn(app, `.nav-bar button[data-tip="${translation('en', 'nav.refresh')}"]`);
      await waitForElement(app, itemSelector(archive));
      assert.equal(readFileSync(archive, 'utf8'), WORK['nested.zip']);
      assert.equal(existsSync(join(work, 'with spaces.txt')), true);
    }));
});
