// The search's date filter as a person uses it: dates typed into the fields and picked from the
// calendar, each applied by one click of the real pointer on Apply.
import assert from 'node:assert/strict';
import { utimesSync } from 'node:fs';
import { join } from 'node:path';
import { after, before, describe, it } from 'node:test';

import { App, createWorld } from './lib/app.mjs';
import {
  KEYS,
  boxOf,
  captureScreen,
  centreOf,
  clickOn,
  folderTab,
  makeTree,
  pointerClickAt,
  pressKeys,
  sessionDocument,
  step,
  textsOf,
  typeText,
  waitForTexts,
  writeSession,
} from './lib/page.mjs';
import { waitFor } from './lib/processes.mjs';

const NAMES = '[data-testid="entry"] .file-name';
const DATE_FIELDS = '.search-filters-panel .search-filter-date';

describe('the date filter of a search', () => {
  let world;
  let app;
  let work;

  before(async () => {
    world = await createWorld();
    work = join(world.folders.home, 'Work');
    makeTree(work, { 'scan-2019.txt': 'old\n', 'scan-2026.txt': 'new\n', 'other.txt': 'x\n' });
    const at = (text) => new Date(`${text}T12:00:00`);
    utimesSync(join(work, 'scan-2019.txt'), at('2019-06-01'), at('2019-06-01'));
    utimesSync(join(work, 'scan-2026.txt'), at('2026-06-01'), at('2026-06-01'));
    writeSession(world, sessionDocument({ tabs: [folderTab('tab-1', work, 'Work')], activeTabId: 'tab-1', onboardingDone: true }));
    app = await App.launch(world);
    await waitForTexts(app, NAMES, ['other.txt', 'scan-2019.txt', 'scan-2026.txt'], 60000);
  });

  after(async () => {
    await app?.close();
    await world?.stop();
  });

  // Search results come in the order the walk finds them.
  const waitForNames = (expected) =>
    waitFor(`the names ${expected}`, async () => JSON.stringify((await textsOf(app, NAMES)).sort()) === JSON.stringify(expected));

  const pointerClick = async (selector, index = 0) => {
    const box = await waitFor(selector, () =>
      app.session.execute(
        `const element = document.querySelectorAll(arguments[0])[arguments[1]];
         if (!element) return null;
         const box = element.getBoundingClientRect();
         return { left: box.left, top: box.top, width: box.width, height: box.height };`,
        [selector, index],
      ),
    );
    await pointerClickAt(app, centreOf(box));
  };
  const clearAndType = async (index, text) => {
    await pointerClick(DATE_FIELDS, index);
    await waitFor('the date field focused', () =>
      app.session.execute('return document.activeElement === document.querySelectorAll(arguments[0])[arguments[1]];', [DATE_FIELDS, index]),
    );
    await pressKeys(app, KEYS.End);
    for (let i = 0; i < 10; i++) await pressKeys(app, KEYS.Backspace);
    await typeText(app, text);
  };

  it('applies a typed date with one click on Apply, and an empty field looks empty', () =>
    step(world, 'search-date-typed', async () => {
      await clickOn(app, '.search-box input');
      await typeText(app, 'scan');
      await pressKeys(app, KEYS.Enter);
      await waitForNames(['scan-2019.txt', 'scan-2026.txt']);
      await pointerClick('.nav-bar > button:last-child');
      const from = await waitFor('the filter panel', () => boxOf(app, DATE_FIELDS));
      assert.ok(from.width > 0);
      assert.deepEqual(await app.session.execute('return [...document.querySelectorAll(arguments[0])].map((field) => field.value);', [DATE_FIELDS]), ['', '']);

      await clearAndType(1, '20201217');
      assert.equal(await app.session.execute('return document.querySelectorAll(arguments[0])[1].value;', [DATE_FIELDS]), '2020-12-17');
      captureScreen(world, 'search-date-typed');
      await pointerClick('.search-filter-btn-primary');
      await waitForNames(['scan-2019.txt']);
    }));

  it('applies a date picked from the calendar with one click on Apply', () =>
    step(world, 'search-date-picked', async () => {
      await clearAndType(1, '');
      assert.equal(await app.session.execute('return document.querySelectorAll(arguments[0])[1].value;', [DATE_FIELDS]), '');
      await clearAndType(0, '2027-12-01');
      await pointerClick('.search-filter-date-pick', 0);
      await waitFor('the calendar', () => boxOf(app, '.search-filter-calendar [data-date="2027-12-16"]'));
      captureScreen(world, 'search-date-calendar');
      await pointerClick('.search-filter-calendar [data-date="2027-12-16"]');
      await waitFor('the calendar closed', async () => (await boxOf(app, '.search-filter-calendar')) === null);
      assert.equal(await app.session.execute('return document.querySelectorAll(arguments[0])[0].value;', [DATE_FIELDS]), '2027-12-16');
      await pointerClick('.search-filter-btn-primary');
      await waitForNames([]);
    }));
});
