// The cloud drive against a fake provider: a refused sign-in shown, connecting from the settings
// page through this desktop's default browser, browsing, opening and saving files, a refused
// token renewed once, and the sign-in kept across a restart.
import assert from 'node:assert/strict';
import { spawnSync } from 'node:child_process';
import { existsSync, mkdirSync, readFileSync, readdirSync, statSync } from 'node:fs';
import { join } from 'node:path';
import { after, before, describe, it } from 'node:test';

import { App, createWorld } from './lib/app.mjs';
import { registerDefaultOpener } from './lib/desktop.mjs';
import { startFakeDrive } from './lib/fakeDrive.mjs';
import {
  KEYS,
  boxOf,
  captureScreen,
  centreOf,
  clickItem,
  clickOn,
  folderTab,
  itemSelector,
  pressKeys,
  rightClickAt,
  sessionDocument,
  step,
  translation,
  waitForNoElement,
  waitForSettingsRow,
  waitForTexts,
  writeSession,
} from './lib/page.mjs';
import { waitFor } from './lib/processes.mjs';

const ROOT = 'gdrive://root';
const ROOT_ITEMS = ['gdrive://folder-projects', 'gdrive://file/file-big', 'gdrive://file/file-notes'];
const PROJECTS_ITEMS = ['gdrive://folder-archive', 'gdrive://file/file-plan'];
const CLOUD_ITEM = '[data-section="googleDrive"] .sidebar-item';
const LISTING = 'GET /drive/v3/files';
const BIG_SIZE = 2 << 20;

/** The 2 MiB the fake drive serves for big.bin: the alphabet over and over. */
function bigContent() {
  const bytes = Buffer.alloc(BIG_SIZE);
  for (let i = 0; i < bytes.length; i += 1) bytes[i] = 0x61 + (i % 26);
  return bytes;
}

/** Waits until the list shows exactly the items of `paths`, in that order. */
async function waitForItems(app, paths) {
  let seen = [];
  try {
    await waitFor(`the items ${paths.join(', ')}`, async () => {
      seen = await app.session.execute(
        'return [...document.querySelectorAll(\'[data-testid="entry"]\')].map((item) => item.getAttribute("data-path"));',
      );
      return JSON.stringify(seen) === JSON.stringify(paths);
    });
  } catch (error) {
    error.message += `\nseen ${JSON.stringify(seen)}`;
    throw error;
  }
}

/** Selects the item of `path` and opens it with Enter, as a person opens a file from the keyboard. */
async function openItem(app, path) {
  await clickItem(app, path);
  await pressKeys(app, KEYS.Enter);
}

describe('the cloud drive', () => {
  let world;
  let app;
  let drive;
  let opener;
  let temp;

  /** The provider's requests after the first `from` of them. */
  async function requestsSince(from) {
    return (await drive.requests()).slice(from);
  }

  before(async () => {
    world = await createWorld();
    temp = join(world.root, 'tmp');
    mkdirSync(temp);
    world.env.TMPDIR = temp;
    // An unlocked keyring of the world's own, as a desktop session has one: the tokens are sealed.
    const keyring = spawnSync('gnome-keyring-daemon', ['--unlock', '--components=secrets'], {
      env: world.env,
      input: 'e2e-password',
      stdio: ['pipe', 'ignore', 'ignore'],
    });
    assert.equal(keyring.status, 0, 'the keyring did not start');
    opener = registerDefaultOpener(world, ['text/markdown', 'text/plain']);
    drive = await startFakeDrive(world);
    const home = world.folders.home;
    writeSession(world, sessionDocument({ tabs: [folderTab('tab-1', home, 'home')], onboardingDone: true }));
    app = await App.launch(world);
  });

  after(async () => {
    await app?.close();
    await drive?.stop();
    await world?.stop();
  });

  it('shows a sign-in the provider refused where Connect was clicked, and the browser is told so too', () =>
    step(world, 'cloud-connect-refused', async () => {
      await drive.refuseNextCode();
      await waitForTexts(app, CLOUD_ITEM, [translation('en', 'cloud.notConnected')]);
      await clickOn(app, CLOUD_ITEM);
      await app.session.click(await waitForSettingsRow(app, translation('en', 'cloud.connect')));
      const failure = 'OAuth error: "invalid_grant" - Bad Request';
      await waitForTexts(app, '[data-testid="cloud-connect-error"]', [`${translation('en', 'cloud.connectFailed')}: ${failure}`]);
      await waitForTexts(app, CLOUD_ITEM, [translation('en', 'cloud.notConnected')]);

      const browser = await waitFor('the browser to read its page', () => opener.calls().find((call) => call.url));
      assert.equal(browser.status, 500);
      assert.ok(!browser.body.includes('connected!'), `the browser was told: ${browser.body}`);
      assert.ok(browser.body.includes('could not be connected: OAuth error: &quot;invalid_grant&quot; - Bad Request'), browser.body);
      assert.ok(!existsSync(join(world.dataDir, 'google_tokens.json')), 'tokens were stored');
      captureScreen(world, 'cloud-connect-refused');
    }));

  it('connects from the settings page through the default browser and opens the drive root in the tab', () =>
    step(world, 'cloud-connect', async () => {
      const callsBefore = opener.calls().length;
      const requestsBefore = (await drive.requests()).length;
      await waitForTexts(app, CLOUD_ITEM, [translation('en', 'cloud.notConnected')]);
      await clickOn(app, CLOUD_ITEM);
      await app.session.click(await waitForSettingsRow(app, translation('en', 'cloud.connect')));
      await waitForItems(app, ROOT_ITEMS);

      const [browser, ...more] = opener.calls().slice(callsBefore);
      assert.deepEqual(more, [], 'the browser was opened more than once');
      const consent = new URL(browser.target);
      assert.equal(`${consent.origin}${consent.pathname}`, `${drive.base}/o/oauth2/v2/auth`);
      assert.ok(consent.searchParams.get('state'), 'the consent address carries no state');
      const callback = new URL(browser.url);
      assert.equal(`${callback.origin}${callback.pathname}`, `http://localhost:${world.env.FM_GOOGLE_CALLBACK_PORT}/callback`);
      assert.equal(callback.searchParams.get('state'), consent.searchParams.get('state'));
      assert.equal(browser.status, 200, 'the callback page did not answer the browser');

      assert.deepEqual(await requestsSince(requestsBefore), ['GET /o/oauth2/v2/auth', 'POST /token authorization_code', LISTING]);
      const tokenPath = join(world.dataDir, 'google_tokens.json');
      assert.equal(statSync(tokenPath).mode & 0o077, 0, 'the token file is open to other users');
      assert.equal(readFileSync(tokenPath)[0], 0x01, 'the tokens are not sealed');
      await waitForTexts(app, CLOUD_ITEM, [translation('en', 'cloud.googleDrive')]);
      captureScreen(world, 'cloud-tab');
    }));

  it('browses into a folder', () =>
    step(world, 'cloud-browse', async () => {
      await openItem(app, 'gdrive://folder-projects');
      await waitForItems(app, PROJECTS_ITEMS);
      await waitForTexts(app, '[data-testid="title-bar"] .tab.active .tab-title', ['Projects']);
    }));

  it('opens a file with the program registered for it, downloaded into a folder only the user may enter', () =>
    step(world, 'cloud-open', async () => {
      await openItem(app, 'gdrive://file/file-plan');
      const opened = await waitFor('the downloaded file opened', () => opener.calls().find((call) => call.path));
      // The cache folder, not the temporary folder that every account shares.
      const folder = join(world.folders.cache, 'Tovimark Drive');
      assert.equal(opened.path, join(folder, 'plan.md'));
      assert.equal(opened.content, '# Plan\n\n1. Browse\n2. Download\n');
      assert.equal(statSync(folder).mode & 0o777, 0o700);
      assert.equal(statSync(opened.path).mode & 0o777, 0o600);
      assert.ok(!existsSync(join(temp, 'Tovimark Drive')), 'a folder in the shared temporary folder');
      await waitForNoElement(app, '.status-progress');
    }));

  it('saves a file into the downloads folder, showing its progress and then its path', () =>
    step(world, 'cloud-save', async () => {
      await clickOn(app, CLOUD_ITEM);
      await waitForItems(app, ROOT_ITEMS);
      // Every state of the status bar's progress, as the page draws it.
      await app.session.execute(`
        window.__progressSeen = [];
        new MutationObserver(() => {
          const label = document.querySelector('.status-progress-label');
          const fill = document.querySelector('.status-progress-fill');
          if (label && fill) window.__progressSeen.push([label.textContent, fill.style.width]);
        }).observe(document.body, { subtree: true, childList: true, attributes: true, characterData: true });`);
      const row = await boxOf(app, itemSelector('gdrive://file/file-big'));
      await rightClickAt(app, centreOf(row));
      await clickOn(app, '[data-testid="context-menu"] [data-action="cloudDownload"]');

      const saved = join(world.folders.home, 'Downloads', 'Google Drive', 'big.bin');
      // The notice says the file was saved, and where.
      await waitForTexts(app, '[data-testid="toast"] .toast-path', [saved]);
      await waitForTexts(app, '[data-testid="toast"] .toast-label', [translation('en', 'toast.saved')]);
      assert.ok(readFileSync(saved).equals(bigContent()), 'the saved file differs from the drive\'s');
      assert.deepEqual(readdirSync(join(world.folders.home, 'Downloads', 'Google Drive')), ['big.bin']);
      await waitForNoElement(app, '.status-progress');

      const seen = await app.session.execute('return window.__progressSeen;');
      const label = `${translation('en', 'fileop.downloading')}: big.bin`;
      assert.ok(seen.length > 0 && seen.every(([text]) => text === label), `progress shown as ${JSON.stringify(seen.slice(0, 3))}`);
      const partial = seen.map(([, width]) => parseFloat(width)).filter((width) => width > 0 && width < 100);
      assert.ok(partial.length > 0, `no partial progress among ${JSON.stringify(seen.map(([, width]) => width))}`);
    }));

  it('answers a refused access token with one renewal and the listing asked again', () =>
    step(world, 'cloud-renew', async () => {
      await drive.expireAccessTokens();
      const from = (await drive.requests()).length;
      await openItem(app, 'gdrive://folder-projects');
      await waitForItems(app, PROJECTS_ITEMS);
      assert.deepEqual(await requestsSince(from), [LISTING, 'POST /token refresh_token', LISTING]);
    }));

  it('starts again still signed in, with the renewed token', () =>
    step(world, 'cloud-restart', async () => {
      await app.close();
      app = null;
      const signIns = opener.calls().filter((call) => call.url).length;
      const from = (await drive.requests()).length;
      app = await App.launch(world);
      await waitForItems(app, PROJECTS_ITEMS);
      await waitForTexts(app, CLOUD_ITEM, [translation('en', 'cloud.googleDrive')]);
      assert.deepEqual(await requestsSince(from), [LISTING]);
      assert.equal(opener.calls().filter((call) => call.url).length, signIns, 'signed in anew');
    }));
});
