// The title bar on a desktop with a window manager: the window's own buttons over the first
// screen, the caption's double click and move, and the tab strip keeping the active tab in sight.
import assert from 'node:assert/strict';
import { after, before, describe, it } from 'node:test';

import { App, createWorld } from './lib/app.mjs';
import { KEYS, boxOf, centreOf, clickAt, pressKeys, rightClickAt, step, waitForElement, waitForNoElement } from './lib/page.mjs';
import { Pointer } from './lib/pointer.mjs';
import { waitFor } from './lib/processes.mjs';

const ONBOARDING = '[data-testid="onboarding"]';

/** Whether two boxes answered by `boxOf` share any point. */
const overlap = (a, b) => a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;

describe('the title bar under a window manager', () => {
  let world;
  let app;
  let pointer;

  const geometry = () =>
    app.session.execute('return { x: screenX, y: screenY, width: innerWidth, height: innerHeight };');

  /** The centre of the caption's free part on the screen. */
  const captionOnScreen = async () => {
    const origin = await geometry();
    const caption = centreOf(await boxOf(app, '.tab-bar-spacer'));
    return { x: origin.x + caption.x, y: origin.y + caption.y };
  };

  const maximized = async () => (await app.invoke('plugin:window|is_maximized')).value;

  before(async () => {
    world = await createWorld({ windowManager: true });
    app = await App.launch(world);
    pointer = new Pointer(world.env);
  });

  after(async () => {
    await app?.close();
    await world?.stop();
  });

  it('keeps the window buttons uncovered on the first screen, clear of the version', () =>
    step(world, 'first-screen-caption', async () => {
      await waitForElement(app, `${ONBOARDING} .onboarding-version`);
      for (const width of [1280, 800]) {
        await app.session.execute('window.resizeTo(arguments[0], 800);', [width]);
        await waitFor(`the window ${width} wide`, async () => (await geometry()).width === width);
        const controls = await boxOf(app, '.window-controls');
        const version = await boxOf(app, `${ONBOARDING} .onboarding-version`);
        assert.ok(!overlap(controls, version), `${width}: the version ${JSON.stringify(version)} lies under the buttons`);
        // What the pointer would hit at each button is the button, not the overlay.
        const hits = await app.session.execute(
          `return [...document.querySelectorAll('.win-btn')].map((button) => {
             const box = button.getBoundingClientRect();
             return button.contains(document.elementFromPoint(box.left + box.width / 2, box.top + box.height / 2));
           });`,
        );
        assert.deepEqual(hits, [true, true, true], `${width}`);
      }
      await app.session.execute('window.resizeTo(1280, 800);');
      await waitFor('the window 1280 wide', async () => (await geometry()).width === 1280);
      // Beside the dialog, the overlay still dismisses it.
      await clickAt(app, { x: 40, y: 400 });
      await waitForNoElement(app, ONBOARDING);
    }));

  it('maximizes and restores on a double click of the caption, and moves with a drag of it', () =>
    step(world, 'caption-double-click', async () => {
      const before = await geometry();
      assert.equal(await maximized(), false);
      await pointer.doubleClick(await captionOnScreen());
      await waitFor('the window maximized', async () => (await maximized()) === true);
      await waitFor('the window over the whole screen', async () => (await geometry()).width === 1600);

      await pointer.doubleClick(await captionOnScreen());
      await waitFor('the window restored', async () => (await maximized()) === false);
      const restored = await waitFor('the window at its size', async () => {
        const now = await geometry();
        return now.width === before.width ? now : null;
      });

      // A press that travels moves the window with the pointer; the window manager takes the move.
      const grip = await captionOnScreen();
      await pointer.drag(grip, { x: grip.x - 120, y: grip.y + 60 }, 8);
      await waitFor('the window to follow the pointer', async () => {
        const now = await geometry();
        return now.x === restored.x - 120 && now.y === restored.y + 60;
      });
      assert.equal(await maximized(), false);
    }));

  it('scrolls the tab strip to each new tab, whose menu lies whole over the caption', () =>
    step(world, 'active-tab-in-sight', async () => {
      for (let count = 2; count <= 24; count += 1) {
        await pressKeys(app, KEYS.Control, 't');
        await waitFor(`tab ${count}`, () =>
          app.session.execute(`return document.querySelectorAll('.tab-bar-scroll .tab').length === arguments[0];`, [count]),
        );
        await waitFor(`tab ${count} in sight`, () =>
          app.session.execute(
            `const strip = document.querySelector('.tab-bar-scroll').getBoundingClientRect();
             const active = document.querySelector('.tab-bar-scroll .tab.active').getBoundingClientRect();
             return active.left >= strip.left - 1 && active.right <= strip.right + 1;`,
          ),
        );
      }
      const scrolled = await app.session.execute('return document.querySelector(".tab-bar-scroll").scrollLeft;');
      assert.ok(scrolled > 0, 'the strip never had to scroll');

      // The caption stays above dialogs, not above the menus: the tab menu, opened over it, is whole.
      const active = await boxOf(app, '.tab-bar-scroll .tab.active');
      await rightClickAt(app, { x: active.right - 4, y: active.top + active.height / 2 });
      await waitForElement(app, '[data-testid="title-bar"] .context-menu');
      const covered = await app.session.execute(
        `const menu = document.querySelector('[data-testid="title-bar"] .context-menu');
         const box = menu.getBoundingClientRect();
         return [[box.left + 2, box.top + 2], [box.right - 2, box.top + 2], [box.left + 2, box.bottom - 2], [box.right - 2, box.bottom - 2]]
           .filter(([x, y]) => !menu.contains(document.elementFromPoint(x, y)));`,
      );
      assert.deepEqual(covered, []);
      await pressKeys(app, KEYS.Escape);
      await waitForNoElement(app, '[data-testid="title-bar"] .context-menu');
    }));
});
