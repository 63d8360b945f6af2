// The preview panel and the list's thumbnails in the real web view: a picture that fails leaves
// the next one to show, a TIFF is shown, text in a legacy encoding is read with its encoding
// named, and the thumbnails of large photos arrive at the size they are drawn.
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { copyFileSync, mkdirSync, writeFileSync } from 'node:fs';
import { basename, dirname, join } from 'node:path';
import { fileURLToPath } from 'node:url';
import { after, before, describe, it } from 'node:test';

import { App, createWorld } from './lib/app.mjs';
import { clickOn, folderTab, itemSelector, sessionDocument, step, translation, waitForElement, writeSession } from './lib/page.mjs';
import { waitFor } from './lib/processes.mjs';

const fixtures = join(dirname(fileURLToPath(import.meta.url)), 'fixtures');
// 24 by 16, one colour.
const SWATCH = 'swatch.png';
const RUSSIAN = 'Съешь же ещё этих мягких французских булок, да выпей чаю. Широкая электрификация южных губерний даст мощный толчок подъёму сельского хозяйства.';
// Huge icons.
const TILE_SIZE = 128;
const PHOTO = { width: 3000, height: 2000 };

function makeFiles(home) {
  const folder = join(home, 'Pictures and notes');
  mkdirSync(folder, { recursive: true });
  const files = {
    folder,
    broken: join(folder, 'a broken.png'),
    good: join(folder, 'b good.png'),
    tiff: join(folder, 'c scan.tiff'),
    cyrillic: join(folder, 'd письмо.txt'),
    photos: [1, 2, 3].map((n) => join(folder, `photo ${n}.jpg`)),
  };
  writeFileSync(files.broken, 'this is no picture');
  copyFileSync(join(fixtures, SWATCH), files.good);
  execFileSync('convert', ['-size', '300x200', 'xc:teal', `tiff:${files.tiff}`]);
  writeFileSync(files.cyrillic, execFileSync('iconv', ['-f', 'UTF-8', '-t', 'CP1251'], { input: `${RUSSIAN}\n` }));
  files.photos.forEach((photo, n) => {
    execFileSync('convert', ['-size', `${PHOTO.width}x${PHOTO.height}`, '-seed', String(n + 1), 'plasma:fractal', '-quality', '85', photo]);
  });
  return files;
}

describe('previews and thumbnails', () => {
  let world;
  let app;
  let files;

  before(async () => {
    world = await createWorld();
    files = makeFiles(world.folders.home);
    const tab = { ...folderTab('tab-1', files.folder, 'Pictures and notes'), viewMode: 'tiles', iconSize: TILE_SIZE };
    writeSession(world, sessionDocument({ tabs: [tab], onboardingDone: true, showPreview: true, showThumbnails: true }));
    app = await App.launch(world);
  });

  after(async () => {
    await app?.close();
    await world?.stop();
  });

  /** The size of the preview panel's picture of `path` once drawn; null while there is none. */
  const previewPicture = (path) =>
    app.session.execute(
      `const title = document.querySelector('.preview-panel .preview-title');
       const image = document.querySelector('.preview-panel .preview-image');
       if (!title || title.textContent !== arguments[0] || !image || !image.complete || image.naturalWidth === 0) return null;
       return { width: image.naturalWidth, height: image.naturalHeight, shown: getComputedStyle(image).display !== 'none' };`,
      [basename(path)],
    );

  it('says a broken picture cannot be shown, then shows the next one', () =>
    step(world, 'previews-broken-then-good', async () => {
      await clickOn(app, itemSelector(files.broken));
      await waitFor('the message for the broken picture', () =>
        app.session.execute(
          `const message = document.querySelector('.preview-panel em');
           return message && message.textContent === arguments[0];`,
          [translation('en', 'preview.cannotShow')],
        ),
      );
      await clickOn(app, itemSelector(files.good));
      const drawn = await waitFor('the good picture', () => previewPicture(files.good));
      assert.deepEqual(drawn, { width: 24, height: 16, shown: true });
    }));

  it('shows a TIFF', () =>
    step(world, 'previews-tiff', async () => {
      await clickOn(app, itemSelector(files.tiff));
      const drawn = await waitFor('the TIFF picture', () => previewPicture(files.tiff));
      assert.deepEqual(drawn, { width: 300, height: 200, shown: true });
    }));

  it('reads a Windows-1251 text file and names its encoding', () =>
    step(world, 'previews-cyrillic', async () => {
      await clickOn(app, itemSelector(files.cyrillic));
      await waitForElement(app, '.preview-panel .preview-text');
      const shown = await app.session.execute(`
        return {
          text: document.querySelector('.preview-panel .preview-text').textContent,
          rows: [...document.querySelectorAll('.preview-panel .preview-info-row')].map((row) => row.textContent),
        };`);
      assert.equal(shown.text, `${RUSSIAN}\n`);
      assert.ok(shown.rows.includes(`${translation('en', 'preview.encoding')}windows-1251`), shown.rows.join(' | '));
    }));

  it('gets the thumbnails of large photos at the size they are drawn', () =>
    step(world, 'previews-thumbnails', async () => {
      const sizes = await waitFor('the thumbnails of the photos', () =>
        app.session.execute(
          `const sizes = arguments[0].map((path) => {
             const image = document.querySelector('[data-testid="entry"][data-path=' + JSON.stringify(path) + '] .file-icon.thumb img');
             return image && image.complete && image.naturalWidth > 0 ? [image.naturalWidth, image.naturalHeight] : null;
           });
           return sizes.every(Boolean) ? sizes : null;`,
          [files.photos],
        ),
      );
      const ratio = await app.session.execute('return window.devicePixelRatio;');
      // The cache's size for a 128 px tile cropped to cover (one of 128, 256, 512, 1024).
      const edge = [128, 256, 512, 1024].find((size) => size >= TILE_SIZE * Math.max(1, ratio) * 1.5);
      for (const [width, height] of sizes) {
        assert.deepEqual([width, height], [edge, Math.round((edge * PHOTO.height) / PHOTO.width)]);
      }
    }));
});
