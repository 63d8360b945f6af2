// What the person is shown after acting: a typed path that is no folder is refused with the
// reason, kept in the field, and the tab stays where it was, a file no program is registered
// for says why it did not open while a link to a folder opens as that folder, and an item
// revealed from search results is scrolled into view in its long folder.
import assert from 'node:assert/strict';
import { symlinkSync } from 'node:fs';
import { join } from 'node:path';
import { after, before, describe, it } from 'node:test';

import { App, createWorld } from './lib/app.mjs';
import {
  KEYS,
  boxOf,
  clickAt,
  clickItem,
  clickOn,
  doubleClickAt,
  folderTab,
  itemSelector,
  makeTree,
  pressKeys,
  rightClickAt,
  sessionDocument,
  step,
  textsOf,
  typeText,
  waitForElement,
  waitForNoElement,
  waitForRowsIn,
  waitForSelection,
  waitForTexts,
  writeSession,
} from './lib/page.mjs';
import { waitFor } from './lib/processes.mjs';

const MENU = '[data-testid="context-menu"]';
const NOTICE = '[data-testid="toast"].failure .toast-path';
const ACTIVE_TITLE = '[data-testid="title-bar"] .tab.active .tab-title';
const RECENT = '.sidebar-section[data-section="recent"] [data-drop-path]';

// A folder far longer than the window, the item to reveal far down in it.
const LONG = Object.fromEntries(Array.from({ length: 300 }, (_, i) => [`entry-${String(i).padStart(3, '0')}.txt`, `${i}\n`]));
const FAR_DOWN = 'entry-250.txt';

describe('what the person is shown after acting', () => {
  let world;
  let app;
  let work;
  let long;

  before(async () => {
    world = await createWorld();
    work = join(world.folders.home, 'Work');
    long = join(work, 'Long');
    makeTree(work, { 'notes.txt': 'notes\n', 'Long/': LONG });
    // Bytes of no known kind, under a suffix nothing claims: no program is registered for it.
    makeTree(work, { 'readings.zq7': Buffer.from(Array.from({ length: 256 }, (_, i) => i)) });
    symlinkSync(long, join(work, 'Long link'));
    writeSession(
      world,
      sessionDocument({ tabs: [folderTab('tab-1', work, 'Work')], activeTabId: 'tab-1', tabCounter: 1, onboardingDone: true }),
    );
    app = await App.launch(world);
    await waitForRowsIn(app, work, 60000);
  });

  after(async () => {
    await app?.close();
    await world?.stop();
  });

  /** Turns the address bar into its field and types `text` over the whole path, then Enter. */
  async function typeAddress(text) {
    const bar = await waitFor('the address bar', () => boxOf(app, '[data-testid="breadcrumb"]'));
    // Its free space right of the crumbs.
    await clickAt(app, { x: bar.right - 6, y: bar.top + bar.height / 2 });
    await waitFor('the address field focused with its text selected', () =>
      app.session.execute(
        `const field = document.activeElement;
         return field?.matches('.breadcrumb-edit-input') === true && field.selectionStart === 0 && field.selectionEnd === field.value.length;`,
      ),
    );
    await typeText(app, text);
    await pressKeys(app, KEYS.Enter);
  }

  const failureShown = (expected) =>
    waitFor(`the failure notice "${expected}"`, async () => (await textsOf(app, NOTICE))[0] === expected);

  for (const [what, typed, reason] of [
    ['a path that does not exist', () => join(work, 'Nowhere'), (path) => `Path does not exist: ${path}`],
    ['the path of a file', () => join(work, 'notes.txt'), (path) => `Path is not a directory: ${path}`],
    ['a path in the home folder that does not exist', () => '~/Nowhere', () => `Path does not exist: ${join(world.folders.home, 'Nowhere')}`],
  ]) {
    it(`refuses ${what} typed in the address bar, with the reason, and the tab keeps its folder`, () =>
      step(world, 'feedback-typed-refused', async () => {
        const path = typed();
        await typeAddress(path);
        await failureShown(reason(path));
        await waitForTexts(app, ACTIVE_TITLE, ['Work']);
        await waitForRowsIn(app, work);
        // The typed text stays in the field, with the reason beside it, until the person leaves it.
        await waitForTexts(app, '[data-testid="address-refusal"]', [reason(path)]);
        assert.equal(await app.session.execute('return document.querySelector(".breadcrumb-edit-input").value;'), path);
        await pressKeys(app, KEYS.Escape);
        await waitForNoElement(app, '[data-testid="address-refusal"]');
        await waitForTexts(app, '[data-testid="breadcrumb"] .breadcrumb-item:last-child', ['Work']);
        const recent = await app.session.execute(
          'return [...document.querySelectorAll(arguments[0])].map((item) => item.getAttribute("data-drop-path"));',
          [RECENT],
        );
        assert.ok(!recent.includes(path), `Recent lists ${path}: ${JSON.stringify(recent)}`);
      }));
  }

  it('opens a folder typed in the address bar, "~" being the home folder', () =>
    step(world, 'feedback-typed-folder', async () => {
      await typeAddress(long);
      await waitForTexts(app, ACTIVE_TITLE, ['Long']);
      await waitForRowsIn(app, long);
      await waitForElement(app, `${RECENT}[data-drop-path=${JSON.stringify(long)}]`);
      await typeAddress('~/Work');
      await waitForTexts(app, ACTIVE_TITLE, ['Work']);
      await waitForRowsIn(app, work);
    }));

  it('opens a link to a folder with a double click as the folder it leads to', () =>
    step(world, 'feedback-open-folder-link', async () => {
      const link = join(work, 'Long link');
      const row = await waitFor('the link row', () => boxOf(app, itemSelector(link)));
      await doubleClickAt(app, { x: row.left + 60, y: row.top + row.height / 2 });
      await waitForTexts(app, ACTIVE_TITLE, ['Long link']);
      await waitForRowsIn(app, link);
      await typeAddress(work);
      await waitForRowsIn(app, work);
    }));

  it('says why a file no program is registered for did not open', () =>
    step(world, 'feedback-open-failed', async () => {
      const file = join(work, 'readings.zq7');
      await clickItem(app, file);
      await waitForSelection(app, [file]);
      await pressKeys(app, KEYS.Enter);
      await waitFor('a failure notice saying the file cannot be opened', async () =>
        /^Cannot open: ./.test((await textsOf(app, NOTICE))[0] ?? ''),
      );
    }));

  it('scrolls an item revealed from search results into view, far down its long folder', () =>
    step(world, 'feedback-reveal', async () => {
      await clickOn(app, '.search-box input');
      await typeText(app, FAR_DOWN);
      await pressKeys(app, KEYS.Enter);
      await waitForTexts(app, '[data-testid="entry"] .file-name', [FAR_DOWN]);
      const target = join(long, FAR_DOWN);
      const found = await boxOf(app, itemSelector(target));
      await rightClickAt(app, { x: found.left + 60, y: found.top + found.height / 2 });
      await clickOn(app, `${MENU} [data-action="reveal"]`);
      await waitForNoElement(app, MENU);
      await waitForRowsIn(app, long);
      await waitForSelection(app, [target]);
      const list = await boxOf(app, '[data-testid="entry-list"]');
      const header = await boxOf(app, '[data-testid="entry-list"] .file-list-header');
      const row = await boxOf(app, itemSelector(target));
      assert.ok(
        row.top >= header.bottom - 1 && row.bottom <= list.bottom + 1,
        `the revealed row ${JSON.stringify(row)} lies outside the list ${JSON.stringify(list)} below its header`,
      );
    }));
});
