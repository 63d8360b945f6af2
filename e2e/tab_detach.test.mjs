// Dragging a tab out of the strip: a ghost follows the pointer outside the window, and the
// release opens the tab's folder in a window of its own.
import assert from 'node:assert/strict';
import { mkdirSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { after, before, describe, it } from 'node:test';

import { App, createWorld } from './lib/app.mjs';
import { boxOf, captureScreen, centreOf, folderTab, sessionDocument, step, waitForRowsIn, waitForTexts, writeSession } from './lib/page.mjs';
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
    for (const name of ['Projects', 'Photos']) {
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

  // The screen point of the middle of the tab titled `title`.
  async function tabOnScreen(title) {
    const index = (await app.session.execute(
      `return [...document.querySelectorAll(arguments[0])].map((t) => t.textContent);`, [TAB_TITLES])).indexOf(title);
    const box = await boxOf(app, `[data-testid="title-bar"] .tab:nth-of-type(${index + 1})`);
    const { x, y } = mainWindow();
    const centre = centreOf(box);
    return { x: Math.round(x + centre.x), y: Math.round(y + centre.y) };
  }

  it('opens the folder in a new window and closes the tab here', () =>
    step(world, 'tab-detach', async () => {
      await waitForTexts(app, TAB_TITLES, ['Projects', 'Photos']);
      const from = await tabOnScreen('Photos');
      const outside = { x: from.x + 40, y: mainWindow().y - 60 };
      const pointer = new Pointer(world.env);
      await pointer.press(from);
      await pointer.run('mousemove', from.x + 10, from.y + 10);
      await pointer.run('mousemove', outside.x, outside.y);
      await pointer.run('mousemove', outside.x + 4, outside.y + 2);
      const shown = await waitFor('the drag ghost', () => ghost() ?? null);
      assert.deepEqual([shown.x, shown.y], [outside.x + 4 + 16, outside.y + 2 + 16]);
      await pointer.run('mouseup', 1);

      await waitForTexts(app, TAB_TITLES, ['Projects']);
      await waitFor('the ghost gone', () => ghost() === undefined);
      const handles = await waitFor('the new window', async () => {
        const all = await app.session.call('GET', '/window/handles');
        return all.length === 2 ? all : null;
      });
      await app.session.call('POST', '/window', { handle: handles.find((handle) => handle !== mainHandle) });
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
});
