// Local files through the asset scheme: images and videos load (from hidden folders too), videos
// seek through byte ranges and draw onto a canvas untainted, other files are refused.
import assert from 'node:assert/strict';
import { copyFileSync, mkdirSync, readFileSync, readdirSync, symlinkSync, writeFileSync } from 'node:fs';
import net from 'node:net';
import { dirname, join } from 'node:path';
import { fileURLToPath } from 'node:url';
import { after, before, describe, it } from 'node:test';

import { App, createWorld } from './lib/app.mjs';
import { clickOn, folderTab, sessionDocument, step, waitForElement, writeSession } from './lib/page.mjs';
import { waitFor } from './lib/processes.mjs';

const fixtures = join(dirname(fileURLToPath(import.meta.url)), 'fixtures');
// 160 by 120, 6 s of VP8 at 10 frames a second, a key frame every second.
const CLIP = 'clip.webm';
// 24 by 16, one colour.
const SWATCH = 'swatch.png';

/** A media folder that hides, a private key and a text file beside it, and links between them. */
function makeFiles(home) {
  const media = join(home, '.media cache');
  mkdirSync(media, { recursive: true });
  copyFileSync(join(fixtures, CLIP), join(media, CLIP));
  copyFileSync(join(fixtures, SWATCH), join(media, 'swatch #1.png'));
  mkdirSync(join(home, '.ssh'), { mode: 0o700 });
  writeFileSync(join(home, '.ssh', 'id_ed25519'), '-----BEGIN OPENSSH PRIVATE KEY-----\nsecret\n');
  writeFileSync(join(media, 'notes.txt'), 'plain text\n');
  symlinkSync(join(home, '.ssh', 'id_ed25519'), join(media, 'key.png'));
  symlinkSync(join(media, 'swatch #1.png'), join(media, 'linked.jpg'));
  return {
    media,
    clip: join(media, CLIP),
    swatch: join(media, 'swatch #1.png'),
    linkedSwatch: join(media, 'linked.jpg'),
    notes: join(media, 'notes.txt'),
    key: join(home, '.ssh', 'id_ed25519'),
    keyBehindImageName: join(media, 'key.png'),
    missing: join(media, 'missing.png'),
  };
}

// The address the page builds for a path (icon_look.ts).
const ASSET_URL = "const assetUrl = (path) => 'asset://localhost/' + encodeURIComponent(path);";

describe('the asset scheme', () => {
  let world;
  let app;
  let files;

  before(async () => {
    world = await createWorld();
    files = makeFiles(world.folders.home);
    // The media folder open in tiles large enough for thumbnails, with the preview panel shown.
    const tab = { ...folderTab('tab-1', files.media, '.media cache'), viewMode: 'tiles', iconSize: 64 };
    writeSession(world, sessionDocument({ tabs: [tab], onboardingDone: true, showPreview: true, showThumbnails: true }));
    app = await App.launch(world);
  });

  after(async () => {
    await app?.close();
    await world?.stop();
  });

  /** What fetch() from the page answers for `path`, with `range` as the Range header when given. */
  function fetchFromPage(path, range) {
    return app.session.executeAsync(
      `${ASSET_URL}
       const [path, range, done] = arguments;
       fetch(assetUrl(path), range ? { headers: { Range: range } } : {})
         .then(async (response) => {
           const body = new Uint8Array(await response.arrayBuffer());
           done({
             status: response.status,
             type: response.headers.get('Content-Type'),
             length: response.headers.get('Content-Length'),
             range: response.headers.get('Content-Range'),
             acceptRanges: response.headers.get('Accept-Ranges'),
             body: Array.from(body.slice(0, 64)),
             bodyLength: body.length,
           });
         })
         .catch((error) => done({ error: String(error) }));`,
      [path, range ?? null],
    );
  }

  /** Where the shell's media server streams files from, as the page learns it. */
  function mediaBase() {
    return app.session.executeAsync(
      `const [done] = arguments;
       fetch('asset://localhost/media-base').then((r) => r.text()).then(done, (error) => done('failed: ' + error));`,
    );
  }

  it('loads images from a hidden folder, through links too', () =>
    step(world, 'assets-image', async () => {
      for (const path of [files.swatch, files.linkedSwatch]) {
        const size = await app.session.executeAsync(
          `${ASSET_URL}
           const [path, done] = arguments;
           const image = new Image();
           image.onload = () => done({ width: image.naturalWidth, height: image.naturalHeight });
           image.onerror = () => done(null);
           image.src = assetUrl(path);`,
          [path],
        );
        assert.deepEqual(size, { width: 24, height: 16 }, path);
      }
    }));

  it('plays a video, seeks through byte ranges and draws a frame onto a canvas', () =>
    step(world, 'assets-video', async () => {
      const seen = await app.session.executeAsync(
        `const [path, done] = arguments;
         const video = document.createElement('video');
         video.muted = true;
         video.crossOrigin = 'anonymous';
         video.preload = 'auto';
         const timer = setTimeout(() => done({ error: 'no seek within 20 s', state: video.readyState }), 20000);
         video.onerror = () => { clearTimeout(timer); done({ error: 'load failed: ' + (video.error && video.error.code) }); };
         video.onloadedmetadata = () => { video.currentTime = video.duration * 0.6; };
         video.onseeked = () => {
           clearTimeout(timer);
           const canvas = document.createElement('canvas');
           canvas.width = video.videoWidth;
           canvas.height = video.videoHeight;
           const context = canvas.getContext('2d');
           context.drawImage(video, 0, 0);
           try {
             const pixels = context.getImageData(0, 0, canvas.width, canvas.height).data;
             let lit = 0;
             for (let i = 0; i < pixels.length; i += 4) if (pixels[i] + pixels[i + 1] + pixels[i + 2] > 60) lit += 1;
             done({ duration: video.duration, time: video.currentTime, width: video.videoWidth,
                    height: video.videoHeight, lit, jpeg: canvas.toDataURL('image/jpeg', 0.7).length });
           } catch (error) {
             done({ error: String(error) });
           }
         };
         fetch('asset://localhost/media-base')
           .then((response) => response.text())
           .then((base) => { video.src = base + encodeURIComponent(path); })
           .catch((error) => done({ error: 'no media base: ' + error }));`,
        [files.clip],
      );
      assert.equal(seen.error, undefined, JSON.stringify(seen));
      assert.ok(Math.abs(seen.duration - 6) < 0.3, `duration ${seen.duration}`);
      assert.ok(seen.time > 3, `seeked to ${seen.time}`);
      assert.deepEqual([seen.width, seen.height], [160, 120]);
      assert.ok(seen.lit > (160 * 120) / 2, `only ${seen.lit} lit pixels in the frame`);
      assert.ok(seen.jpeg > 1000);
    }));

  it('streams only media files, and only under its secret prefix', () =>
    step(world, 'assets-media-server', async () => {
      const base = await mediaBase();
      assert.match(base, /^http:\/\/127\.0\.0\.1:\d+\/[0-9a-f]{32}\/$/);
      const size = readFileSync(files.clip).length;
      const ranged = await fetch(base + encodeURIComponent(files.clip), { headers: { Range: 'bytes=100-' } });
      assert.equal(ranged.status, 206);
      assert.equal(ranged.headers.get('content-range'), `bytes 100-${size - 1}/${size}`);
      assert.equal(ranged.headers.get('access-control-allow-origin'), 'app://localhost');
      assert.deepEqual(Buffer.from(await ranged.arrayBuffer()), readFileSync(files.clip).subarray(100));

      const wrongSecret = base.replace(/[0-9a-f]{32}\/$/, '0'.repeat(32) + '/');
      const cases = [
        [wrongSecret + encodeURIComponent(files.clip), 404],
        [base + encodeURIComponent(files.key), 403],
        [base + encodeURIComponent(files.keyBehindImageName), 403],
        [base + 'relative.webm', 404],
      ];
      for (const [address, status] of cases) {
        const answer = await fetch(address);
        assert.equal(answer.status, status, address);
        assert.equal((await answer.arrayBuffer()).byteLength, 0, address);
      }
    }));

  it('holds only a bounded number of connections, and none that does not send its request', () =>
    step(world, 'assets-media-connections', async () => {
      const base = await mediaBase();
      const { hostname, port, pathname } = new URL(base);
      const pid = app.programPid();
      const openDescriptors = () => readdirSync(`/proc/${pid}/fd`).length;
      const before = openDescriptors();
      /** A connection that has sent `text`; `answered` once a byte came back. */
      const connect = (text) => new Promise((resolve, reject) => {
        const client = { answered: false, closed: false };
        client.socket = net.connect(Number(port), hostname, () => {
          client.socket.write(text);
          resolve(client);
        });
        // Once connected, a reset is how a refusal arrives.
        client.socket.on('error', (error) => (client.socket.connecting ? reject(error) : undefined));
        client.socket.on('data', () => (client.answered = true));
        client.socket.on('close', () => (client.closed = true));
      });
      // A burst of requests that lack their closing blank line, as a careless or hostile local
      // client leaves them.
      const burst = await Promise.all(Array.from({ length: 200 }, () =>
        connect(`GET ${pathname}${encodeURIComponent(files.clip)} HTTP/1.1\r\nHost: ${hostname}:${port}\r\nRange: bytes=0-9\r\n`)));
      try {
        // Those beyond the cap are refused; the program keeps no descriptor for them.
        await waitFor('the refusals', () => burst.filter((c) => c.closed).length >= 200 - 32, 60000);
        assert.ok(openDescriptors() <= before + 32 + 8, `${openDescriptors()} descriptors, ${before} before`);
        // Those held were held for their request: whole now, it is answered.
        for (const client of burst.filter((c) => !c.closed)) client.socket.write('\r\n');
        await waitFor('the held requests to be answered', () => burst.every((c) => c.answered || c.closed), 60000);
        assert.ok(burst.some((c) => c.answered), 'no connection was held');
      } finally {
        for (const client of burst) client.socket.destroy();
      }
      await waitFor('the descriptors to be given back', () => openDescriptors() <= before + 8, 30000);
      // A request that never comes whole is not waited for for ever.
      const idle = await Promise.all(Array.from({ length: 8 }, () => connect('GET /')));
      try {
        await waitFor('the idle connections to be closed', () => idle.every((c) => c.closed), 60000);
        assert.ok(idle.every((c) => !c.answered), 'an idle connection was answered');
      } finally {
        for (const client of idle) client.socket.destroy();
      }
      await waitFor('the descriptors to be given back', () => openDescriptors() <= before + 8, 30000);
      // The server still answers whole requests.
      const answer = await fetch(base + encodeURIComponent(files.clip), { headers: { Range: 'bytes=0-9' } });
      assert.equal(answer.status, 206);
      assert.equal((await answer.arrayBuffer()).byteLength, 10);
    }));

  it('answers byte ranges', () =>
    step(world, 'assets-ranges', async () => {
      const bytes = readFileSync(files.clip);
      const size = bytes.length;
      const whole = await fetchFromPage(files.clip);
      assert.equal(whole.status, 200);
      assert.equal(whole.type, 'video/webm');
      assert.equal(whole.acceptRanges, 'bytes');
      assert.equal(whole.bodyLength, size);
      assert.equal(whole.range, null);

      const cases = [
        { range: 'bytes=10-19', status: 206, first: 10, count: 10, contentRange: `bytes 10-19/${size}` },
        { range: `bytes=${size - 30}-`, status: 206, first: size - 30, count: 30, contentRange: `bytes ${size - 30}-${size - 1}/${size}` },
        { range: 'bytes=-7', status: 206, first: size - 7, count: 7, contentRange: `bytes ${size - 7}-${size - 1}/${size}` },
        { range: `bytes=${size}-`, status: 416, first: 0, count: 0, contentRange: `bytes */${size}` },
        { range: 'bytes=30-20', status: 200, first: 0, count: size, contentRange: null },
      ];
      for (const c of cases) {
        const answer = await fetchFromPage(files.clip, c.range);
        assert.equal(answer.status, c.status, c.range);
        assert.equal(answer.range, c.contentRange, c.range);
        assert.equal(answer.bodyLength, c.count, c.range);
        assert.equal(answer.length, String(c.count), c.range);
        assert.deepEqual(answer.body, Array.from(bytes.subarray(c.first, c.first + Math.min(c.count, 64))), c.range);
      }
    }));

  it('refuses files that are not images, videos or sounds', () =>
    step(world, 'assets-refused', async () => {
      const cases = [
        [files.key, 403],
        [files.notes, 403],
        [files.keyBehindImageName, 403],
        [files.missing, 404],
        [join(world.folders.home, '.media cache'), 403],
      ];
      for (const [path, status] of cases) {
        const answer = await fetchFromPage(path);
        assert.equal(answer.status, status, path);
        assert.equal(answer.bodyLength, 0, path);
      }
      const keyAsImage = await app.session.executeAsync(
        `${ASSET_URL}
         const [path, done] = arguments;
         const image = new Image();
         image.onload = () => done('loaded');
         image.onerror = () => done('refused');
         image.src = assetUrl(path);`,
        [files.keyBehindImageName],
      );
      assert.equal(keyAsImage, 'refused');
    }));

  it('shows thumbnails in the list and the frames of a selected video in the preview panel', () =>
    step(world, 'assets-preview', async () => {
      const tile = (path) => `[data-testid="entry"][data-path="${path}"]`;
      const thumbnail = async (selector) =>
        app.session.execute(
          `const image = document.querySelector(arguments[0]);
           return image && image.complete ? image.naturalWidth : null;`,
          [selector],
        );
      await waitForElement(app, tile(files.swatch));
      await waitFor('the thumbnail of the image', async () => (await thumbnail(`${tile(files.swatch)} .file-icon.thumb img`)) === 24);
      // A key behind an image name gets the image icon, not its bytes.
      await waitFor('the refused thumbnail to fall back to an icon', () =>
        app.session.execute('return !document.querySelector(arguments[0]);', [`${tile(files.keyBehindImageName)} .file-icon.thumb`]),
      );

      await clickOn(app, tile(files.clip));
      await waitForElement(app, '.preview-panel .preview-video-cycle', 30000);
      const frames = await app.session.execute(`
        return {
          dots: document.querySelectorAll('.preview-panel .preview-video-dot').length,
          frame: document.querySelector('.preview-panel .preview-video-frame').getAttribute('src'),
          title: document.querySelector('.preview-panel .preview-title').textContent,
        };`);
      assert.equal(frames.title, CLIP);
      assert.equal(frames.dots, 4, 'a 6 s video gives 4 frames');
      assert.match(frames.frame, /^data:image\/jpeg;base64,/);
      const drawn = await app.session.executeAsync(
        `const [source, done] = arguments;
         const image = new Image();
         image.onload = () => done({ width: image.naturalWidth, height: image.naturalHeight });
         image.onerror = () => done(null);
         image.src = source;`,
        [frames.frame],
      );
      assert.deepEqual(drawn, { width: 160, height: 120 });

      await clickOn(app, tile(files.swatch));
      await waitFor('the image in the preview panel', async () => (await thumbnail('.preview-panel .file-icon.thumb img')) === 24);
    }));
});
