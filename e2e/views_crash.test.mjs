// A part of the page that fails while drawing: the crash card takes the page's place, the
// failure reaches the error log, and the card's button loads the page afresh.
import assert from 'node:assert/strict';
import { readFileSync } from 'node:fs';
import { join } from 'node:path';
import { after, before, describe, it } from 'node:test';

import { App, createWorld } from './lib/app.mjs';
import {
  captureScreen,
  clickOn,
  folderTab,
  makeTree,
  sessionDocument,
  step,
  waitForElement,
  waitForNoElement,
  waitForRowsIn,
  waitForTexts,
  writeSession,
} from './lib/page.mjs';
import { waitFor } from './lib/processes.mjs';

const CRASH = '[data-testid="crash-screen"]';

function loggedEntries(world) {
  try {
    return readFileSync(join(world.dataDir, 'logs', 'errors.log'), 'utf8')
      .split('\n')
      .filter((line) => line !== '')
      .map((line) => JSON.parse(line));
  } catch (error) {
    if (error.code === 'ENOENT') return [];
    throw error;
  }
}

describe('a failure while drawing', () => {
  let world;
  let app;
  let folder;
  let session;

  before(async () => {
    world = await createWorld();
    folder = join(world.folders.home, 'Papers');
    makeTree(folder, { 'letter.txt': 'dear\n' });
    session = (fields) =>
      sessionDocument({ tabs: [folderTab('tab-1', folder, 'Papers')], onboardingDone: true, ...fields });
    // A hand-edited session: a number among the recent folders. The store takes the list as
    // it is (it checks only that a list is there); the sidebar fails to draw its label.
    writeSession(world, session({ recentPaths: [folder, 42] }));
    app = await App.launch(world, { ready: CRASH });
  });

  after(async () => {
    await app?.close();
    await world?.stop();
  });

  it('shows the crash card instead of the page and logs the failure with its components', () =>
    step(world, 'views-crash-card', async () => {
      await waitForTexts(app, `${CRASH} .crash-title`, ['Что-то пошло не так']);
      await waitForTexts(app, `${CRASH} .crash-hint`, ['Ошибка записана в лог. Попробуйте перезапустить.']);
      const [message] = await app.session.execute('return [document.querySelector(".crash-msg").textContent];');
      assert.match(message, /is not a function/);
      assert.equal(await app.session.execute('return document.querySelector(\'[data-testid="title-bar"]\') === null;'), true);
      captureScreen(world, 'views-crash-card');
      const entry = await waitFor('the crash in the error log', () =>
        loggedEntries(world).find((logged) => logged.kind === 'js' && logged.message.startsWith('Render crash: ')),
      );
      assert.ok(entry.message.includes(message), entry.message);
      // After the error's stack comes the stack of components; the built page's own names are
      // minified, the elements they drew are not.
      const components = entry.message.slice(entry.message.indexOf('\n\n') + 2);
      assert.match(components, /^div$/m, `no component stack in ${entry.message}`);
    }));

  it('loads the page afresh from its button, which then starts from the mended session', () =>
    step(world, 'views-crash-reload', async () => {
      writeSession(world, session({ recentPaths: [folder] }));
      await clickOn(app, `${CRASH} button`);
      await waitForElement(app, '[data-testid="title-bar"]', 60000);
      await waitForNoElement(app, CRASH);
      await waitForRowsIn(app, folder);
      captureScreen(world, 'views-crash-reloaded');
    }));
});
