// The shell's native dialogs and the system clipboard, worked as a person does: the dialog
// window appears on the X display, keys typed into it close it, and only then does the page's
// call settle. Clipboard text travels between the program and another X client (xclip).
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { mkdirSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { after, before, describe, it } from 'node:test';

import { App, createWorld } from './lib/app.mjs';
import {
  clickOn,
  folderTab,
  sessionDocument,
  step,
  translation,
  waitForElement,
  waitForSession,
  waitForXPath,
  writeSession,
} from './lib/page.mjs';
import { startProcess, stopProcess, waitFor } from './lib/processes.mjs';

// A 1×1 PNG: the background picture the settings page picks.
const PIXEL_PNG = Buffer.from(
  'iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAYAAAAfFcSJAAAADUlEQVR42mP8z8DwHwAFBQIAX8jx0gAAAABJRU5ErkJggg==',
  'base64',
);

describe('native dialogs and the clipboard', () => {
  let world;
  let app;
  let pictures;

  const x11 = (command, ...args) =>
    execFileSync(command, args, { env: world.env, stdio: ['ignore', 'pipe', 'pipe'] }).toString();

  /** The program's windows that are shown on the display. */
  function shownWindows() {
    try {
      return new Set(x11('xdotool', 'search', '--onlyvisible', '--pid', String(app.programPid())).trim().split('\n'));
    } catch {
      return new Set(); // xdotool answers 1 when it finds none
    }
  }

  /** The program's window that is shown now and was not among `before`. */
  function windowAfter(before, what) {
    return waitFor(what, () => [...shownWindows()].find((id) => !before.has(id)));
  }

  let callCounter = 0;

  /**
   * Starts the page's call of `name` without waiting for it; answers a handle to its window
   * (the one that appeared with it) and to its outcome.
   */
  async function openDialog(name, args) {
    const before = shownWindows();
    const key = `call${(callCounter += 1)}`;
    await app.session.execute(
      `const [key, name, args] = arguments;
       window.__calls = window.__calls ?? {};
       window.__calls[key] = { settled: false };
       window.__shell.invoke(name, args).then(
         (value) => (window.__calls[key] = { settled: true, ok: true, value }),
         (error) => (window.__calls[key] = { settled: true, ok: false, error: String(error) }));`,
      [key, name, args],
    );
    const window = await windowAfter(before, `the dialog of ${name}`);
    return { key, window };
  }

  function outcome(call) {
    return app.session.execute('return window.__calls[arguments[0]];', [call.key]);
  }

  /**
   * Focuses the window `id`, runs each xdotool action ([command, ...arguments]) on it, then
   * presses `closingKey`, again until the window has gone.
   */
  async function typeInto(id, actions, closingKey) {
    x11('xdotool', 'windowfocus', '--sync', id);
    // The location entry's completion, arriving just after a quick Return, can take that Return
    // for itself and leave the dialog open; a person then presses it again. A dialog still busy
    // opening (a slow build's) can lose the first letters typed; a person then types it again.
    for (let attempt = 1; ; attempt += 1) {
      // One run each: "key" and "type" take every argument after them.
      if (attempt % 2 === 1) for (const action of actions) x11('xdotool', ...action);
      x11('xdotool', 'key', closingKey);
      try {
        await waitFor(`${closingKey} to close the dialog`, () => !shownWindows().has(id), 3000);
        return;
      } catch (error) {
        if (attempt === 4) throw error;
      }
    }
  }

  /** Waits until the call has settled; answers the outcome. */
  function settled(call) {
    return waitFor('the call to settle', async () => {
      const seen = await outcome(call);
      return seen.settled ? seen : null;
    });
  }

  /**
   * Opens the dialog of `name`, checks the call stays open while it shows, runs `actions` and
   * `closingKey` on it; answers the outcome.
   */
  async function answerDialog(name, args, actions, closingKey) {
    const call = await openDialog(name, args);
    assert.deepEqual(await outcome(call), { settled: false }, 'the call settled while its dialog was open');
    await typeInto(call.window, actions, closingKey);
    return settled(call);
  }

  before(async () => {
    world = await createWorld();
    pictures = join(world.folders.home, 'Pictures');
    mkdirSync(pictures, { recursive: true });
    for (const name of ['a.png', 'B.PNG', 'z.txt']) writeFileSync(join(pictures, name), PIXEL_PNG);
    writeSession(world, sessionDocument({ onboardingDone: true, tabs: [folderTab('tab-1', pictures, 'Pictures')] }));
    app = await App.launch(world);
  });

  after(async () => {
    await app?.close();
    await world?.stop();
  });

  it('keeps a message open until the user closes it, with Return or Escape', () =>
    step(world, 'dialog-message', async () => {
      const cases = [
        { args: { message: 'Cannot copy: No space left on device (os error 28)', kind: 'error' }, key: 'Return' },
        { args: { message: 'Half of the files were moved', kind: 'warning', title: 'Move' }, key: 'Escape' },
        { args: { message: 'Done', okLabel: 'Close_it' }, key: 'Return' },
      ];
      for (const { args, key } of cases) {
        const call = await openDialog('plugin:dialog|message', args);
        if (args.title) assert.equal(x11('xdotool', 'getwindowname', call.window).trim(), args.title);
        assert.deepEqual(await outcome(call), { settled: false }, `${args.message}: settled while shown`);
        await typeInto(call.window, [], key);
        assert.deepEqual(await settled(call), { settled: true, ok: true, value: null }, args.message);
      }
    }));

  it('answers a question with true for its default button and false for Escape', () =>
    step(world, 'dialog-question', async () => {
      const cases = [
        ['plugin:dialog|ask', 'Return', true],
        ['plugin:dialog|ask', 'Escape', false],
        ['plugin:dialog|confirm', 'Return', true],
        ['plugin:dialog|confirm', 'Escape', false],
      ];
      for (const [name, key, answer] of cases) {
        const answered = await answerDialog(name, { message: 'Replace the file?', kind: 'warning' }, [], key);
        assert.deepEqual(answered, { settled: true, ok: true, value: answer }, `${name} ${key}`);
      }
    }));

  it('answers the path typed into the open dialog, the filtered files chosen together, or null', () =>
    step(world, 'dialog-open', async () => {
      const images = [{ name: 'Images', extensions: ['png', 'jpg'] }];
      const cases = [
        {
          what: 'a typed path',
          options: { multiple: false, directory: false, filters: images },
          actions: [['key', 'ctrl+l'], ['type', join(pictures, 'a.png')]],
          closingKey: 'Return',
          answer: join(pictures, 'a.png'),
        },
        {
          // The filter hides z.txt and, ignoring letter case, keeps B.PNG: "select all" takes both pictures.
          what: 'all shown files',
          options: { multiple: true, directory: false, filters: images, defaultPath: pictures },
          actions: [['key', 'ctrl+a']],
          closingKey: 'Return',
          answer: [join(pictures, 'B.PNG'), join(pictures, 'a.png')],
        },
        {
          what: 'a folder',
          options: { multiple: false, directory: true, defaultPath: world.folders.home },
          actions: [['key', 'ctrl+l'], ['type', `${pictures}/`]],
          closingKey: 'Return',
          answer: pictures,
        },
        {
          what: 'a cancelled dialog',
          options: { multiple: false, directory: false, filters: images },
          actions: [],
          closingKey: 'Escape',
          answer: null,
        },
      ];
      for (const { what, options, actions, closingKey, answer } of cases) {
        const answered = await answerDialog('plugin:dialog|open', { options }, actions, closingKey);
        assert.equal(answered.ok, true, `${what}: ${answered.error}`);
        const value = Array.isArray(answered.value) ? [...answered.value].sort() : answered.value;
        assert.deepEqual(value, answer, what);
      }
    }));

  it('answers the name typed into the save dialog inside its starting folder', () =>
    step(world, 'dialog-save', async () => {
      const answered = await answerDialog(
        'plugin:dialog|save',
        { options: { defaultPath: join(pictures, 'notes.txt') } },
        [['key', 'ctrl+a'], ['type', 'report.txt']],
        'Return',
      );
      assert.deepEqual(answered, { settled: true, ok: true, value: join(pictures, 'report.txt') });
    }));

  it('refuses bad dialog arguments at once, with a text naming the fault', () =>
    step(world, 'dialog-arguments', async () => {
      const cases = [
        ['plugin:dialog|message', { kind: 'error' }, 'missing text argument message'],
        ['plugin:dialog|message', { message: 'x', kind: 'fatal' }, 'unknown message kind fatal (info, warning or error)'],
        ['plugin:dialog|message', { message: 'x', title: 7 }, 'argument title must be a text'],
        ['plugin:dialog|open', {}, 'missing dialog options'],
        ['plugin:dialog|open', { options: { multiple: 'yes' } }, 'argument multiple must be true or false'],
        ['plugin:dialog|open', { options: { filters: [{ name: 'Images', extensions: ['p*g'] }] } }, 'invalid filter extension p*g'],
        ['plugin:dialog|open', { options: { filters: [{ name: 'Images', extensions: [] }] } }, 'filter Images needs a list of extensions'],
      ];
      const before = shownWindows();
      for (const [name, args, error] of cases) {
        assert.deepEqual(await app.invoke(name, args), { ok: false, error }, `${name} ${JSON.stringify(args)}`);
      }
      assert.deepEqual(shownWindows(), before, 'a refused call opened a window');
    }));

  it('exchanges text with other programs through the clipboard', () =>
    step(world, 'clipboard', async () => {
      assert.deepEqual(await app.invoke('plugin:clipboard-manager|read_text'), {
        ok: false,
        error: 'the clipboard holds no text',
      });

      const fromOutside = 'C:\\Users\\Ana\\Отчёт 2024 — 文件.txt';
      const xclip = startProcess('xclip', ['-quiet', '-i', '-selection', 'clipboard'], {
        env: world.env,
        stdio: ['pipe', 'pipe', 'pipe'],
      });
      try {
        xclip.stdin.end(fromOutside);
        await waitFor('xclip to own the clipboard', () => x11('xclip', '-o', '-selection', 'clipboard') === fromOutside);
        assert.deepEqual(await app.invoke('plugin:clipboard-manager|read_text'), { ok: true, value: fromOutside });

        const path = '/home/ana/Bilder/Straße am Meer.png';
        assert.deepEqual(await app.invoke('plugin:clipboard-manager|write_text', { text: path }), { ok: true, value: null });
        assert.equal(x11('xclip', '-o', '-selection', 'clipboard'), path);
        assert.deepEqual(await app.invoke('plugin:clipboard-manager|read_text'), { ok: true, value: path });

        for (const args of [{}, { text: 5 }]) {
          const refused = await app.invoke('plugin:clipboard-manager|write_text', args);
          assert.deepEqual(refused, { ok: false, error: 'missing text argument text' }, JSON.stringify(args));
        }
        // A lone surrogate is no text at all; the clipboard keeps what it had.
        const broken = await app.invoke('plugin:clipboard-manager|write_text', { text: 'a\ud800b' });
        assert.equal(broken.ok, false);
        assert.equal(x11('xclip', '-o', '-selection', 'clipboard'), path);
      } finally {
        await stopProcess(xclip);
      }
    }));

  it('takes a background picture chosen through the open dialog on the settings page', () =>
    step(world, 'background-image', async () => {
      const picture = join(pictures, 'a.png');
      await clickOn(app, `.toolbar .toolbar-btn[data-tip="${translation('en', 'settings.title')}"]`);
      await clickOn(app, '.settings-nav-item[data-section="appearance"]');
      const choose = await waitForXPath(
        app,
        `//button[contains(concat(' ', @class, ' '), ' settings-btn ') and normalize-space()='${translation('en', 'bg.chooseImage')}']`,
      );
      const before = shownWindows();
      await app.session.click(choose);
      const dialog = await windowAfter(before, 'the open dialog');
      await typeInto(dialog, [['key', 'ctrl+l'], ['type', picture]], 'Return');

      await waitForSession(world, 'the picture saved', (document) => document.bgImage === picture);
      const address = `asset://localhost/${encodeURIComponent(picture)}`;
      await waitForElement(app, 'img[data-bg-preview]');
      assert.equal(await app.session.execute('return document.querySelector("img[data-bg-preview]").getAttribute("src");'), address);
      // The preview's picture arrives through the asset scheme: decoded, it is the 1×1 file.
      await waitFor('the preview to load', () =>
        app.session.execute('const image = document.querySelector("img[data-bg-preview]"); return image.complete && image.naturalWidth === 1;'),
      );

      // Back on the folder: the file area is drawn over the picture.
      await clickOn(app, '[data-testid="title-bar"] .tab[data-tab-id="tab-1"]');
      const drawn = await waitFor('the file area background', () =>
        app.session.execute('return document.querySelector(".file-area-bg")?.style.backgroundImage ?? null;'),
      );
      assert.equal(drawn, `url("${address}")`);
    }));

  it('closes a dialog together with the window that opened it', () =>
    step(world, 'dialog-parent-closed', async () => {
      const mainHandle = await app.session.call('GET', '/window');
      const switchTo = (handle) => app.session.call('POST', '/window', { handle });
      const window = { url: 'index.html', title: 'Zemrath Tovimark', width: 900, height: 600, decorations: false };
      assert.deepEqual(
        await app.invoke('plugin:webview|create_webview_window', { options: { label: 'detached-1', ...window } }),
        { ok: true, value: null },
      );
      await waitFor('the page of detached-1', async () => {
        for (const handle of await app.session.call('GET', '/window/handles')) {
          await switchTo(handle);
          if ((await app.session.execute('return window.__shell ? window.__shell.label : null;')) === 'detached-1') return true;
        }
        return false;
      });
      const call = await openDialog('plugin:dialog|message', { message: 'Cannot move: Permission denied (os error 13)' });

      await switchTo(mainHandle);
      assert.deepEqual(await app.invoke('plugin:window|close', { label: 'detached-1' }), { ok: true, value: null });
      await waitFor('the dialog to go with its window', () => !shownWindows().has(call.window));
      // The dialog's answer went to a page that is gone; the program carries on.
      const followUp = await answerDialog('plugin:dialog|confirm', { message: 'Still here?' }, [], 'Return');
      assert.deepEqual(followUp, { settled: true, ok: true, value: true });
    }));
});
