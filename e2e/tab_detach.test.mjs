// Dragging a tab out of the strip: a ghost follows the pointer outside the window, and the
// release opens the tab's folder in a window of its own, beside this one, that leaves this
// window's tabs alone.
import assert from 'node:assert/strict';
import { mkdirSync, writeFileSync } from 'node:fs';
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
  pressKeys,
  readSessionText,
  sessionDocument,
  step,
  translation,
  waitForRowsIn,
  waitForSession,
  waitForTexts,
  writeSession,
} from './lib/page.mjs';
import { Pointer } from './lib/pointer.mjs';
import { waitFor } from './lib/processes.mjs';
import { windowsOfProcess } from './lib/x11.mjs';

const TAB_TITLES = '[data-testid="title-bar"] .tab .tab-title';

describe('a tab dragged out of the window', () => {
  let world;
  let app;
  let folders;
  let mainHandle;

  before(async () => {
    world = await createWorld();
    folders = {};
    for (const name of ['Projects', 'Photos', 'PDFs']) {
      folders[name] = join(world.folders.home, name);
      mkdirSync(folders[name], { recursive: true });
      writeFileSync(join(folders[name], `${name.toLowerCase()}.txt`), name);
    }
    writeSession(
      world,
      sessionDocument({
        tabs: [folderTab('tab-1', folders.Projects, 'Projects'), folderTab('tab-2', folders.Photos, 'Photos')],
        activeTabId: 'tab-1',
        tabCounter: 2,
        onboardingDone: true,
      }),
    );
    app = await App.launch(world);
    mainHandle = await app.session.call('GET', '/window');
  });

  after(async () => {
    await app?.close();
    await world?.stop();
  });

  const windows = () => windowsOfProcess(world, app.programPid()).filter((w) => w.mapped && w.width > 10);
  const mainWindow = () => windows().find((w) => w.width === 1280);
  const ghost = () => windows().find((w) => w.width === 240 && w.height === 44);

  const pageGeometry = () => app.session.execute('return { x: screenX, y: screenY, width: innerWidth, height: innerHeight };');

  // The screen point of the middle of the tab titled `title`.
  async function tabOnScreen(title) {
    const index = (await app.session.execute(
      `return [...document.querySelectorAll(arguments[0])].map((t) => t.textContent);`, [TAB_TITLES])).indexOf(title);
    const box = await boxOf(app, `[data-testid="title-bar"] .tab:nth-of-type(${index + 1})`);
    const { x, y } = mainWindow();
    const centre = centreOf(box);
    return { x: Math.round(x + centre.x), y: Math.round(y + centre.y) };
  }

  /** Drags the tab titled `title` out above the window with the real pointer and lets go there. */
  async function dragOut(title) {
    const from = await tabOnScreen(title);
    const outside = { x: from.x + 40, y: mainWindow().y - 60 };
    const pointer = new Pointer(world.env);
    await pointer.press(from);
    await pointer.run('mousemove', from.x + 10, from.y + 10);
    await pointer.run('mousemove', outside.x, outside.y);
    await pointer.run('mousemove', outside.x + 4, outside.y + 2);
    const shown = await waitFor('the drag ghost', () => ghost() ?? null);
    assert.deepEqual([shown.x, shown.y], [outside.x + 4 + 16, outside.y + 2 + 16]);
    await pointer.run('mouseup', 1);
  }

  /** Switches the session to the window that is not the main one, once it is there. */
  async function switchToNewWindow() {
    const handles = await waitFor('the new window', async () => {
      const all = await app.session.call('GET', '/window/handles');
      return all.length === 2 ? all : null;
    });
    await app.session.call('POST', '/window', { handle: handles.find((handle) => handle !== mainHandle) });
  }

  it('opens the folder in a new window and closes the tab here', () =>
    step(world, 'tab-detach', async () => {
      await waitForTexts(app, TAB_TITLES, ['Projects', 'Photos']);
      await dragOut('Photos');
      await waitForTexts(app, TAB_TITLES, ['Projects']);
      await waitFor('the ghost gone', () => ghost() === undefined);
      await switchToNewWindow();
      try {
        assert.match(await app.session.execute('return window.__shell.label;'), /^detached-\d+$/);
        await waitForRowsIn(app, folders.Photos);
        captureScreen(world, 'tab-detached');
      } finally {
        await app.session.call('POST', '/window', { handle: mainHandle });
      }
    }));

  it('does nothing when the window holds only that tab', () =>
    step(world, 'tab-detach-last', async () => {
      await waitForTexts(app, TAB_TITLES, ['Projects']);
      const before = (await app.session.call('GET', '/window/handles')).length;
      const from = await tabOnScreen('Projects');
      const pointer = new Pointer(world.env);
      await pointer.press(from);
      await pointer.run('mousemove', from.x + 10, from.y + 10);
      await pointer.run('mousemove', from.x + 40, mainWindow().y - 60);
      await pointer.run('mousemove', from.x + 44, mainWindow().y - 58);
      assert.equal(ghost(), undefined);
      await pointer.run('mouseup', 1);
      await waitForTexts(app, TAB_TITLES, ['Projects']);
      assert.equal((await app.session.call('GET', '/window/handles')).length, before);
    }));

  it('leaves the tabs of this window as they were through the life of the new one and a restart', () =>
    step(world, 'tab-detach-session', async () => {
      const mainTabs = [
        folderTab('tab-1', folders.Projects, 'Projects'),
        folderTab('tab-2', folders.Photos, 'Photos'),
        folderTab('tab-3', folders.PDFs, 'PDFs'),
      ];
      await app.close();
      app = null;
      writeSession(world, sessionDocument({ tabs: mainTabs, activeTabId: 'tab-3', tabCounter: 3, onboardingDone: true }));
      app = await App.launch(world);
      mainHandle = await app.session.call('GET', '/window');
      await waitForRowsIn(app, folders.PDFs);
      const main = await pageGeometry();

      await dragOut('Photos');
      await waitForTexts(app, TAB_TITLES, ['Projects', 'PDFs']);
      const kept = await waitForSession(world, 'the moved tab gone from the session', (document) => document.tabs.length === 2);
      assert.deepEqual([kept.tabs.map((tab) => tab.title), kept.activeTabId], [['Projects', 'PDFs'], 'tab-3']);

      await switchToNewWindow();
      try {
        await waitForRowsIn(app, folders.Photos);
        // Only the folder it was opened for, in a window that leaves the first one in sight.
        assert.deepEqual(await app.session.execute(`return [...document.querySelectorAll(arguments[0])].map((t) => t.textContent);`, [TAB_TITLES]), ['Photos']);
        const further = await pageGeometry();
        assert.ok(further.x > main.x && further.y > main.y, `the new window at ${further.x},${further.y}, the first at ${main.x},${main.y}`);
        // What it saves is its settings: a new tab there and hidden items shown there.
        await pressKeys(app, KEYS.Control, 't');
        await waitForTexts(app, TAB_TITLES, ['Photos', 'Photos']);
        await clickOn(app, `.toolbar .toolbar-btn[data-tip="${translation('en', 'toolbarCfg.hidden')}"]`);
        await waitForSession(world, 'the setting of the new window saved', (document) => document.showHidden === true);
        await app.session.execute("window.__shell.invoke('plugin:window|close', {}); return null;");
      } finally {
        await app.session.call('POST', '/window', { handle: mainHandle });
      }
      await waitFor('the new window gone', async () => (await app.session.call('GET', '/window/handles')).length === 1);
      const saved = JSON.parse(readSessionText(world));
      assert.deepEqual([saved.tabs.map((tab) => tab.path), saved.activeTabId], [[folders.Projects, folders.PDFs], 'tab-3']);

      await app.close();
      app = null;
      app = await App.launch(world);
      mainHandle = await app.session.call('GET', '/window');
      await waitForTexts(app, TAB_TITLES, ['Projects', 'PDFs']);
      await waitForTexts(app, '[data-testid="title-bar"] .tab.active .tab-title', ['PDFs']);
      await waitForRowsIn(app, folders.PDFs);
    }));
});
