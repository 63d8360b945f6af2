// Changing files from the list as a person does: renaming in place, deleting to the trash and
// undoing it, deleting for good, and pasting onto names that already exist.
import assert from 'node:assert/strict';
import { existsSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { after, before, describe, it } from 'node:test';

import { App, createWorld } from './lib/app.mjs';
import {
  KEYS,
  boxOf,
  captureScreen,
  clickAt,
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
const DELETE_FOREVER = '[data-testid="delete-forever-dialog"]';
const CONFLICT = '[data-testid="conflict-dialog"]';
const ROW_NAMES = '[data-testid="entry"] .file-name';

const WORK = {
  'report.txt': 'quarterly numbers\n',
  'old.log': 'yesterday\n',
  'scratch.txt': 'throw away\n',
};
const INCOMING = { 'a.txt': 'new a\n', 'b.txt': 'new b\n' };
const SHELF = { 'a.txt': 'old a\n' };

describe('changing files from the list', () => {
  let world;
  let app;
  let work;
  let incoming;
  let shelf;
  let trash;

  /** Waits until the field of a rename in place has the focus; answers its text and selection. */
  const renameFieldReady = () =>
    waitFor('the rename field focused', () =>
      app.session.execute(
        `const field = document.activeElement;
         return field?.matches(arguments[0]) ? [field.value, field.selectionStart, field.selectionEnd] : null;`,
        [RENAME_INPUT],
      ),
    );

  before(async () => {
    world = await createWorld();
    const home = world.folders.home;
    work = join(home, 'Work');
    incoming = join(home, 'Incoming');
    shelf = join(home, 'Shelf');
    trash = join(world.folders.data, 'Trash');
    makeTree(work, WORK);
    makeTree(incoming, INCOMING);
    makeTree(shelf, SHELF);
    writeSession(
      world,
      sessionDocument({
        tabs: [folderTab('tab-1', work, 'Work'), folderTab('tab-2', incoming, 'Incoming'), folderTab('tab-3', shelf, 'Shelf')],
        activeTabId: 'tab-1',
        tabCounter: 3,
        onboardingDone: true,
      }),
    );
    app = await App.launch(world);
    await waitForTexts(app, ROW_NAMES, ['old.log', 'report.txt', 'scratch.txt'], 60000);
  });

  after(async () => {
    await app?.close();
    await world?.stop();
  });

  it('renames in place with F2: Enter renames on disk, Escape renames nothing', () =>
    step(world, 'views-rename', async () => {
      await clickItem(app, join(work, 'report.txt'));
      await waitForSelection(app, [join(work, 'report.txt')]);
      await pressKeys(app, KEYS.F2);
      // The name before the extension is selected, so typing replaces only that part.
      assert.deepEqual(await renameFieldReady(), ['report.txt', 0, 6]);
      await typeText(app, 'summary');
      captureScreen(world, 'views-rename-typing');
      await pressKeys(app, KEYS.Enter);
      await waitForNoElement(app, RENAME_INPUT);
      await waitForTree(work, { ...WORK, 'report.txt': undefined, 'summary.txt': WORK['report.txt'] });
      await waitForTexts(app, ROW_NAMES, ['old.log', 'scratch.txt', 'summary.txt']);

      await clickItem(app, join(work, 'summary.txt'));
      await waitForSelection(app, [join(work, 'summary.txt')]);
      await pressKeys(app, KEYS.F2);
      await renameFieldReady();
      await typeText(app, 'forgotten');
      await pressKeys(app, KEYS.Escape);
      await waitForNoElement(app, RENAME_INPUT);
      // Had Escape renamed, undo would take back that rename; it takes back the first one.
      await pressKeys(app, KEYS.Control, 'z');
      await waitForTree(work, WORK);
      await waitForTexts(app, ROW_NAMES, ['old.log', 'report.txt', 'scratch.txt']);
    }));

  it('renames from the menu\'s entry, through a listing read again meanwhile, when the field loses the focus', () =>
    step(world, 'views-rename-menu', async () => {
      const report = join(work, 'report.txt');
      const row = await waitFor('the report row', () => boxOf(app, itemSelector(report)));
      await rightClickAt(app, { x: row.left + 60, y: row.top + row.height / 2 });
      await clickOn(app, '[data-testid="context-menu"] [data-action="rename"]');
      await renameFieldReady();
      await typeText(app, 'fin');
      // A file arrives while the name is typed; the list reads the folder again.
      const arrived = join(work, 'arrived.part');
      writeFileSync(arrived, 'half\n');
      await waitForElement(app, itemSelector(arrived));
      await typeText(app, 'al');
      // A click on the list's empty space below the rows takes the focus away from the field.
      const area = await boxOf(app, '[data-testid="entry-list"]');
      await clickAt(app, { x: area.left + area.width / 2, y: area.bottom - 20 });
      await waitForNoElement(app, RENAME_INPUT);
      await waitForTree(work, { ...WORK, 'report.txt': undefined, 'final.txt': WORK['report.txt'], 'arrived.part': 'half\n' });
      await pressKeys(app, KEYS.Control, 'z');
      rmSync(arrived);
      await waitForTree(work, WORK);
      await waitForNoElement(app, itemSelector(arrived));
    }));

  it('sends a file to the trash with Delete and brings that one back to its folder with Ctrl+Z', () =>
    step(world, 'views-trash-undo', async () => {
      const logPath = join(work, 'old.log');
      // An earlier old.log from the same place, trashed where the clock runs ahead: its
      // deletion date (a local time without a zone) is later than the one about to be sent.
      makeTree(trash, {
        'files/': { 'old.log': 'an older draft\n' },
        'info/': { 'old.log.trashinfo': `[Trash Info]\nPath=${logPath}\nDeletionDate=2999-01-01T00:00:00\n` },
      });
      await clickItem(app, logPath);
      await waitForSelection(app, [logPath]);
      await pressKeys(app, KEYS.Delete);
      await waitForTree(work, { ...WORK, 'old.log': undefined });
      await waitFor('old.log in the trash', () => existsSync(join(trash, 'files', 'old.log.2')));
      await waitForNoElement(app, itemSelector(logPath));
      captureScreen(world, 'views-trashed');

      await pressKeys(app, KEYS.Control, 'z');
      await waitForTree(work, WORK);
      assert.equal(existsSync(join(trash, 'files', 'old.log.2')), false, 'a copy stayed in the trash');
      assert.equal(readFileSync(join(trash, 'files', 'old.log'), 'utf8'), 'an older draft\n', 'the draft left the trash');
      await waitForElement(app, itemSelector(logPath));
    }));

  it('deletes for good with Shift+Delete only once the question is confirmed', () =>
    step(world, 'views-delete-forever', async () => {
      const scratch = join(work, 'scratch.txt');
      await clickItem(app, scratch);
      await waitForSelection(app, [scratch]);
      await pressKeys(app, KEYS.Shift, KEYS.Delete);
      await waitForElement(app, DELETE_FOREVER);
      await waitForTexts(app, `${DELETE_FOREVER} .dialog-title`, [translation('en', 'fileop.deleteForever')]);
      await waitForTexts(app, `${DELETE_FOREVER} .conflict-hint`, [
        `1 ${translation('en', 'common.items')} — ${translation('en', 'fileop.deleteForeverDesc')}`,
      ]);
      captureScreen(world, 'views-delete-forever-question');
      await clickDialogButton(app, 'delete-forever-dialog', 'common.cancel');
      await waitForNoElement(app, DELETE_FOREVER);
      // Still selected, so the question comes again; this time the delete button answers it.
      await waitForSelection(app, [scratch]);
      await pressKeys(app, KEYS.Shift, KEYS.Delete);
      await clickDialogButton(app, 'delete-forever-dialog', 'fileop.delete');
      await waitForNoElement(app, DELETE_FOREVER);
      await waitForTree(work, { ...WORK, 'scratch.txt': undefined });
      await waitForNoElement(app, itemSelector(scratch));
      assert.equal(existsSync(join(trash, 'files', 'scratch.txt')), false, 'the file went to the trash');
    }));

  const REPLACED = { 'a.txt': INCOMING['a.txt'], 'b.txt': INCOMING['b.txt'] };
  const clickAnswer = (key) => () => clickDialogButton(app, 'conflict-dialog', key);
  // The answer, how it is given → what the shelf holds afterwards (it held a.txt of its own).
  const ANSWERS = [
    ['a click on Replace', clickAnswer('fileop.replace'), REPLACED],
    ['a click on Skip', clickAnswer('fileop.skip'), { 'a.txt': SHELF['a.txt'], 'b.txt': INCOMING['b.txt'] }],
    ['a click on Keep both', clickAnswer('fileop.keepBoth'), { 'a.txt': SHELF['a.txt'], 'a (2).txt': INCOMING['a.txt'], 'b.txt': INCOMING['b.txt'] }],
    // Replace holds the focus when the question opens.
    ['Enter', () => pressKeys(app, KEYS.Enter), REPLACED],
  ];

  for (const [answer, give, expected] of ANSWERS) {
    it(`asks about a.txt when pasting onto it, and ${answer} leaves the right files`, () =>
      step(world, `views-conflict-${answer}`, async () => {
        rmSync(shelf, { recursive: true, force: true });
        makeTree(shelf, SHELF);
        await openTab(app, 'tab-2', incoming);
        await clickItem(app, join(incoming, 'a.txt'));
        await pressKeys(app, KEYS.Control, 'a');
        await waitForSelection(app, [join(incoming, 'a.txt'), join(incoming, 'b.txt')]);
        await pressKeys(app, KEYS.Control, 'c');
        await openTab(app, 'tab-3', shelf);
        await pressKeys(app, KEYS.Control, 'v');
        await waitForElement(app, CONFLICT);
        await waitForTexts(app, `${CONFLICT} .dialog-title`, [translation('en', 'fileop.conflictTitle')]);
        await waitForTexts(app, `${CONFLICT} .conflict-name`, ['a.txt']);
        captureScreen(world, `views-conflict-${answer.replace(/\W+/g, '-')}`);
        await give();
        await waitForNoElement(app, CONFLICT);
        await waitForTree(shelf, expected);
        await waitForTree(incoming, INCOMING);
        await waitFor('the shelf listed', async () =>
          JSON.stringify((await textsOf(app, ROW_NAMES)).sort()) === JSON.stringify(Object.keys(expected).sort()),
        );
      }));
  }
});
