// The window keeps answering while a command waits for the disk: a folder size of a share whose
// server stopped answering stays pending, as long as the share does, and meanwhile other
// commands answer, a click is handled and a further window opens on its folder; the size
// answers once the share fails.
import assert from 'node:assert/strict';
import { mkdirSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { after, before, describe, it } from 'node:test';

import { App, createWorld } from './lib/app.mjs';
import { hungMount, noHungMounts } from './lib/hungMount.mjs';
import { clickItem, folderTab, sessionDocument, step, waitForRowsIn, waitForSelection, writeSession } from './lib/page.mjs';
import { waitFor } from './lib/processes.mjs';
import windowOptions from '../frontend/assets/windowOptions.json' with { type: 'json' };

describe('the window while a command waits for the disk', { skip: noHungMounts }, () => {
  let world;
  let app;
  let work;
  let tree;
  let share;
  let mount;

  before(async () => {
    world = await createWorld();
    work = join(world.folders.home, 'Work');
    tree = join(world.folders.home, 'Tree');
    mkdirSync(work, { recursive: true });
    for (const name of ['a.txt', 'b.txt']) writeFileSync(join(work, name), name);
    share = join(tree, 'share');
    mkdirSync(share, { recursive: true });
    writeFileSync(join(tree, 'kept.bin'), Buffer.alloc(1000));
    writeSession(world, sessionDocument({ tabs: [folderTab('tab-1', work, 'Work')], activeTabId: 'tab-1', tabCounter: 1, onboardingDone: true }));
    app = await App.launch(world);
    await waitForRowsIn(app, work);
    mount = await hungMount(share);
  });

  after(async () => {
    await mount?.release();
    await app?.close();
    await world?.stop();
  });

  // Without an end of its own, a window that stopped answering would hold the test for ever.
  it('answers other commands, clicks and further windows while a folder size is pending', { timeout: 120000 }, () =>
    step(world, 'window-answers-during-size', async () => {
      await app.session.execute(
        `window.__size = 'pending';
         window.__shell.invoke('calculate_dir_size', { path: arguments[0] }).then(
           (bytes) => { window.__size = bytes; },
           (error) => { window.__size = 'failed: ' + error; });`,
        [share],
      );
      const sizeNow = () => app.session.execute('return window.__size;');

      const listed = await app.invoke('read_directory', { path: work, showHidden: false });
      assert.equal(listed.ok, true, listed.error);
      assert.deepEqual(listed.value.slice(1).map((row) => row[0]).sort(), ['a.txt', 'b.txt']);
      assert.equal((await app.invoke('get_parent_path', { path: work })).value, world.folders.home);
      assert.equal(await sizeNow(), 'pending');

      await clickItem(app, join(work, 'b.txt'));
      await waitForSelection(app, [join(work, 'b.txt')]);
      assert.equal(await sizeNow(), 'pending');

      const mainHandle = await app.session.call('GET', '/window');
      const label = 'detached-while-sizing';
      assert.equal((await app.invoke('store_detach_path', { label, path: work })).ok, true);
      const created = await app.invoke('plugin:webview|create_webview_window', { options: { label, ...windowOptions.folder } });
      assert.deepEqual(created, { ok: true, value: null });
      await app.switchToLabel(label, mainHandle);
      try {
        assert.equal(await app.session.execute('return window.__shell.label;'), label);
        await waitForRowsIn(app, work);
        await app.session.execute("window.__shell.invoke('plugin:window|close', {}); return null;");
      } finally {
        await app.session.call('POST', '/window', { handle: mainHandle });
      }
      assert.equal(await sizeNow(), 'pending');

      await mount.release();
      mount = null;
      await waitFor('the folder size', async () => (await sizeNow()) !== 'pending');
      // The share that failed counts nothing; what else the tree holds is counted.
      const sized = await app.invoke('calculate_dir_size', { path: tree });
      assert.deepEqual(sized, { ok: true, value: 1000 });
    }));
});
