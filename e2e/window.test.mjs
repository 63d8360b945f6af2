// The main window opens on the application's page and drives its own frame.
import assert from 'node:assert/strict';
import { after, before, describe, it } from 'node:test';

import { execFileSync } from 'node:child_process';

import { App, createWorld } from './lib/app.mjs';
import { step } from './lib/page.mjs';

describe('the main window', () => {
  let world;
  let app;

  before(async () => {
    world = await createWorld();
    app = await App.launch(world);
  });

  after(async () => {
    await app?.close();
    await world?.stop();
  });

  it('shows the page of the application origin with its own title bar', () =>
    step(world, 'main-window-page', async () => {
      const titleBar = await app.session.find('[data-testid="title-bar"]');
      assert.ok(titleBar, 'no title bar');
      assert.equal(await app.session.displayed(titleBar), true);
      const { y, height } = await app.session.rect(titleBar);
      assert.equal(y, 0);
      assert.ok(height > 0);
      assert.equal(await app.session.title(), 'Zemrath Tovimark');
      const page = await app.session.execute('return { origin: location.origin, label: window.__shell.label };');
      assert.deepEqual(page, { origin: 'app://localhost', label: 'main' });
    }));

  it('fills the window with the configured size', () =>
    step(world, 'main-window-size', async () => {
      const size = await app.session.execute('return [window.innerWidth, window.innerHeight];');
      assert.deepEqual(size, [1280, 800]);
    }));

  it('keeps the page on its own origin when it tries to navigate away', () =>
    step(world, 'main-window-navigation', async () => {
      // The navigation's own task runs before the script's answer, and the shell decides as the
      // page asks: once the answer is back, the decision is made, and the next command reaches
      // the page after it. A navigation let through begins with "beforeunload".
      await app.session.executeAsync(`
        const [done] = arguments;
        window.addEventListener('beforeunload', () => (window.leavingTheOrigin = true));
        location.href = 'https://example.invalid/';
        setTimeout(done, 0);`);
      const page = await app.session.execute('return { origin: location.origin, leaving: window.leavingTheOrigin === true };');
      assert.deepEqual(page, { origin: 'app://localhost', leaving: false });
    }));

  it('carries the application image as its window icon', () =>
    step(world, 'main-window-icon', async () => {
      const x11 = (command, ...args) => execFileSync(command, args, { env: world.env }).toString();
      const windows = x11('xdotool', 'search', '--name', '^Zemrath Tovimark$').trim().split('\n');
      // The first icon's width and height (xprop draws icons only on a UTF-8 terminal).
      const icons = windows.map((id) => x11('xprop', '-id', id, '-f', '_NET_WM_ICON', '32c', ' $0 $1', '_NET_WM_ICON'));
      assert.ok(icons.some((icon) => icon.endsWith('(CARDINAL) 256 256')), icons.join('\n'));
    }));
});
