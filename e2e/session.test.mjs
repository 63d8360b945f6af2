// A saved session comes back at the start: its tabs in the strip, the active folder listed from disk.
import assert from 'node:assert/strict';
import { mkdirSync, readdirSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { after, before, describe, it } from 'node:test';

import { App, createWorld } from './lib/app.mjs';
import {
  clickOn,
  folderTab,
  sessionDocument,
  step,
  waitForSession,
  waitForTexts,
  writeSession,
} from './lib/page.mjs';

// Folder name → its entries (a trailing "/" makes a folder). Hidden entries stay out of the list.
const FOLDERS = {
  Projects: ['plan.txt', 'budget.xlsx', 'src/', '.git/'],
  Photos: ['beach.png', 'city.jpg', 'Holidays/', '.thumbs'],
  Music: ['song.mp3', 'album/', 'notes.md'],
};

function makeFolders(home) {
  const paths = {};
  for (const [name, entries] of Object.entries(FOLDERS)) {
    const folder = join(home, name);
    mkdirSync(folder, { recursive: true });
    for (const entry of entries) {
      if (entry.endsWith('/')) mkdirSync(join(folder, entry.slice(0, -1)));
      else writeFileSync(join(folder, entry), `${entry}\n`);
    }
    paths[name] = folder;
  }
  return paths;
}

/** What a person expects to see listed: the visible entries, folders before files, each part by name. */
function expectedRows(folder) {
  const entries = readdirSync(folder, { withFileTypes: true }).filter((entry) => !entry.name.startsWith('.'));
  const byName = (a, b) => a.name.localeCompare(b.name);
  return [...entries.filter((e) => e.isDirectory()).sort(byName), ...entries.filter((e) => !e.isDirectory()).sort(byName)].map(
    (entry) => entry.name,
  );
}

const TAB_TITLES = '[data-testid="title-bar"] .tab .tab-title';
const ACTIVE_TAB_TITLE = '[data-testid="title-bar"] .tab.active .tab-title';
const ROW_NAMES = '[data-testid="entry"] .file-name';

describe('a saved session at the start', () => {
  let world;
  let app;
  let folders;

  before(async () => {
    world = await createWorld();
    folders = makeFolders(world.folders.home);
    writeSession(
      world,
      sessionDocument({
        tabs: [
          folderTab('tab-1', folders.Projects, 'Projects'),
          folderTab('tab-2', folders.Photos, 'Photos'),
          folderTab('tab-3', folders.Music, 'Music'),
        ],
        activeTabId: 'tab-2',
        tabCounter: 3,
        onboardingDone: true,
      }),
    );
    app = await App.launch(world);
  });

  after(async () => {
    await app?.close();
    await world?.stop();
  });

  it('shows the three tabs, the stored one active, with its folder listed from disk', () =>
    step(world, 'session-restored', async () => {
      await waitForTexts(app, TAB_TITLES, ['Projects', 'Photos', 'Music']);
      await waitForTexts(app, ACTIVE_TAB_TITLE, ['Photos']);
      await waitForTexts(app, ROW_NAMES, expectedRows(folders.Photos));
      const onboarding = await app.session.execute('return document.querySelector(\'[data-testid="onboarding"]\') !== null;');
      assert.equal(onboarding, false, 'the welcome dialog covers the restored view');
    }));

  it('lists another tab\'s folder when it is clicked, and saves it as the active tab', () =>
    step(world, 'session-switch-tab', async () => {
      await clickOn(app, '[data-testid="title-bar"] .tab[data-tab-id="tab-3"]');
      await waitForTexts(app, ROW_NAMES, expectedRows(folders.Music));
      const saved = await waitForSession(world, 'the switch saved', (document) => document.activeTabId === 'tab-3');
      assert.deepEqual(
        saved.tabs.map((tab) => [tab.id, tab.path]),
        [
          ['tab-1', folders.Projects],
          ['tab-2', folders.Photos],
          ['tab-3', folders.Music],
        ],
      );
    }));

  it('comes back after a restart as the page itself saved it', () =>
    step(world, 'session-restart', async () => {
      await app.close();
      app = null;
      app = await App.launch(world);
      await waitForTexts(app, TAB_TITLES, ['Projects', 'Photos', 'Music']);
      await waitForTexts(app, ACTIVE_TAB_TITLE, ['Music']);
      await waitForTexts(app, ROW_NAMES, expectedRows(folders.Music));
    }));
});
