// A share whose server stopped answering holds only what touches it: a deletion and a rename of
// items on it stay pending while a new folder and a rename of local items are answered; the
// folder that holds its mount point lists, the mount point drawn as a folder that does not
// answer; and a program whose data folder lies on such a share still ends when its window
// closes, and says what it could not write.
import assert from 'node:assert/strict';
import { existsSync, mkdirSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { after, before, describe, it } from 'node:test';

import { App, createWorld } from './lib/app.mjs';
import { hungMount, noHungMounts } from './lib/hungMount.mjs';
import { folderTab, itemSelector, sessionDocument, step, waitForElement, waitForRowsIn, writeSession } from './lib/page.mjs';
import { isRunning, waitFor } from './lib/processes.mjs';

describe('item changes while a share does not answer', { skip: noHungMounts }, () => {
  let world;
  let app;
  let work;
  let share;
  let mount;

  before(async () => {
    world = await createWorld();
    work = join(world.folders.home, 'Work');
    share = join(world.folders.home, 'Share');
    mkdirSync(work, { recursive: true });
    mkdirSync(share, { recursive: true });
    writeFileSync(join(work, 'a.txt'), 'a');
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

  it('answers changes of local items while changes on the share are pending', { timeout: 120000 }, () =>
    step(world, 'hung-share-changes', async () => {
      await app.session.execute(
        `const [share] = arguments;
         window.__held = {};
         const hold = (key, name, args) => {
           window.__held[key] = 'pending';
           window.__shell.invoke(name, args).then(
             () => { window.__held[key] = 'answered'; },
             (error) => { window.__held[key] = 'failed: ' + error; });
         };
         hold('delete', 'delete_items', { paths: [share + '/old.txt'], toTrash: false });
         hold('rename', 'rename_item', { oldPath: share + '/draft.txt', newName: 'final.txt' });
         return null;`,
        [share],
      );
      const held = () => app.session.execute('return window.__held;');

      const created = await app.invoke('create_folder', { path: work, name: 'New' });
      assert.equal(created.ok, true, created.error);
      const renamed = await app.invoke('rename_item', { oldPath: join(work, 'a.txt'), newName: 'b.txt' });
      assert.equal(renamed.ok, true, renamed.error);
      assert.equal(existsSync(join(work, 'New')), true);
      assert.equal(existsSync(join(work, 'b.txt')), true);
      assert.deepEqual(await held(), { delete: 'pending', rename: 'pending' });

      await mount.release();
      mount = null;
      await waitFor('the changes on the share to fail', async () =>
        Object.values(await held()).every((state) => state.startsWith('failed')),
      );
    }));
});

describe('the folder around a share that does not answer', { skip: noHungMounts }, () => {
  let world;
  let app;
  let around;
  let mount;

  before(async () => {
    world = await createWorld();
    around = join(world.folders.home, 'Around');
    mkdirSync(join(around, 'Share'), { recursive: true });
    writeFileSync(join(around, 'notes.txt'), 'kept');
    mount = await hungMount(join(around, 'Share'));
    writeSession(world, sessionDocument({ tabs: [folderTab('tab-1', around, 'Around')], activeTabId: 'tab-1', tabCounter: 1, onboardingDone: true }));
    app = await App.launch(world);
  });

  after(async () => {
    await mount?.release();
    await app?.close();
    await world?.stop();
  });

  it('lists its other entries and the mount point as a folder that does not answer', { timeout: 120000 }, () =>
    step(world, 'hung-share-around', async () => {
      await waitForRowsIn(app, around, 60000);
      await waitForElement(app, itemSelector(join(around, 'notes.txt')));
      await waitForElement(app, `${itemSelector(join(around, 'Share'))}[data-is-dir="1"][data-not-answering="1"]`);
    }));
});

describe('the end of a run whose data folder does not answer', { skip: noHungMounts }, () => {
  let world;
  let app;
  let mount;

  before(async () => {
    world = await createWorld();
  });

  after(async () => {
    await mount?.release();
    await app?.close();
    await world?.stop();
  });

  it('ends when its window closes and says which stores it could not write', { timeout: 120000 }, async () => {
    app = await App.launch(world);
    const program = app.programPid();
    assert.ok(program, 'program not found');
    mount = await hungMount(world.dataDir);
    await app.session.execute("window.__shell.invoke('save_session', { data: '{}' }); return true;");
    // What the title bar's close button sends; the page is gone before any answer could come.
    await app.session.execute("window.__shell.invoke('plugin:window|close'); return true;");
    await waitFor('the closed program to end', () => !isRunning(program), 60000);
    assert.match(app.driver.output(), /Not written at exit, the data folder did not answer within 5 s: .*save_session/);
  });
});
