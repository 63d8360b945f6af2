// The settings page's update flow against a fake update server on this computer, ending in a
// signed stand-in installer that records its start; and the shell integration switches as the
// user's mimeapps.list shows them.
import assert from 'node:assert/strict';
import { generateKeyPairSync, sign } from 'node:crypto';
import { existsSync, mkdirSync, readdirSync, readFileSync, writeFileSync } from 'node:fs';
import { createServer } from 'node:http';
import { join, resolve } from 'node:path';
import { after, before, describe, it } from 'node:test';

import { App, binary, createWorld } from './lib/app.mjs';
import {
  captureScreen,
  folderTab,
  sessionDocument,
  step,
  switchIsOn,
  translation,
  waitForElement,
  waitForSettingsRow,
  writeSession,
} from './lib/page.mjs';
import { stopProcess, waitFor } from './lib/processes.mjs';

const STAND_IN = resolve(binary, '../../../tests/installer_stand_in');
const ELEMENT_KEY = 'element-6066-11e4-a52e-4f735466cecf';
const FOLDER_ENTRY = 'zemrath-tovimark-folders.desktop';
const t = (key) => translation('en', key);

function settingsSession(section) {
  const tab = { ...folderTab('tab-1', '__settings__', 'Settings'), settingsInitialTab: section };
  return sessionDocument({ tabs: [tab], onboardingDone: true, language: 'en' });
}

// The manifest, the installer in ten slow pieces under its announced length, and its signature;
// with `trickle`, the signature comes one byte every two seconds, far slower than it may.
function startUpdateServer(installer, signature, { trickle = false } = {}) {
  const server = createServer((request, response) => {
    const base = `http://127.0.0.1:${server.address().port}/linux`;
    if (request.url === '/linux/version.json') {
      response.end(JSON.stringify({ version: '1.10.23', url: `${base}/setup-stand-in?channel=stable`, notes: 'Fixes' }));
    } else if (request.url === '/linux/setup-stand-in?channel=stable') {
      response.writeHead(200, { 'Content-Length': installer.length });
      const piece = Math.ceil(installer.length / 10);
      let sent = 0;
      const next = () => {
        response.write(installer.subarray(sent, sent + piece));
        sent += piece;
        if (sent < installer.length) setTimeout(next, 300);
        else response.end();
      };
      next();
    } else if (request.url === '/linux/setup-stand-in.sig' && trickle) {
      response.writeHead(200, { 'Content-Length': signature.length });
      let sent = 0;
      const drip = setInterval(() => {
        response.write(signature.subarray(sent, ++sent));
        if (sent === signature.length) response.end();
      }, 2000);
      response.on('close', () => clearInterval(drip));
    } else if (request.url === '/linux/setup-stand-in.sig') {
      response.end(signature);
    } else {
      response.writeHead(404).end();
    }
  });
  return new Promise((done) => server.listen(0, '127.0.0.1', () => done(server)));
}

// A world whose settings point the updates at `server` and trust `publicKey`, its temporary
// folder and the stand-in's record inside it.
function updateWorld(world, server, publicKey) {
  const rawKey = publicKey.export({ format: 'der', type: 'spki' }).subarray(-32);
  mkdirSync(world.dataDir, { recursive: true });
  writeFileSync(
    join(world.dataDir, 'settings.json'),
    JSON.stringify({
      update_base: `http://127.0.0.1:${server.address().port}/linux`,
      update_publisher: rawKey.toString('base64'),
    }),
  );
  const temp = join(world.root, 'tmp');
  mkdirSync(temp);
  const log = join(world.root, 'installer-started.log');
  Object.assign(world.env, { TMPDIR: temp, FM_STAND_IN_LOG: log });
  writeSession(world, settingsSession('updates'));
  return { temp, log };
}

// The one folder the download made for itself in `temp`.
function downloadFolder(temp) {
  const made = readdirSync(temp).filter((name) => name.startsWith('tovimark-update-'));
  assert.equal(made.length, 1, `folders in the temporary folder: ${readdirSync(temp)}`);
  return join(temp, made[0]);
}

describe('updates from the settings page', () => {
  let world;
  let app;
  let server;
  let log;
  let temp;

  before(async () => {
    world = await createWorld();
    const installer = readFileSync(STAND_IN);
    const { publicKey, privateKey } = generateKeyPairSync('ed25519');
    server = await startUpdateServer(installer, sign(null, installer, privateKey));
    ({ temp, log } = updateWorld(world, server, publicKey));
    app = await App.launch(world, { ready: '.settings-page' });
  });

  after(async () => {
    // The program ended for the installer: its WebDriver session may be gone with it.
    await app?.close().catch(() => stopProcess(app.driver));
    server?.close();
    await world?.stop();
  });

  it('finds the update, shows the download, and starts the verified installer', () =>
    step(world, 'updates-install', async () => {
      await app.session.click(await waitForSettingsRow(app, t('settings.checkUpdates')));
      await app.session.click(await waitForSettingsRow(app, 'v1.10.23'));
      await waitForElement(app, '[data-testid="update-progress"] .korvel-progress-text');
      const percents = new Set();
      const ready = await waitFor('the download to finish', async () => {
        const text = await app.session.execute(
          'return document.querySelector(".korvel-progress-text")?.textContent ?? null;',
          [],
        );
        if (text) percents.add(text);
        return text === null ? waitForSettingsRow(app, t('settings.installRestart')) : null;
      });
      assert.ok([...percents].some((text) => text !== '0%' && text !== '100%'), `percents seen: ${[...percents]}`);
      const folder = downloadFolder(temp);
      assert.ok(existsSync(join(folder, 'setup-stand-in.sig')));
      const pid = app.programPid();
      // The program may end for the installer before WebDriver answers the click: what the click
      // did is read from the stand-in's record below.
      await app.session.click(ready).catch(() => {});
      await waitFor('the stand-in installer', () => existsSync(log) && readFileSync(log, 'utf8'));
      assert.equal(readFileSync(log, 'utf8'), `started ${join(folder, 'setup-stand-in')}\n`);
      await waitFor('the program to end for the installer', () => {
        try {
          process.kill(pid, 0);
          return false;
        } catch {
          return true;
        }
      });
    }));
});

describe('an update whose signature trickles in', () => {
  let world;
  let app;
  let server;
  let temp;

  before(async () => {
    world = await createWorld();
    const installer = readFileSync(STAND_IN);
    const { publicKey, privateKey } = generateKeyPairSync('ed25519');
    server = await startUpdateServer(installer, sign(null, installer, privateKey), { trickle: true });
    ({ temp } = updateWorld(world, server, publicKey));
    app = await App.launch(world, { ready: '.settings-page' });
  });

  after(async () => {
    await app?.close();
    server?.closeAllConnections();
    server?.close();
    await world?.stop();
  });

  it('ends the download without the signature', () =>
    step(world, 'updates-trickled-signature', async () => {
      await app.session.click(await waitForSettingsRow(app, t('settings.checkUpdates')));
      await app.session.click(await waitForSettingsRow(app, 'v1.10.23'));
      await waitFor('the download to end', () => waitForSettingsRow(app, t('settings.installRestart')), 60000);
      const folder = downloadFolder(temp);
      assert.ok(existsSync(join(folder, 'setup-stand-in')), 'the installer is under its name');
      assert.ok(!existsSync(join(folder, 'setup-stand-in.sig')), 'no signature was saved');
    }));

  it('refuses the unsigned installer on its row, and leaves nothing of it to open by hand', () =>
    step(world, 'updates-refused-installer', async () => {
      await app.session.click(await waitForSettingsRow(app, t('settings.installRestart')));
      await waitForSettingsRow(app, "Error: The installer's signature is missing or invalid");
      const left = readdirSync(temp).filter((name) => name.startsWith('tovimark-update-'));
      assert.deepEqual(left, [], 'the refused installer is gone with its folder');
      captureScreen(world, 'updates-refused-installer');
    }));
});

describe('shell integration switches', () => {
  let world;
  let app;
  const mimeapps = () => join(world.folders.config, 'mimeapps.list');
  const before_ = '[Default Applications]\ninode/directory=org.gnome.Nautilus.desktop;\n';

  before(async () => {
    world = await createWorld();
    writeFileSync(mimeapps(), before_);
    writeSession(world, settingsSession('windows'));
    app = await App.launch(world, { ready: '.settings-page' });
  });

  after(async () => {
    await app?.close();
    await world?.stop();
  });

  const rowOf = (key) => waitForSettingsRow(app, t(key));
  const waitForSwitch = (key, on) => waitFor(`${key} ${on ? 'on' : 'off'}`, async () => (await switchIsOn(app, await rowOf(key))) === on);

  it('writes the folder default into mimeapps.list, reads it back, and gives the old one back', () =>
    step(world, 'integration-switches', async () => {
      await waitForSwitch('settings.winDefaultHandler', false);
      await app.session.click(await rowOf('settings.winDefaultHandler'));
      await waitForSwitch('settings.winDefaultHandler', true);
      await waitForSwitch('settings.winContextMenu', true);
      assert.match(readFileSync(mimeapps(), 'utf8'), new RegExp(`inode/directory=${FOLDER_ENTRY};`));
      assert.ok(existsSync(join(world.folders.data, 'applications', FOLDER_ENTRY)));

      await app.session.click(await rowOf('settings.winContextMenu'));
      await waitForSwitch('settings.winContextMenu', false);
      await waitForSwitch('settings.winDefaultHandler', false);
      assert.equal(readFileSync(mimeapps(), 'utf8'), before_);
      assert.ok(!existsSync(join(world.folders.data, 'applications', FOLDER_ENTRY)));

      const winE = await rowOf('settings.winE');
      assert.equal(await switchIsOn(app, winE), false);
      assert.equal(
        await app.session.execute('return arguments[0].querySelector(".settings-row-desc").textContent;', [
          { [ELEMENT_KEY]: winE },
        ]),
        t('settings.winENone'),
      );
    }));
});
