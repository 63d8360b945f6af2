// The page in languages whose words run long or use another script: the bars keep their tools inside
// and the document names its language.
import assert from 'node:assert/strict';
import { mkdirSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { after, before, describe, it } from 'node:test';

import { App, createWorld } from './lib/app.mjs';
import {
  captureScreen,
  folderTab,
  sessionDocument,
  step,
  translation,
  waitForElement,
  waitForTexts,
  writeSession,
} from './lib/page.mjs';
import { waitFor } from './lib/processes.mjs';

// Each bar, and the controls a person clicks in it.
const BARS = [
  ['tab strip', '[data-testid="title-bar"]', '.tab, .tab-add, .tab-scroll-btn, .win-btn'],
  ['navigation bar', '.nav-bar', 'button, input'],
  ['toolbar', '.toolbar', '.toolbar-btn'],
];

// For every bar: what spills out of it, and which controls lie outside it or cut their own content.
function measureBars(bars) {
  const report = [];
  for (const [name, barSelector, controlSelector] of bars) {
    const bar = document.querySelector(barSelector);
    if (!bar) {
      report.push(`${name}: not on the page`);
      continue;
    }
    if (bar.scrollWidth > bar.clientWidth) report.push(`${name}: scrollWidth ${bar.scrollWidth} > clientWidth ${bar.clientWidth}`);
    const box = bar.getBoundingClientRect();
    const controls = [...bar.querySelectorAll(controlSelector)].filter((control) => control.getClientRects().length > 0);
    if (controls.length === 0) report.push(`${name}: no controls`);
    for (const control of controls) {
      const rect = control.getBoundingClientRect();
      const label = `${name}: ${control.className} "${control.textContent.trim() || control.dataset.tip}"`;
      const inside =
        rect.left >= box.left - 0.5 && rect.right <= box.right + 0.5 && rect.top >= box.top - 0.5 && rect.bottom <= box.bottom + 0.5;
      if (!inside) report.push(`${label} at ${rect.left},${rect.top}-${rect.right},${rect.bottom} outside ${box.left},${box.top}-${box.right},${box.bottom}`);
      if (control.tagName === 'BUTTON' && control.scrollWidth > control.clientWidth) {
        report.push(`${label} cuts its content: ${control.scrollWidth} > ${control.clientWidth}`);
      }
    }
  }
  return report;
}

// The bars take their final size once the fonts have loaded and the tab strip has placed its
// scroll buttons: they are measured until nothing is found, and findings that stay are the failure.
async function settledFindings(app) {
  await app.session.executeAsync('document.fonts.ready.then(() => arguments[0]());');
  let findings = [];
  await waitFor('bars that hold their controls', async () => {
    findings = await app.session.execute(`return (${measureBars.toString()})(arguments[0]);`, [BARS]);
    return findings.length === 0;
  }).catch(() => undefined);
  return findings;
}

function makeFolder(home) {
  const folder = join(home, 'Documents');
  mkdirSync(join(folder, 'Reports'), { recursive: true });
  writeFileSync(join(folder, 'letter.txt'), 'x');
  return folder;
}

describe('the page in German and in Arabic', () => {
  let world;
  let app;
  let folder;

  before(async () => {
    world = await createWorld();
    folder = makeFolder(world.folders.home);
  });

  after(async () => {
    await app?.close();
    await world?.stop();
  });

  for (const language of ['de', 'ar']) {
    it(`keeps the bars' controls inside their bars in "${language}"`, () =>
      step(world, `languages-${language}`, async () => {
        // A folder, a new tab and the settings tab: the last two carry translated titles.
        writeSession(
          world,
          sessionDocument({
            tabs: [
              folderTab('tab-1', folder, 'Documents'),
              folderTab('tab-2', '', ''),
              { ...folderTab('tab-3', '__settings__', 'Settings'), settingsInitialTab: 'display' },
            ],
            activeTabId: 'tab-1',
            tabCounter: 3,
            onboardingDone: true,
            language,
          }),
        );
        app = await App.launch(world);
        try {
          const t = (key) => translation(language, key);
          await waitForTexts(app, '[data-testid="title-bar"] .tab .tab-title', ['Documents', t('tab.new'), t('settings.title')]);
          await waitForTexts(app, '.toolbar .toolbar-dropdown-wrapper > .toolbar-btn', [
            t('toolbar.create'),
            t('toolbar.sort'),
            t('toolbar.view'),
            t('toolbar.filter'),
          ]);
          await waitForElement(app, '[data-testid="entry"]');
          assert.equal(await app.session.execute('return document.documentElement.lang;'), language);
          const problems = await settledFindings(app);
          captureScreen(world, `page-${language}`);
          assert.deepEqual(problems, []);
        } finally {
          await app.close();
          app = null;
        }
      }));
  }
});
