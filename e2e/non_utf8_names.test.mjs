// A name that is not UTF-8 (bytes an old disk brought) beside a look-alike that holds U+FFFD
// where the other has those bytes: both rows look the same, but each leads to its own file, so
// deleting one for good leaves the other.
import assert from 'node:assert/strict';
import { copyFileSync, mkdirSync, readdirSync, writeFileSync } from 'node:fs';
import { dirname, join } from 'node:path';
import { fileURLToPath } from 'node:url';
import { after, before, describe, it } from 'node:test';

import { App, createWorld } from './lib/app.mjs';
import {
  KEYS,
  clickAt,
  clickDialogButton,
  clickOn,
  folderTab,
  makeTree,
  pressKeys,
  sessionDocument,
  step,
  waitForElement,
  waitForNoElement,
  waitForTexts,
  writeSession,
} from './lib/page.mjs';
import { waitFor } from './lib/processes.mjs';

const BYTES_NAME = Buffer.concat([Buffer.from('bad'), Buffer.from([0xff, 0xfe]), Buffer.from('.txt')]);
const LOOKALIKE = 'bad\ufffd\ufffd.txt';
const SHOWN = LOOKALIKE; // what both rows show
const ROW_NAMES = '[data-testid="entry"] .file-name';
const LATIN1_PICTURE = Buffer.concat([Buffer.from('pic'), Buffer.from([0xe9]), Buffer.from('.png')]);
const fixtures = join(dirname(fileURLToPath(import.meta.url)), 'fixtures');

describe('names that are not UTF-8', () => {
  let world;
  let app;
  let work;
  let pictures;

  /** The names in `work` as the file system holds them, as hexadecimal bytes. */
  const namesOnDisk = () => readdirSync(work, { encoding: 'buffer' }).map((name) => name.toString('hex')).sort();

  before(async () => {
    world = await createWorld();
    work = join(world.folders.home, 'Work');
    makeTree(work, { [LOOKALIKE]: 'the look-alike\n' });
    writeFileSync(Buffer.concat([Buffer.from(`${work}/`), BYTES_NAME]), 'the bytes\n');
    pictures = join(world.folders.home, 'Pictures');
    mkdirSync(pictures, { recursive: true });
    copyFileSync(join(fixtures, 'swatch.png'), Buffer.concat([Buffer.from(`${pictures}/`), LATIN1_PICTURE]));
    // Tiles large enough for thumbnails, which the page reads by an address of the file's bytes.
    const tiles = { ...folderTab('tab-2', pictures, 'Pictures'), viewMode: 'tiles', iconSize: 64 };
    writeSession(
      world,
      sessionDocument({
        tabs: [folderTab('tab-1', work, 'Work'), tiles],
        activeTabId: 'tab-1',
        tabCounter: 2,
        onboardingDone: true,
        showPreview: true,
        showThumbnails: true,
      }),
    );
    app = await App.launch(world);
    await waitForTexts(app, ROW_NAMES, [SHOWN, SHOWN], 60000);
  });

  after(async () => {
    await app?.close();
    await world?.stop();
  });

  it('shows both alike, previews the selected one, and Shift+Delete on the row of the bytes deletes that file and not the other', () =>
    step(world, 'non-utf8-delete-forever', async () => {
      // The rows' own paths, written as JSON so that lone surrogates cross WebDriver unchanged.
      const paths = JSON.parse(
        await app.session.execute(
          `return JSON.stringify([...document.querySelectorAll('[data-testid="entry"]')].map((row) => row.getAttribute('data-path')));`,
        ),
      );
      assert.deepEqual([...paths].sort(), [`${work}/bad\udcff\udcfe.txt`, `${work}/${LOOKALIKE}`].sort());

      const row = await app.session.execute(
        `const row = [...document.querySelectorAll('[data-testid="entry"]')].find((item) => item.getAttribute('data-path').endsWith('bad\\udcff\\udcfe.txt'));
         const box = row.getBoundingClientRect();
         return { left: box.left, top: box.top, height: box.height };`,
      );
      await clickAt(app, { x: row.left + 60, y: row.top + row.height / 2 });
      await waitFor('the row of the bytes selected', () =>
        app.session.execute(
          `const selected = [...document.querySelectorAll('[data-testid="entry"].selected')];
           return selected.length === 1 && selected[0].getAttribute('data-path').endsWith('bad\\udcff\\udcfe.txt');`,
        ),
      );
      await waitForTexts(app, '.preview-title', [SHOWN]);
      await waitForTexts(app, '.preview-text', ['the bytes']);
      await pressKeys(app, KEYS.Shift, KEYS.Delete);
      await clickDialogButton(app, 'delete-forever-dialog', 'fileop.delete');
      await waitForNoElement(app, '[data-testid="delete-forever-dialog"]');
      await waitForTexts(app, ROW_NAMES, [SHOWN]);
      assert.deepEqual(namesOnDisk(), [Buffer.from(LOOKALIKE).toString('hex')]);
    }));

  it('draws the thumbnail of a picture whose name is not UTF-8', () =>
    step(world, 'non-utf8-thumbnail', async () => {
      await clickOn(app, '[data-testid="title-bar"] .tab[data-tab-id="tab-2"]');
      await waitForElement(app, '[data-testid="title-bar"] .tab.active[data-tab-id="tab-2"]');
      await waitFor('the thumbnail drawn', () =>
        app.session.execute(
          `const image = document.querySelector('[data-testid="entry"] .file-icon.thumb img');
           return !!image && image.complete && image.naturalWidth === 24;`,
        ),
      );
    }));
});
