// The list's menus and what they open: a menu near the window's corner stays inside it, a
// folder's properties show its real size and a file's a date after 2262 as kept, items dragged
// onto a tab move after a question, and Escape closes a menu or drop-down before anything else
// sees the key.
import assert from 'node:assert/strict';
import { existsSync, readdirSync, statSync, utimesSync } from 'node:fs';
import { join } from 'node:path';
import { after, before, describe, it } from 'node:test';

import { App, createWorld } from './lib/app.mjs';
import {
  KEYS,
  boxOf,
  captureScreen,
  centreOf,
  clickAt,
  clickDialogButton,
  clickItem,
  clickOn,
  dragBetween,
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
  waitForElement,
  waitForNoElement,
  waitForRowsIn,
  waitForSelection,
  waitForTexts,
  waitForTree,
  waitForXPath,
  windowSize,
  writeSession,
} from './lib/page.mjs';
import { waitFor } from './lib/processes.mjs';

const MENU = '[data-testid="context-menu"]';
const PROPERTIES = '[data-testid="properties-dialog"]';
const CONFIRM = '.confirm-popup';
const CONFLICT = '[data-testid="conflict-dialog"]';

// Enough files that the list reaches the bottom of the window, and one folder with a known size.
const MANY = Object.fromEntries(Array.from({ length: 60 }, (_, i) => [`file-${String(i).padStart(2, '0')}.txt`, `${i}\n`]));
const ALBUM = {
  'cover.jpg': 'c'.repeat(300),
  'Side A/': { 'one.mp3': '1'.repeat(250), 'Notes/': { 'credits.txt': 'credits' } },
  'Empty/': {},
};
// The last second ext4 keeps, 2446-05-10 22:38:55 UTC: later than a count of nanoseconds holds.
const FAR_SECONDS = 15032385535;
const DESK = { 'one.txt': 'one\n', 'two.txt': 'two\n', 'keep.txt': 'keep\n' };
// The target's own two.txt brings the conflict question, so the move is recorded for undo.
const TARGET = { 'old.txt': 'old\n', 'two.txt': 'the target\'s two\n' };

/** The bytes of all files below `folder`, as they lie on disk. */
function bytesBelow(folder) {
  let total = 0;
  for (const entry of readdirSync(folder, { withFileTypes: true })) {
    const path = join(folder, entry.name);
    total += entry.isDirectory() ? bytesBelow(path) : statSync(path).size;
  }
  return total;
}

describe('menus and dialogs of the list', () => {
  let world;
  let app;
  let many;
  let box;
  let desk;
  let target;

  before(async () => {
    world = await createWorld();
    const home = world.folders.home;
    many = join(home, 'Many');
    box = join(home, 'Box');
    desk = join(home, 'Desk');
    target = join(home, 'Target');
    makeTree(many, MANY);
    makeTree(box, { 'Album/': ALBUM, 'far.txt': 'far\n' });
    utimesSync(join(box, 'far.txt'), FAR_SECONDS, FAR_SECONDS);
    makeTree(desk, DESK);
    makeTree(target, TARGET);
    writeSession(
      world,
      sessionDocument({
        tabs: [
          folderTab('tab-1', many, 'Many'),
          folderTab('tab-2', box, 'Box'),
          folderTab('tab-3', desk, 'Desk'),
          folderTab('tab-4', target, 'Target'),
        ],
        activeTabId: 'tab-1',
        tabCounter: 4,
        onboardingDone: true,
      }),
    );
    app = await App.launch(world);
    await waitForRowsIn(app, many, 60000);
  });

  after(async () => {
    await app?.close();
    await world?.stop();
  });

  /** Asserts that the open menu lies wholly inside the window. */
  async function assertMenuInside(what) {
    await waitForElement(app, MENU);
    const menu = await boxOf(app, MENU);
    const window = await windowSize(app);
    const inside = menu.left >= 0 && menu.top >= 0 && menu.right <= window.width && menu.bottom <= window.height;
    assert.ok(inside, `${what}: menu ${JSON.stringify(menu)} leaves the window ${JSON.stringify(window)}`);
  }

  it('keeps the menu of the list\'s background inside the window when opened at its bottom right corner', () =>
    step(world, 'views-menu-background', async () => {
      await openTab(app, 'tab-2', box);
      const area = await boxOf(app, '[data-testid="entry-list"]');
      await rightClickAt(app, { x: area.right - 4, y: area.bottom - 4 });
      await assertMenuInside('the background menu');
      await waitForElement(app, `${MENU} [data-action="newFolder"]`);
      captureScreen(world, 'views-menu-background');
      await pressKeys(app, KEYS.Escape);
      await waitForNoElement(app, MENU);
    }));

  it('keeps the long menu of an item inside the window when the item is the lowest one', () =>
    step(world, 'views-menu-item', async () => {
      await openTab(app, 'tab-1', many);
      await clickItem(app, join(many, 'file-00.txt'));
      // End selects the last item and scrolls it into view at the bottom of the list.
      await pressKeys(app, KEYS.End);
      const last = join(many, 'file-59.txt');
      await waitForSelection(app, [last]);
      const row = await waitFor('the last row in view', async () => {
        const found = await boxOf(app, itemSelector(last));
        const area = await boxOf(app, '[data-testid="entry-list"]');
        return found && found.bottom <= area.bottom + 1 ? found : null;
      });
      const window = await windowSize(app);
      assert.ok(row.bottom > window.height - 120, `the last row ends at ${row.bottom}, far from the bottom`);
      await rightClickAt(app, { x: row.right - 8, y: row.top + row.height / 2 });
      await waitForElement(app, `${MENU} [data-action="properties"]`);
      captureScreen(world, 'views-menu-item');
      await assertMenuInside('the item menu');
      await clickAt(app, { x: 400, y: 400 });
      await waitForNoElement(app, MENU);
    }));

  it('covers the list\'s top edge with the column header while the list is scrolled', () =>
    step(world, 'views-header-scrolled', async () => {
      // The previous case left the list scrolled to its end.
      const area = await boxOf(app, '[data-testid="entry-list"]');
      const header = await boxOf(app, '[data-testid="entry-list"] .file-list-header');
      assert.equal(header.top, area.top, 'rows show between the list\'s edge and its header');
    }));

  it('shows a folder\'s total size in its properties, as many bytes as lie below it on disk', () =>
    step(world, 'views-properties', async () => {
      const album = join(box, 'Album');
      await openTab(app, 'tab-2', box);
      const row = await waitFor('the album row', () => boxOf(app, itemSelector(album)));
      await rightClickAt(app, { x: row.left + 60, y: row.top + row.height / 2 });
      await clickOn(app, `${MENU} [data-action="properties"]`);
      await waitForElement(app, PROPERTIES);
      const value = (row) => `${PROPERTIES} .properties-row[data-row="${row}"] .properties-value`;
      // Below 1 KB the size is written in whole bytes, so the comparison is exact.
      const bytes = bytesBelow(album);
      assert.ok(bytes > 0 && bytes < 1024);
      await waitForTexts(app, value('prop.size'), [`${bytes} Б`]);
      await waitForTexts(app, `${PROPERTIES} .properties-name`, ['Album']);
      await waitForTexts(app, value('prop.type'), [translation('en', 'file.folder')]);
      await waitForTexts(app, value('prop.location'), [album]);
      captureScreen(world, 'views-properties');
      await pressKeys(app, KEYS.Escape);
      await waitForNoElement(app, PROPERTIES);
    }));

  it('shows a file\'s date after 2262 in its properties as the file keeps it', () =>
    step(world, 'views-properties-far-date', async () => {
      const far = join(box, 'far.txt');
      await openTab(app, 'tab-2', box);
      const row = await waitFor('the far row', () => boxOf(app, itemSelector(far)));
      await rightClickAt(app, { x: row.left + 60, y: row.top + row.height / 2 });
      await clickOn(app, `${MENU} [data-action="properties"]`);
      await waitForElement(app, PROPERTIES);
      const at = new Date(FAR_SECONDS * 1000);
      const two = (n) => String(n).padStart(2, '0');
      const shown = `${two(at.getDate())}.${two(at.getMonth() + 1)}.${at.getFullYear()} ${two(at.getHours())}:${two(at.getMinutes())}`;
      await waitForTexts(app, `${PROPERTIES} .properties-row[data-row="prop.modified"] .properties-value`, [shown]);
      await pressKeys(app, KEYS.Escape);
      await waitForNoElement(app, PROPERTIES);
    }));

  it('asks before moving items dropped onto a tab, moves them on Yes, skipping a namesake in the tab\'s folder, and Ctrl+Z moves back what moved', () =>
    step(world, 'views-drop-on-tab', async () => {
      await openTab(app, 'tab-3', desk);
      const one = join(desk, 'one.txt');
      const two = join(desk, 'two.txt');
      const message = `${translation('en', 'common.move')} 2 ${translation('en', 'common.items')} → "Target"?`;

      const dragOntoTargetTab = async () => {
        await clickItem(app, one);
        await clickItem(app, two, [KEYS.Control]);
        await waitForSelection(app, [one, two]);
        const from = await boxOf(app, itemSelector(one));
        const tab = await boxOf(app, '[data-testid="title-bar"] .tab[data-tab-id="tab-4"]');
        await dragBetween(app, { x: from.left + 60, y: from.top + from.height / 2 }, centreOf(tab));
        await waitForElement(app, CONFIRM);
        await waitForTexts(app, `${CONFIRM} .confirm-popup-message`, [message]);
      };
      const answer = async (key) =>
        app.session.click(await waitForXPath(app, `//*[contains(@class, "confirm-popup")]//button[normalize-space()="${translation('en', key)}"]`));

      await dragOntoTargetTab();
      captureScreen(world, 'views-drop-on-tab-question');
      await answer('common.cancel');
      await waitForNoElement(app, CONFIRM);
      await waitForTree(desk, DESK);

      await dragOntoTargetTab();
      await answer('common.yes');
      await waitForNoElement(app, CONFIRM);
      await waitForTexts(app, `${CONFLICT} .conflict-name`, ['two.txt']);
      await clickDialogButton(app, 'conflict-dialog', 'fileop.skip');
      await waitForNoElement(app, CONFLICT);
      await waitForTree(target, { ...TARGET, 'one.txt': DESK['one.txt'] });
      await waitForTree(desk, { 'two.txt': DESK['two.txt'], 'keep.txt': DESK['keep.txt'] });
      await waitForNoElement(app, itemSelector(one));
      await openTab(app, 'tab-4', target);
      await waitForElement(app, itemSelector(join(target, 'one.txt')));

      await pressKeys(app, KEYS.Control, 'z');
      await waitForTree(desk, DESK);
      await waitForTree(target, TARGET);
    }));

  it('closes the item menu on Escape, keeping the selection, so that the next click lands on the list', () =>
    step(world, 'views-menu-escape', async () => {
      await openTab(app, 'tab-1', many);
      // An earlier case left this list scrolled to its end; a click there gives the list the
      // keyboard, and Home takes it back to its start.
      await clickItem(app, join(many, 'file-59.txt'));
      await waitForSelection(app, [join(many, 'file-59.txt')]);
      await pressKeys(app, KEYS.Home);
      await waitForSelection(app, [join(many, 'file-00.txt')]);
      const item = join(many, 'file-03.txt');
      await clickItem(app, item);
      await waitForSelection(app, [item]);
      const row = await boxOf(app, itemSelector(item));
      await rightClickAt(app, { x: row.left + 60, y: row.top + row.height / 2 });
      await waitForElement(app, `${MENU} [data-action="delete"]`);
      const deleteEntry = await boxOf(app, `${MENU} [data-action="delete"]`);
      await pressKeys(app, KEYS.Escape);
      await waitForNoElement(app, MENU);
      await waitForSelection(app, [item]);
      // Where Delete was drawn a row of the list is now: the click selects it and deletes nothing.
      await clickAt(app, centreOf(deleteEntry));
      await waitFor('another row selected', async () => {
        const selected = await textsOf(app, '[data-testid="entry"].selected .file-name');
        return selected.length === 1 && selected[0] !== 'file-03.txt';
      });
      assert.ok(existsSync(item), 'the item was deleted');
    }));

  for (const [name, inside] of [
    ['create', null],
    ['sort', null],
    ['view', null],
    ['filter', '.custom-filter-input'],
  ]) {
    it(`closes the ${name} drop-down on Escape${inside ? ' typed in its field' : ''} and gives the focus back to its button`, () =>
      step(world, `views-dropdown-escape-${name}`, async () => {
        const button = `[data-dropdown="${name}"] > .toolbar-btn`;
        await clickOn(app, button);
        await waitForElement(app, `[data-dropdown="${name}"] .toolbar-dropdown`);
        if (inside) await clickOn(app, `[data-dropdown="${name}"] ${inside}`);
        await pressKeys(app, KEYS.Escape);
        await waitForNoElement(app, '.toolbar-dropdown');
        await waitFor('the focus on the button', () =>
          app.session.execute('return document.activeElement === document.querySelector(arguments[0]);', [button]),
        );
      }));
  }
});
