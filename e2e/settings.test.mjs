// The welcome dialog at the first start, settings that outlive a restart, and a language switch.
import assert from 'node:assert/strict';
import { after, before, describe, it } from 'node:test';

import { App, createWorld } from './lib/app.mjs';
import {
  KEYS,
  SESSION_KEYS,
  clickOn,
  pressKeys,
  readSessionText,
  step,
  switchIsOn,
  textsOf,
  translation,
  waitForElement,
  waitForNoElement,
  waitForSession,
  waitForSettingsRow,
  waitForTexts,
} from './lib/page.mjs';
import { waitFor } from './lib/processes.mjs';

const ONBOARDING = '[data-testid="onboarding"]';
const STARTED = '[data-testid="app"][data-started]';
const SETTINGS_TAB = '[data-testid="title-bar"] .tab.active .tab-title';
const LIGHT_BACKGROUND = 'rgb(255, 255, 255)';

function settingsButton(language) {
  return `.toolbar .toolbar-btn[data-tip="${translation(language, 'settings.title')}"]`;
}

describe('settings across restarts', () => {
  let world;
  let app;

  async function restart() {
    await app.close();
    app = null;
    app = await App.launch(world);
  }

  before(async () => {
    world = await createWorld();
    // Read before the start: the program saves its first session soon after it.
    assert.equal(readSessionText(world), null, 'the data folder was not empty');
    app = await App.launch(world);
  });

  after(async () => {
    await app?.close();
    await world?.stop();
  });

  it('shows the welcome dialog at the first start and redraws it in the language picked there', () =>
    step(world, 'settings-welcome', async () => {
      await waitForElement(app, ONBOARDING);
      for (const language of ['de', 'en']) {
        await clickOn(app, `${ONBOARDING} .onboarding-detail-item[data-code="${language}"]`);
        await waitForTexts(app, `${ONBOARDING} .onboarding-title`, [translation(language, 'onb.selectLang')]);
      }
      // Through all five pages; the last one's button starts the program.
      for (let page = 1; page < 5; page += 1) {
        await clickOn(app, `${ONBOARDING} .dialog-btn.primary`);
        await waitFor(`page ${page + 1}`, async () => {
          const dots = await app.session.execute(
            'return [...document.querySelectorAll(arguments[0])].findIndex((dot) => dot.classList.contains("active"));',
            [`${ONBOARDING} .onboarding-dot`],
          );
          return dots === page;
        });
      }
      await waitForTexts(app, `${ONBOARDING} .dialog-btn.primary`, [translation('en', 'onb.start')]);
      await clickOn(app, `${ONBOARDING} .dialog-btn.primary`);
      await waitForNoElement(app, ONBOARDING);
      const saved = await waitForSession(world, 'the completed welcome saved', (document) => document.onboardingDone === true);
      assert.equal(saved.language, 'en');
    }));

  it('keeps a theme and a switch changed on the settings page', () =>
    step(world, 'settings-change', async () => {
      await clickOn(app, settingsButton('en'));
      await waitForElement(app, '[data-testid="settings-page"]');
      await waitForTexts(app, SETTINGS_TAB, [translation('en', 'settings.title')]);

      await clickOn(app, '.settings-nav-item[data-section="appearance"]');
      await clickOn(app, '.theme-card[data-theme-id="light-default"]');
      await waitForElement(app, '.theme-card.active[data-theme-id="light-default"]');
      await waitForSession(world, 'the theme saved', (document) => document.theme === 'light-default');

      await clickOn(app, '.settings-nav-item[data-section="display"]');
      const extensions = await waitForSettingsRow(app, translation('en', 'settings.extensions'));
      assert.equal(await switchIsOn(app, extensions), true, 'file extensions start shown');
      await app.session.click(extensions);
      await waitForSession(world, 'the switch saved', (document) => document.showExtensions === false);
    }));

  it('starts again without the welcome dialog, with the changed settings back', () =>
    step(world, 'settings-restart', async () => {
      await restart();
      await waitFor('the light theme', async () =>
        (await app.session.execute('return getComputedStyle(document.body).backgroundColor;')) === LIGHT_BACKGROUND,
      );
      // The dialog would be drawn with the mark of the start that has run: it must stay away.
      await waitForElement(app, STARTED);
      assert.equal(await app.session.execute('return document.querySelector(arguments[0]) === null;', [ONBOARDING]), true);

      // The settings tab was the active one when the program ended.
      await waitForElement(app, '[data-testid="settings-page"]');
      const extensions = await waitForSettingsRow(app, translation('en', 'settings.extensions'));
      assert.equal(await switchIsOn(app, extensions), false, 'file extensions are shown again');
      await clickOn(app, '.settings-nav-item[data-section="appearance"]');
      await waitForElement(app, '.theme-card.active[data-theme-id="light-default"]');

      const saved = JSON.parse(readSessionText(world));
      assert.deepEqual(Object.keys(saved), SESSION_KEYS);
      assert.equal(saved.theme, 'light-default');
      assert.equal(saved.showExtensions, false);
      assert.equal(saved.onboardingDone, true);
    }));

  it('redraws its texts in the language chosen on the settings page', () =>
    step(world, 'settings-language', async () => {
      await clickOn(app, '.settings-nav-item[data-section="display"]');
      const labels = ['display', 'appearance', 'about'];
      const navTexts = async () =>
        Promise.all(labels.map(async (id) => (await textsOf(app, `.settings-nav-item[data-section="${id}"]`))[0]));
      assert.deepEqual(await navTexts(), labels.map((id) => translation('en', `settings.${id}`)));

      // Escape closes the pop-up as it closes every other one, and nothing is chosen.
      await clickOn(app, '.lang-feature');
      await waitForElement(app, '.lang-popup-search input');
      await pressKeys(app, KEYS.Escape);
      await waitForNoElement(app, '.lang-popup-overlay');
      assert.deepEqual(await textsOf(app, '.lang-feature-code'), ['EN']);

      await clickOn(app, '.lang-feature');
      await clickOn(app, '.lang-popup-item[data-code="de"]');
      await waitForNoElement(app, '.lang-popup-overlay');
      await waitFor('the German navigation', async () =>
        JSON.stringify(await navTexts()) === JSON.stringify(labels.map((id) => translation('de', `settings.${id}`))),
      );
      await waitForTexts(app, SETTINGS_TAB, [translation('de', 'settings.title')]);
      await waitForElement(app, settingsButton('de'));
      await waitForTexts(app, '.lang-feature-code', ['DE']);
      await waitForSession(world, 'the language saved', (document) => document.language === 'de');
    }));
});
