// The shell moves and resizes its frameless window for the page, with a real pointer.
import assert from 'node:assert/strict';
import { after, before, beforeEach, describe, it } from 'node:test';

import { App, createWorld } from './lib/app.mjs';
import { step } from './lib/page.mjs';
import { Pointer } from './lib/pointer.mjs';
import { waitFor } from './lib/processes.mjs';

describe('the frameless main window', () => {
  let world;
  let app;
  let pointer;

  const geometry = () =>
    app.session.execute('return { x: screenX, y: screenY, width: innerWidth, height: innerHeight };');

  before(async () => {
    world = await createWorld();
    app = await App.launch(world);
    pointer = new Pointer(world.env);
  });

  after(async () => {
    await app?.close();
    await world?.stop();
  });

  beforeEach(async () => {
    // Each case starts from the window as the context opens it: 1280 x 800, centred.
    await app.session.execute('window.resizeTo(1280, 800); window.moveTo(160, 100);');
  });

  it('resizes from its edges and corners, never below its minimum size', () =>
    step(world, 'frame-resize', async () => {
      const start = await waitFor('the opening geometry', async () => {
        const now = await geometry();
        return now.width === 1280 && now.height === 800 ? now : null;
      });
      const right = start.x + start.width - 2;
      const bottom = start.y + start.height - 2;
      const cases = [
        ['right edge', { x: right, y: start.y + 400 }, { x: right + 100, y: start.y + 400 }, { width: 1380, height: 800 }],
        ['bottom-right corner', { x: right + 100, y: bottom }, { x: right + 50, y: bottom + 60 }, { width: 1330, height: 860 }],
        // Far past the minimum: the window stops at 800 wide.
        ['right edge inwards', { x: right + 50, y: start.y + 300 }, { x: start.x + 200, y: start.y + 300 }, { width: 800, height: 860 }],
      ];
      for (const [name, from, to, size] of cases) {
        await pointer.drag(from, to);
        const now = await waitFor(`the ${name} resize`, async () => {
          const current = await geometry();
          return current.width === size.width && current.height === size.height ? current : null;
        }, 5000);
        assert.deepEqual({ x: now.x, y: now.y }, { x: start.x, y: start.y }, name);
      }
    }));

  it('moves with the pointer when the page asks for a drag on a press', () =>
    step(world, 'frame-drag', async () => {
      // Any press in the page starts the move, as the title bar's does.
      await app.session.execute(
        `window.__dragging = 0;
         document.addEventListener('mousedown', () =>
           window.__shell.invoke('plugin:window|start_dragging').then(() => window.__dragging++), { capture: true });`,
      );
      // The page cannot resize its own window back after the resize case, so the move starts
      // from wherever that case left it.
      const start = await geometry();
      const grip = { x: start.x + 600, y: start.y + 300 };
      await pointer.press(grip);
      // The move starts when the page's request has come back to the shell.
      await waitFor('the move to start', () => app.session.execute('return window.__dragging === 1;'), 5000);
      await pointer.moveAndRelease(grip, { x: grip.x - 100, y: grip.y + 80 });
      const moved = await waitFor('the window to follow the pointer', async () => {
        const now = await geometry();
        return now.x === start.x - 100 && now.y === start.y + 80 ? now : null;
      }, 5000);
      assert.equal(moved.width, start.width);
    }));
});
