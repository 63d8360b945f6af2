// Video previews of the most common kind, an H.264 MP4 with AAC sound, in the real web view: its
// frames are shown with Debian's decoders installed; without an H.264 decoder the panel says that
// a decoder is missing, and a broken file still says it cannot be read.
import assert from 'node:assert/strict';
import { copyFileSync, mkdirSync, writeFileSync } from 'node:fs';
import { dirname, join } from 'node:path';
import { fileURLToPath } from 'node:url';
import { after, before, describe, it } from 'node:test';

import { App, createWorld } from './lib/app.mjs';
import { clickOn, folderTab, itemSelector, sessionDocument, step, translation, writeSession } from './lib/page.mjs';
import { waitFor } from './lib/processes.mjs';

const fixtures = join(dirname(fileURLToPath(import.meta.url)), 'fixtures');
// 160 by 120, 3 s of H.264 (baseline) at 10 frames a second with AAC sound, made with
// gst-launch-1.0 videotestsrc ! x264enc ! mp4mux (with audiotestsrc ! avenc_aac).
const CLIP = 'clip-h264.mp4';

/** A folder with the clip and a file of noise under a video's name, shown with the preview panel. */
async function launchWith(environment) {
  const world = await createWorld();
  Object.assign(world.env, environment);
  const folder = join(world.folders.home, 'Videos');
  mkdirSync(folder, { recursive: true });
  const files = { clip: join(folder, 'a holiday.mp4'), broken: join(folder, 'b broken.mp4') };
  copyFileSync(join(fixtures, CLIP), files.clip);
  writeFileSync(files.broken, Buffer.from(Array.from({ length: 20000 }, (_, i) => (i * 7919) % 251)));
  writeSession(world, sessionDocument({ tabs: [folderTab('tab-1', folder, 'Videos')], onboardingDone: true, showPreview: true }));
  const app = await App.launch(world);
  return { world, app, files };
}

/** What the preview panel shows of the video: how many frames it took (a dot each), or its message. */
function videoPreview(app) {
  return app.session.execute(`
    const frames = document.querySelectorAll('.preview-panel .preview-video-dot').length;
    const message = document.querySelector('.preview-panel em');
    if (frames > 0) return { frames };
    return message ? { message: message.textContent } : null;`);
}

async function previewOf(app, path) {
  await clickOn(app, itemSelector(path));
  return waitFor(`the preview of ${path}`, () => videoPreview(app));
}

describe('video previews with the decoders of the set-up', () => {
  let launched;
  before(async () => {
    launched = await launchWith({});
  });
  after(async () => {
    await launched?.app?.close();
    await launched?.world?.stop();
  });

  it('shows the frames of an H.264 MP4', () =>
    step(launched.world, 'video-h264-frames', async () => {
      const shown = await previewOf(launched.app, launched.files.clip);
      assert.ok(shown.frames >= 4, JSON.stringify(shown));
    }));

  it('says a broken file cannot be read', () =>
    step(launched.world, 'video-broken', async () => {
      assert.deepEqual(await previewOf(launched.app, launched.files.broken), { message: translation('en', 'preview.readError') });
    }));
});

describe('video previews without an H.264 decoder', () => {
  let launched;
  before(async () => {
    // GStreamer passes over a decoder of no rank, as if it were not installed.
    launched = await launchWith({ GST_PLUGIN_FEATURE_RANK: 'avdec_h264:NONE' });
  });
  after(async () => {
    await launched?.app?.close();
    await launched?.world?.stop();
  });

  it('says the decoder is missing rather than blaming the file', () =>
    step(launched.world, 'video-no-decoder', async () => {
      assert.deepEqual(await previewOf(launched.app, launched.files.clip), { message: translation('en', 'preview.noDecoder') });
    }));
});
