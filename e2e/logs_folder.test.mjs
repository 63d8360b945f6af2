// Settings → "Open log folder" on a desktop with no program for folders (no file manager is
// registered here, as under a bare window manager): the program, a file manager itself, opens
// the folder in a new tab of its window.
import assert from 'node:assert/strict';
import { mkdirSync } from 'node:fs';
import { join } from 'node:path';
import { after, before, describe, it } from 'node:test';

import { App, createWorld } from './lib/app.mjs';
import { clickOn, folderTab, sessionDocument, step, translation, waitForSession, waitForXPath, writeSession } from './lib/page.mjs';

describe('the logs folder', () => {
  let world;
  let app;

  before(async () => {
    world = await createWorld();
    const documents = join(world.folders.home, 'Documents');
    mkdirSync(documents);
    writeSession(world, sessionDocument({ tabs: [folderTab('tab-1', documents, 'Documents')], onboardingDone: true }));
    app = await App.launch(world);
  });

  after(async () => {
    await app?.close();
    await world?.stop();
  });

  it('opens in a tab of this program where the desktop has nothing to open folders with', () =>
    step(world, 'logs-folder-in-a-tab', async () => {
      await clickOn(app, `.toolbar .toolbar-btn[data-tip="${translation('en', 'settings.title')}"]`);
      await clickOn(app, '.settings-nav-item[data-section="about"]');
      const open = await waitForXPath(
        app,
        `//button[contains(concat(' ', @class, ' '), ' settings-btn ') and normalize-space()='${translation('en', 'settings.openLogs')}']`,
      );
      await app.session.click(open);
      const logs = join(world.dataDir, 'logs');
      const saved = await waitForSession(world, 'a tab of the logs folder', (document) => document.tabs.some((tab) => tab.path === logs));
      assert.equal(saved.tabs.filter((tab) => tab.path === logs).length, 1);
    }));
});
