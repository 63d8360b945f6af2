// Further windows opened by the page: a folder window of its own and the tab-drag ghost, with
// the grants each label gets.
import assert from 'node:assert/strict';
import { mkdirSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { after, before, describe, it } from 'node:test';

import { App, createWorld } from './lib/app.mjs';
import { step, waitForRowsIn } from './lib/page.mjs';
import { waitFor } from './lib/processes.mjs';
import { atomsOf, pixelAt, windowsOfProcess } from './lib/x11.mjs';
import windowOptions from '../frontend/assets/windowOptions.json' with { type: 'json' };

// The page's own options of these windows.
const { folder: FOLDER_WINDOW, ghost: GHOST_WINDOW } = windowOptions;

const ghostOptions = (label, title, x, y) => ({ label, url: `ghost.html#${encodeURIComponent(title)}`, x, y, ...GHOST_WINDOW });

const near = (actual, expected, tolerance = 6) =>
  actual.every((channel, index) => Math.abs(channel - expected[index]) <= tolerance);

describe('further windows', () => {
  let world;
  let app;
  let mainHandle;

  before(async () => {
    world = await createWorld({ compositor: true });
    app = await App.launch(world);
    mainHandle = await app.session.call('GET', '/window');
  });

  after(async () => {
    await app?.close();
    await world?.stop();
  });

  const switchTo = (handle) => app.session.call('POST', '/window', { handle });

  const switchToLabel = (label) => app.switchToLabel(label, mainHandle);

  const ghostWindow = () => windowsOfProcess(world, app.programPid()).find((w) => w.width === 240 && w.height === 44);

  it('opens a folder window of its own size that takes the folder stored for it', () =>
    step(world, 'detached-window', async () => {
      const folder = join(world.folders.home, 'Projects');
      mkdirSync(folder, { recursive: true });
      writeFileSync(join(folder, 'plan.txt'), 'plan');
      const label = `detached-${Date.now()}`;
      assert.deepEqual(await app.invoke('store_detach_path', { label, path: folder }), { ok: true, value: null });
      const created = await app.invoke('plugin:webview|create_webview_window', { options: { label, ...FOLDER_WINDOW } });
      assert.deepEqual(created, { ok: true, value: null });

      await switchToLabel(label);
      try {
        assert.deepEqual(await app.session.execute('return [innerWidth, innerHeight];'), [1280, 800]);
        await waitForRowsIn(app, folder);
        // A further window may open windows but not through the main window's own grant.
        const refused = await app.invoke('plugin:window|create', { options: { label: `detached-x${Date.now()}` } });
        assert.deepEqual(refused, { ok: false, error: 'Command plugin:window|create not allowed by ACL' });
        // The window goes before it could answer.
        await app.session.execute("window.__shell.invoke('plugin:window|close', {}); return null;");
      } finally {
        await switchTo(mainHandle);
      }
      // The folder was handed over: nothing is left stored for the label.
      assert.deepEqual(await app.invoke('get_detach_path', {}), { ok: true, value: null });
    }));

  it('refuses a window that would show another origin or reuse a label', () =>
    step(world, 'window-refusals', async () => {
      const cases = [
        [{ label: `detached-${Date.now()}`, url: 'https://example.invalid/' }, "a window's page must be one of the application's own"],
        [{ label: 'main' }, 'a window with label `main` already exists'],
        [{ label: 'bad label' }, 'a window label holds only letters, digits and - / : _, not `bad label`'],
        [{ url: 'index.html' }, 'a window needs a label'],
      ];
      for (const [options, error] of cases) {
        assert.deepEqual(await app.invoke('plugin:webview|create_webview_window', { options }), { ok: false, error });
      }
    }));

  it('shows the drag ghost transparent at its position, moves, hides and closes it', () =>
    step(world, 'ghost-window', async () => {
      const [x, y] = [300, 200];
      const under = pixelAt(world, x, y);
      const label = `tab-ghost-${Date.now()}`;
      const title = '<b>Reports</b> & more';
      const created = await app.invoke('plugin:webview|create_webview_window', { options: ghostOptions(label, title, x, y) });
      assert.deepEqual(created, { ok: true, value: null });

      const shown = await waitFor('the ghost window', () => {
        const ghost = ghostWindow();
        return ghost?.mapped ? ghost : null;
      });
      assert.deepEqual([shown.x, shown.y], [x, y]);
      const state = atomsOf(world, shown.id, '_NET_WM_STATE');
      assert.ok(state.includes('_NET_WM_STATE_ABOVE') && state.includes('_NET_WM_STATE_SKIP_TASKBAR'), state.join());

      await switchToLabel(label);
      try {
        // The title is text, never markup; and a window without grants reaches no shell command.
        const pill = await app.session.execute(
          `const title = document.querySelector('[data-testid="ghost-title"]');
           return { text: title.textContent, elements: title.children.length };`,
        );
        assert.deepEqual(pill, { text: title, elements: 0 });
        const refused = await app.invoke('plugin:event|listen', { event: 'open-target', handler: 1 });
        assert.deepEqual(refused, { ok: false, error: 'Command plugin:event|listen not allowed by ACL' });
        assert.equal((await app.invoke('get_log_path', {})).ok, true);
      } finally {
        await switchTo(mainHandle);
      }

      // The pill's rounded corner lets the main window show through; its inside is the pill.
      await waitFor('the pill drawn', () => near(pixelAt(world, x + 4, y + 16), [0x2b, 0x2b, 0x33]));
      assert.ok(near(pixelAt(world, x, y), under), `corner ${pixelAt(world, x, y)} differs from ${under}`);

      assert.equal((await app.invoke('plugin:window|set_position', { label, value: { Logical: { x: 520, y: 340 } } })).ok, true);
      await waitFor('the ghost moved', () => ghostWindow()?.x === 520 && ghostWindow()?.y === 340);

      assert.equal((await app.invoke('plugin:window|hide', { label })).ok, true);
      await waitFor('the ghost hidden', () => ghostWindow()?.mapped === false);
      assert.equal((await app.invoke('plugin:window|show', { label })).ok, true);
      await waitFor('the ghost shown again', () => ghostWindow()?.mapped === true);

      assert.equal((await app.invoke('plugin:window|close', { label })).ok, true);
      await waitFor('the ghost gone', () => ghostWindow() === undefined);
      assert.deepEqual(await app.invoke('plugin:window|show', { label }), { ok: false, error: 'window not found' });
    }));
});
