// The window at its least width (800 px) in a dark theme: every tool stays in reach, a long
// path keeps its current folder in sight, the second pane's path reads as a path, drop-down
// lists are readable, the name column stays readable beside every panel, the list view's
// names keep to one line, and the settings tab shows nothing of the folder left before it
// and has the room of the panels beside it.
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { join } from 'node:path';
import { after, before, describe, it } from 'node:test';

import { App, createWorld } from './lib/app.mjs';
import {
  boxOf,
  captureScreen,
  centreOf,
  clickAt,
  clickOn,
  dragBetween,
  folderTab,
  makeTree,
  openTab,
  sessionDocument,
  step,
  textsOf,
  translation,
  waitForElement,
  waitForNoElement,
  waitForRowsIn,
  waitForSession,
  windowSize,
  writeSession,
} from './lib/page.mjs';
import { waitFor } from './lib/processes.mjs';
import { Pointer } from './lib/pointer.mjs';
import { pixelAt, windowsOfProcess } from './lib/x11.mjs';

const DEEP = ['Documents', 'Projects 2026', 'Quarterly reports', 'Drafts and final versions', 'Scans of receipts', 'with space'];
const TAB_COUNT = 14;
// Names that do not fit a list view's cell, one of a single long word.
const LONG_NAMES = ['Einkommensteuererklärungsunterlagen.pdf', 'Quarterly financial statements consolidated.xlsx', 'a.txt'];

describe('the window at its least width', () => {
  let world;
  let app;
  let deep;
  let named;

  before(async () => {
    world = await createWorld();
    deep = join(world.folders.home, ...DEEP);
    makeTree(deep, { 'note.txt': 'n\n' });
    named = join(world.folders.home, 'Named');
    makeTree(named, Object.fromEntries(LONG_NAMES.map((name) => [name, 'x\n'])));
    const tabs = Array.from({ length: TAB_COUNT }, (_, i) => folderTab(`tab-${i + 1}`, deep, `Folder number ${i + 1}`));
    tabs[1] = { ...folderTab('tab-2', named, 'Named'), viewMode: 'list', iconSize: 28 };
    writeSession(
      world,
      sessionDocument({
        tabs,
        activeTabId: 'tab-1',
        tabCounter: TAB_COUNT,
        onboardingDone: true,
        theme: 'dark-default',
        dualPane: true,
        secondPanePath: deep,
      }),
    );
    app = await App.launch(world);
    const [window] = windowsOfProcess(world, app.programPid()).filter((w) => w.mapped);
    execFileSync('xdotool', ['windowsize', window.id, '800', '500'], { env: world.env });
    await waitFor('the window at 800 px', async () => (await windowSize(app)).width === 800);
    await waitForElement(app, '.second-pane .file-row', 60000);
  });

  after(async () => {
    await app?.close();
    await world?.stop();
  });

  it('keeps the settings button inside the window and counts the tabs cut off by the strip', () =>
    step(world, 'narrow-toolbar-tabs', async () => {
      captureScreen(world, 'narrow-window');
      const settings = await boxOf(app, '.toolbar > button.toolbar-btn');
      assert.ok(settings.right <= 800, `the settings button ends at ${settings.right}`);
      // Some tabs lie right of the strip's end; its badge counts them.
      const badges = await textsOf(app, '.tab-scroll-btn.right .tab-scroll-badge');
      assert.equal(badges.length, 1);
      assert.ok(Number(badges[0]) >= 1, `the right badge reads ${badges[0]}`);
    }));

  it('shows the current folder at the end of a long breadcrumb and keeps free space to click for typing', () =>
    step(world, 'narrow-breadcrumb', async () => {
      const bar = await boxOf(app, '[data-testid="breadcrumb"]');
      const last = await boxOf(app, '.breadcrumb-item:last-of-type');
      assert.equal((await textsOf(app, '.breadcrumb-item')).at(-1), 'with space');
      assert.ok(last.left >= bar.left && last.right <= bar.right, `the current folder ${JSON.stringify(last)} leaves ${JSON.stringify(bar)}`);
      await clickAt(app, { x: bar.right - 8, y: bar.top + bar.height / 2 });
      await waitForElement(app, '.breadcrumb-edit-input');
      captureScreen(world, 'narrow-breadcrumb-editing');
      assert.equal(await app.session.execute('return document.activeElement.value;'), deep);
      await app.session.execute('document.activeElement.blur();');
    }));

  it('draws the second pane\'s path left to right, cut at its start', () =>
    step(world, 'narrow-second-pane-path', async () => {
      // Where the path's first and last characters are drawn.
      const [first, last] = await app.session.execute(
        `const text = document.querySelector('.second-pane-path bdi').firstChild;
         const at = (i) => { const r = document.createRange(); r.setStart(text, i); r.setEnd(text, i + 1); return r.getBoundingClientRect().left; };
         return [at(0), at(text.length - 1)];`,
      );
      assert.ok(first < last, `the leading "/" is drawn at ${first}, after the last letter at ${last}`);
      const path = await boxOf(app, '.second-pane-path');
      assert.ok(last <= path.right, 'the end of the path is cut off');
    }));

  it('draws a drop-down list in the dark theme dark, its text readable', () =>
    step(world, 'narrow-dropdown', async () => {
      await clickOn(app, '[data-dropdown="create"] .toolbar-btn');
      await clickOn(app, '[data-create-id="txt"]');
      const select = await boxOf(app, '.create-ext-select');
      const origin = await app.session.execute('return { x: screenX, y: screenY };');
      // The list's own face, right of its text and left of its arrow.
      const [red, green, blue] = pixelAt(world, Math.round(origin.x + select.right - 30), Math.round(origin.y + select.top + 8));
      assert.ok(red + green + blue < 3 * 128, `the list is drawn light: rgb(${red}, ${green}, ${blue})`);
      // Opened with the real pointer, the popup is the system's own menu.
      const pointer = new Pointer(world.env);
      const centre = centreOf(select);
      await pointer.run('mousemove', Math.round(origin.x + centre.x), Math.round(origin.y + centre.y));
      await pointer.run('click', 1);
      // The menu is a window of its own, as wide as the list.
      const popup = await waitFor('the popup open', async () =>
        windowsOfProcess(world, app.programPid()).find((w) => w.mapped && Math.abs(w.width - select.width) <= 2 && w.height > select.height));
      captureScreen(world, 'narrow-dropdown-popup');
      // Its face beside the rows' texts, below the highlighted first row.
      const face = pixelAt(world, popup.x + popup.width - 6, popup.y + Math.round(popup.height / 2));
      assert.ok(face[0] + face[1] + face[2] < 3 * 128, `the popup is drawn light: rgb(${face.join(', ')})`);
      await pointer.run('key', 'Escape');
      await clickOn(app, '.dialog .dialog-btn.secondary');
      await waitForNoElement(app, '.dialog');
    }));

  it('keeps the name column readable beside every panel, however wide the sidebar was made', () =>
    step(world, 'narrow-every-panel', async () => {
      await clickOn(app, `.toolbar .toolbar-btn[data-tip="${translation('en', 'toolbarCfg.preview')}"]`);
      await waitForElement(app, '.preview-panel');
      for (const wanted of [150, 300, 450]) {
        const handle = await boxOf(app, '[data-resize="sidebar"]');
        // Past the widest a sidebar may be made, for the last.
        const to = { x: wanted === 450 ? 600 : wanted, y: handle.top + 120 };
        await dragBetween(app, centreOf(handle), to);
        await waitForSession(world, `the sidebar made ${wanted} wide`, (document) => document.sidebarWidth === wanted);
        captureScreen(world, `narrow-every-panel-${wanted}`);
        const widths = await app.session.execute(
          `const width = (selector) => Math.round(document.querySelector(selector).getBoundingClientRect().width);
           return { name: width('.main-content .file-list-header-cell'), second: width('.second-pane'), preview: width('.preview-panel'),
                    sidebar: width('.sidebar') };`,
        );
        assert.ok(widths.name >= 120, `the name column ${JSON.stringify(widths)}`);
        assert.ok(widths.second >= 120, `the second pane ${JSON.stringify(widths)}`);
      }
    }));

  it('draws each name of the list view on one line, cut with an ellipsis', () =>
    step(world, 'narrow-list-names', async () => {
      await openTab(app, 'tab-2', named);
      await waitForRowsIn(app, named);
      captureScreen(world, 'narrow-list-names');
      const names = await app.session.execute(
        `return [...document.querySelectorAll('[data-testid="entry"] .tile-name')].map((name) =>
           ({ text: name.textContent, height: name.getBoundingClientRect().height, cut: name.scrollWidth > name.clientWidth }));`,
      );
      const short = names.find((name) => name.text === 'a.txt');
      assert.equal(names.length, LONG_NAMES.length);
      for (const name of names) {
        assert.equal(name.height, short.height, `${name.text} takes more than one line`);
        assert.equal(name.cut, name !== short, `${name.text} cut: ${name.cut}`);
      }
      await openTab(app, 'tab-1', deep);
    }));

  it('shows nothing of the folder left before on the settings tab, and gives it the room of the panels', () =>
    step(world, 'narrow-settings-tab', async () => {
      await clickOn(app, '.toolbar > button.toolbar-btn');
      await waitForElement(app, '.tab.active .lucide-settings');
      captureScreen(world, 'narrow-settings-tab');
      assert.equal(await app.session.execute('return document.querySelector(".second-pane, .preview-panel") === null;'), true);
      const page = await boxOf(app, '[data-testid="settings-page"]');
      assert.ok(page.width >= 560, `the settings page is ${page.width} wide`);
      assert.deepEqual(await textsOf(app, '[data-testid="status-items"]'), ['']);
      assert.equal(await app.session.execute('return document.querySelector(".search-box input").placeholder;'), '');
      const disabled = await app.session.execute(
        'return ["create", "sort", "view", "filter"].map((key) => document.querySelector(`[data-dropdown="${key}"] .toolbar-btn`).disabled);',
      );
      assert.deepEqual(disabled, [true, true, true, true]);
    }));
});
