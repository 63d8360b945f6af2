// Names are drawn as they are: a name with blanks at its start and runs of blanks inside keeps
// them in every view that shows it, so two names that differ only in spacing never look alike,
// and renaming such a name without changing it leaves the file alone.
import assert from 'node:assert/strict';
import { readdirSync } from 'node:fs';
import { join } from 'node:path';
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
  typeText,
  waitForElement,
  waitForNoElement,
  waitForRowsIn,
  waitForSelection,
  writeSession,
} from './lib/page.mjs';
import { waitFor } from './lib/processes.mjs';

const SPACED = '  name with   spaces .txt';
const LOOKALIKE = 'name with spaces .txt';
const FOLDER = 'Folder  with   blanks';
const WORK = { [SPACED]: 'spaced\n', [LOOKALIKE]: 'plain\n', [`${FOLDER}/`]: { 'inside.txt': 'in\n' } };
const ALL_NAMES = [FOLDER, SPACED, LOOKALIKE];
const RENAME_INPUT = 'input.file-name-input';

describe('names drawn as they are', () => {
  let world;
  let app;
  let work;
  let shelf;

  before(async () => {
    world = await createWorld();
    work = join(world.folders.home, 'Work');
    shelf = join(world.folders.home, 'Shelf');
    makeTree(work, WORK);
    makeTree(shelf, { [SPACED]: 'older\n' });
    const view = (viewMode, iconSize) => ({ viewMode, iconSize });
    writeSession(
      world,
      sessionDocument({
        tabs: [
          folderTab('tab-1', work, 'Work'),
          { ...folderTab('tab-2', work, 'Work'), ...view('list', 28) },
          { ...folderTab('tab-3', work, 'Work'), ...view('tiles', 64) },
          folderTab('tab-4', join(work, FOLDER), FOLDER),
          folderTab('tab-5', shelf, 'Shelf'),
        ],
        activeTabId: 'tab-1',
        tabCounter: 5,
        onboardingDone: true,
        dualPane: true,
        secondPanePath: work,
        showPreview: true,
      }),
    );
    app = await App.launch(world);
    await waitForRowsIn(app, work, 60000);
  });

  after(async () => {
    await app?.close();
    await world?.stop();
  });

  /** The text as drawn (innerText follows the white-space rules) of every element matching `selector`. */
  const drawnTexts = (selector) =>
    app.session.execute('return [...document.querySelectorAll(arguments[0])].map((element) => element.innerText);', [selector]);

  /** Waits until the drawn texts of `selector`, in any order, are `expected`. */
  async function waitForDrawn(selector, expected) {
    const wanted = JSON.stringify([...expected].sort());
    let seen = [];
    try {
      await waitFor(`the drawn texts of "${selector}"`, async () => JSON.stringify((seen = await drawnTexts(selector)).sort()) === wanted);
    } catch (error) {
      error.message += `\nexpected ${wanted}\nseen     ${JSON.stringify(seen)}`;
      throw error;
    }
  }

  // Tab, what it shows, where its names are drawn.
  const VIEWS = [
    ['tab-1', 'details', '[data-testid="entry"] .file-name'],
    ['tab-2', 'list', '[data-testid="entry"] .tile-name'],
    ['tab-3', 'tiles', '[data-testid="entry"] .tile-name'],
  ];
  for (const [tab, name, selector] of VIEWS) {
    it(`in the ${name} view`, () =>
      step(world, `names-${name}`, async () => {
        await openTab(app, tab, work);
        await waitForDrawn(selector, ALL_NAMES);
      }));
  }

  it('in the second pane', () =>
    step(world, 'names-second-pane', async () => {
      await waitForDrawn('.second-pane .file-name', ALL_NAMES);
    }));

  it('in the search results', () =>
    step(world, 'names-search', async () => {
      await openTab(app, 'tab-1', work);
      await clickOn(app, '.search-box input');
      await typeText(app, 'spaces');
      await pressKeys(app, KEYS.Enter);
      await waitForDrawn('[data-testid="entry"] .file-name', [SPACED, LOOKALIKE]);
      await clickOn(app, '[data-testid="search-clear"]');
      await waitForDrawn('[data-testid="entry"] .file-name', ALL_NAMES);
    }));

  it('in the tab\'s title and the address bar', () =>
    step(world, 'names-tab-breadcrumb', async () => {
      await waitForDrawn('.tab[data-tab-id="tab-4"] .tab-title', [FOLDER]);
      await openTab(app, 'tab-4', join(work, FOLDER));
      await waitFor('the folder in the address bar', async () => (await drawnTexts('.breadcrumb-item')).at(-1) === FOLDER);
    }));

  it('in the preview, the properties dialog and the rename field, which leaves the name alone when it is not changed', () =>
    step(world, 'names-preview-properties-rename', async () => {
      const spaced = join(work, SPACED);
      await openTab(app, 'tab-1', work);
      await clickItem(app, spaced);
      await waitForSelection(app, [spaced]);
      await waitForDrawn('.preview-title', [SPACED]);

      const row = await boxOf(app, itemSelector(spaced));
      await rightClickAt(app, { x: row.left + 60, y: row.top + row.height / 2 });
      await clickOn(app, '[data-testid="context-menu"] [data-action="properties"]');
      await waitForDrawn('[data-testid="properties-dialog"] .properties-name', [SPACED]);
      await pressKeys(app, KEYS.Escape);
      await waitForNoElement(app, '[data-testid="properties-dialog"]');

      await pressKeys(app, KEYS.F2);
      await waitFor('the rename field focused with the name', () =>
        app.session.execute('return document.activeElement?.matches(arguments[0]) && document.activeElement.value === arguments[1];', [
          RENAME_INPUT,
          SPACED,
        ]),
      );
      await pressKeys(app, KEYS.Enter);
      await waitForNoElement(app, RENAME_INPUT);
      // Commands are answered in order: once this one is, a rename sent on Enter has been done.
      await app.invoke('read_directory', { path: work, showHidden: false });
      assert.deepEqual(readdirSync(work).sort(), Object.keys(WORK).map((name) => name.replace(/\/$/, '')).sort());
    }));

  it('in the question about names that already exist', () =>
    step(world, 'names-conflict', async () => {
      const spaced = join(work, SPACED);
      await openTab(app, 'tab-1', work);
      await clickItem(app, spaced);
      await waitForSelection(app, [spaced]);
      await pressKeys(app, KEYS.Control, 'c');
      await openTab(app, 'tab-5', shelf);
      await pressKeys(app, KEYS.Control, 'v');
      await waitForElement(app, '[data-testid="conflict-dialog"]');
      await waitForDrawn('[data-testid="conflict-dialog"] .conflict-name', [SPACED]);
      await clickDialogButton(app, 'conflict-dialog', 'common.cancel');
      await waitForNoElement(app, '[data-testid="conflict-dialog"]');
    }));
});
