// Files dragged onto the window from another program: the shell takes the drop and the page
// stays as it was.
import assert from 'node:assert/strict';
import { existsSync, mkdirSync, readdirSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { after, before, describe, it } from 'node:test';

import { App, createWorld } from './lib/app.mjs';
import { step } from './lib/page.mjs';
import { Pointer } from './lib/pointer.mjs';
import { startProcess, stopProcess, waitFor } from './lib/processes.mjs';

const dragSource = new URL('./fixtures/drag_source.py', import.meta.url).pathname;

describe('a drop from another program', () => {
  let world;
  let app;
  let source;

  before(async () => {
    world = await createWorld();
    app = await App.launch(world);
  });

  after(async () => {
    if (source) await stopProcess(source);
    await app?.close();
    await world?.stop();
  });

  it('reaches the shell as an event and leaves the page and the files alone', () =>
    step(world, 'external-drop', async () => {
      const outside = join(world.folders.home, 'outside');
      mkdirSync(outside, { recursive: true });
      const file = join(outside, 'report.txt');
      writeFileSync(file, 'report');
      const downloads = join(world.folders.home, 'Downloads');
      const before = existsSync(downloads) ? readdirSync(downloads) : [];

      await app.session.executeAsync(
        `const done = arguments[0];
         window.__pageDrops = 0;
         window.__shellDrops = [];
         document.addEventListener('drop', () => { window.__pageDrops += 1; }, true);
         window.__shell.listen('drag-drop', (payload) => window.__shellDrops.push(payload)).then(() => done(null));`,
      );
      const page = await app.session.execute('return location.href;');

      source = startProcess('/usr/bin/python3', [dragSource, file], { env: world.env });
      await waitFor('the drag source', () => source.output().includes('drag source shown'));
      const pointer = new Pointer(world.env);
      await pointer.press({ x: 60, y: 40 });
      await pointer.moveAndRelease({ x: 60, y: 40 }, { x: 700, y: 450 }, 12);

      const drops = await waitFor('the shell event', () =>
        app.session.execute('return window.__shellDrops.length > 0 ? window.__shellDrops : null;'),
      );
      assert.deepEqual(drops.map((drop) => drop.paths), [[file]]);
      assert.equal(await app.session.execute('return window.__pageDrops;'), 0);
      assert.equal(await app.session.execute('return location.href;'), page);
      assert.equal(existsSync(file), true);
      assert.deepEqual(existsSync(downloads) ? readdirSync(downloads) : [], before);
    }));
});
