// Watching a folder from the page: one debounced notice per burst, sent only to the page that
// asked, ended by closing the watch, by a reload or by closing the window; and, as a user, a
// file made on disk shows up in the open folder's list without a click.
import assert from 'node:assert/strict';
import { mkdirSync, readFileSync, readdirSync, readlinkSync, statSync, unlinkSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { after, before, describe, it } from 'node:test';

import { App, createWorld } from './lib/app.mjs';
import { folderTab, sessionDocument, step, waitForTexts, writeSession } from './lib/page.mjs';
import { waitFor } from './lib/processes.mjs';

const ROW_NAMES = '[data-testid="entry"] .file-name';

/** The kernel's device number of a folder as inotify's fdinfo prints it. */
function kernelDevice(dev) {
  const major = Math.floor(dev / 256) & 0xfff;
  const minor = (dev & 0xff) | (Math.floor(dev / 4096) & 0xfff00);
  return major * 2 ** 20 + minor;
}

/** How many inotify watches the process `pid` holds on the folder `path`. */
function watchesOn(pid, path) {
  const { ino, dev } = statSync(path);
  const wanted = `ino:${ino.toString(16)} sdev:${kernelDevice(dev).toString(16)} `;
  let count = 0;
  for (const fd of readdirSync(`/proc/${pid}/fd`)) {
    let target = '';
    try {
      target = readlinkSync(`/proc/${pid}/fd/${fd}`);
    } catch {
      continue;
    }
    if (target !== 'anon_inode:inotify') continue;
    const info = readFileSync(`/proc/${pid}/fdinfo/${fd}`, 'utf8');
    count += info.split('\n').filter((line) => line.startsWith('inotify wd:') && line.includes(wanted)).length;
  }
  return count;
}

describe('watching a folder', () => {
  let world;
  let app;
  let pid;
  let outside;
  let live;
  let mainHandle;

  before(async () => {
    world = await createWorld();
    // Outside the home folder: the page's own watch of its shown folder never lands there.
    outside = join(world.root, 'outside');
    mkdirSync(outside);
    live = join(world.folders.home, 'Live');
    mkdirSync(live);
    writeFileSync(join(live, 'first.txt'), 'first');
    writeSession(
      world,
      sessionDocument({ tabs: [folderTab('tab-1', live, 'Live')], activeTabId: 'tab-1', tabCounter: 1, onboardingDone: true }),
    );
    app = await App.launch(world);
    pid = app.programPid();
    mainHandle = await app.session.call('GET', '/window');
  });

  after(async () => {
    await app?.close();
    await world?.stop();
  });

  let folderCount = 0;
  const freshFolder = () => {
    folderCount += 1;
    const folder = join(outside, `w${folderCount}`);
    mkdirSync(folder);
    return folder;
  };

  /** Starts a watch from the current page; notices pile up in the page under the channel id. */
  const startWatch = (folder, delayMs, extra = {}) =>
    app.session.executeAsync(
      `const [folder, delayMs, extra, done] = arguments;
       window.__notices = window.__notices || {};
       const channel = window.__shell.channel((notice) => window.__notices[channel].push(notice));
       window.__notices[channel] = [];
       window.__shell
         .invoke('plugin:fs|watch', { paths: [folder], options: { recursive: false, delayMs, ...extra }, onEvent: channel })
         .then((rid) => done({ ok: true, rid, channel }), (error) => done({ ok: false, error: String(error), channel }));`,
      [folder, delayMs, extra],
    );

  const noticesOf = (channel) => app.session.execute('return window.__notices[arguments[0]];', [channel]);

  /** The notices of `channel` once there are `count` of them. */
  async function waitForNotices(channel, count) {
    let seen = [];
    await waitFor(`${count} notices`, async () => (seen = await noticesOf(channel)).length >= count);
    return seen;
  }

  async function watching(folder, delayMs) {
    const watch = await startWatch(folder, delayMs);
    assert.equal(watch.ok, true, watch.error);
    assert.equal(typeof watch.rid, 'number');
    return watch;
  }

  it('reports a created file once, a delay after it was made', () =>
    step(world, 'watch-one-file', async () => {
      const folder = freshFolder();
      const watch = await watching(folder, 300);
      assert.equal(watchesOn(pid, folder), 1);
      writeFileSync(join(folder, 'new.txt'), 'new');
      assert.deepEqual(await waitForNotices(watch.channel, 1), [{ paths: [join(folder, 'new.txt')] }]);
      // Notices come in order: the marker's notice is the next one only if no second came for new.txt.
      writeFileSync(join(folder, 'marker'), '');
      assert.deepEqual(await waitForNotices(watch.channel, 2), [
        { paths: [join(folder, 'new.txt')] },
        { paths: [join(folder, 'marker')] },
      ]);
      assert.deepEqual(await app.invoke('plugin:resources|close', { rid: watch.rid }), { ok: true, value: null });
    }));

  it('folds a burst of ten files into one notice', () =>
    step(world, 'watch-burst', async () => {
      const folder = freshFolder();
      // Ten small files take far less than the delay to write.
      const watch = await watching(folder, 1000);
      const names = Array.from({ length: 10 }, (_, i) => join(folder, `burst-${i}.txt`));
      for (const name of names) writeFileSync(name, 'burst');
      assert.deepEqual(await waitForNotices(watch.channel, 1), [{ paths: names }]);
      writeFileSync(join(folder, 'marker'), '');
      const notices = await waitForNotices(watch.channel, 2);
      assert.deepEqual(notices, [{ paths: names }, { paths: [join(folder, 'marker')] }]);
      assert.deepEqual(await app.invoke('plugin:fs|unwatch', { rid: watch.rid }), { ok: true, value: null });
    }));

  it('sends nothing more once the watch is closed, and gives the watch back', () =>
    step(world, 'watch-closed', async () => {
      const folder = freshFolder();
      const closed = await watching(folder, 100);
      assert.deepEqual(await app.invoke('plugin:resources|close', { rid: closed.rid }), { ok: true, value: null });
      assert.equal(watchesOn(pid, folder), 0);
      assert.deepEqual(await app.invoke('plugin:resources|close', { rid: closed.rid }), {
        ok: false,
        error: `no open resource has id ${closed.rid}`,
      });
      writeFileSync(join(folder, 'after-close.txt'), 'x');
      // A watch that is still open sees the next change; the closed one, whose page channel is
      // still there to receive, got nothing.
      const open = await watching(folder, 100);
      writeFileSync(join(folder, 'later.txt'), 'x');
      await waitForNotices(open.channel, 1);
      assert.deepEqual(await noticesOf(closed.channel), []);
      await app.invoke('plugin:fs|unwatch', { rid: open.rid });
      assert.equal(watchesOn(pid, folder), 0);
    }));

  it('refuses a recursive watch and what is not a folder, and allows any folder', () =>
    step(world, 'watch-refusals', async () => {
      const folder = freshFolder();
      writeFileSync(join(folder, 'file.txt'), 'x');
      const refusals = [
        [folder, { recursive: true }, 'recursive watching is not supported: watch one folder'],
        [join(folder, 'file.txt'), {}, `not a folder: ${join(folder, 'file.txt')}`],
        [join(folder, 'missing'), {}, `cannot watch ${join(folder, 'missing')}: No such file or directory (os error 2)`],
        ['relative/folder', {}, 'watch needs an absolute folder path, not relative/folder'],
        [`${folder}\u0000junk`, {}, 'argument paths: invalid value: a string holding a NUL character, expected a path, which cannot hold one'],
      ];
      for (const [path, extra, error] of refusals) {
        const watch = await startWatch(path, 300, extra);
        assert.deepEqual([watch.ok, watch.error], [false, error], path);
      }
      const malformed = [
        [{ paths: [folder, outside], options: { delayMs: 300 }, onEvent: 1 }, 'watch needs paths: a list of one folder'],
        [{ paths: [folder], options: { delayMs: -1 }, onEvent: 1 }, 'watch option delayMs must be a whole number of milliseconds up to 86400000'],
        [{ paths: [folder], options: { delayMs: 300 } }, 'missing id argument onEvent'],
      ];
      for (const [args, error] of malformed) {
        assert.deepEqual(await app.invoke('plugin:fs|watch', args), { ok: false, error }, JSON.stringify(args));
      }
      assert.equal(watchesOn(pid, folder), 0);

      const dotFolder = join(world.folders.home, '.hidden');
      mkdirSync(dotFolder);
      for (const path of [dotFolder, '/', '/dev/shm']) {
        const watch = await watching(path, 300);
        assert.deepEqual(await app.invoke('plugin:resources|close', { rid: watch.rid }), { ok: true, value: null }, path);
      }
    }));

  it("ends every watch of a page when it reloads", () =>
    step(world, 'watch-reload', async () => {
      const folders = [freshFolder(), freshFolder()];
      for (const folder of folders) await watching(folder, 300);
      assert.deepEqual(folders.map((folder) => watchesOn(pid, folder)), [1, 1]);
      await app.session.execute('location.reload();');
      await waitFor('the reloaded page', () =>
        app.session.execute('return !!(window.__shell && !window.__notices && document.querySelector(\'[data-testid="title-bar"]\'));'),
      );
      await waitFor('the watches to end', () => folders.every((folder) => watchesOn(pid, folder) === 0));
    }));

  it('ends the watches of a window that closes, and only those', () =>
    step(world, 'watch-window-close', async () => {
      const mainFolder = freshFolder();
      const detachedFolder = freshFolder();
      const mainWatch = await watching(mainFolder, 100);
      const label = `detached-${Date.now()}`;
      const created = await app.invoke('plugin:webview|create_webview_window', { options: { label, url: 'index.html' } });
      assert.deepEqual(created, { ok: true, value: null });
      await waitFor(`the page of ${label}`, async () => {
        for (const handle of await app.session.call('GET', '/window/handles')) {
          await app.session.call('POST', '/window', { handle });
          if ((await app.session.execute('return window.__shell ? window.__shell.label : null;')) === label) return true;
        }
        return false;
      });
      try {
        const detachedWatch = await watching(detachedFolder, 100);
        // The main page's watch reports to the main page alone.
        writeFileSync(join(mainFolder, 'main-only.txt'), 'x');
        writeFileSync(join(detachedFolder, 'detached-only.txt'), 'x');
        assert.deepEqual(await waitForNotices(detachedWatch.channel, 1), [{ paths: [join(detachedFolder, 'detached-only.txt')] }]);
      } finally {
        await app.session.call('POST', '/window', { handle: mainHandle });
      }
      assert.deepEqual(await waitForNotices(mainWatch.channel, 1), [{ paths: [join(mainFolder, 'main-only.txt')] }]);
      assert.deepEqual(await app.invoke('plugin:window|close', { label }), { ok: true, value: null });
      await waitFor('the closed window\'s watch to end', () => watchesOn(pid, detachedFolder) === 0);
      assert.equal(watchesOn(pid, mainFolder), 1);
      await app.invoke('plugin:resources|close', { rid: mainWatch.rid });
    }));

  it('shows a file made on disk in the open folder without a click', () =>
    step(world, 'watch-user-list', async () => {
      await waitForTexts(app, ROW_NAMES, ['first.txt'], 60000);
      writeFileSync(join(live, 'second.txt'), 'made outside the program');
      await waitForTexts(app, ROW_NAMES, ['first.txt', 'second.txt']);
      unlinkSync(join(live, 'first.txt'));
      await waitForTexts(app, ROW_NAMES, ['second.txt']);
    }));
});
