// What a person sees and does on the page: waiting for elements, clicking them, reading the
// saved session, the page's own texts, and a picture of the screen.
import { execFileSync } from 'node:child_process';
import { existsSync, mkdirSync, readFileSync, readdirSync, writeFileSync } from 'node:fs';
import { dirname, join, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';

import { artifactsDir } from './app.mjs';
import { Pointer } from './pointer.mjs';
import { waitFor } from './processes.mjs';

const ELEMENT_KEY = 'element-6066-11e4-a52e-4f735466cecf';
const translationsDir = resolve(dirname(fileURLToPath(import.meta.url)), '../../frontend/assets/i18n');

/**
 * Runs `fn`; when it fails, keeps a picture of the X screen named after `name` in e2e/artifacts
 * (taken with ImageMagick: the web view's own screenshot can hang).
 */
export async function step(world, name, fn) {
  try {
    return await fn();
  } catch (error) {
    try {
      error.message += `\n(screen: ${captureScreen(world, `failed-${name}`)})`;
    } catch {
      // no screen left to capture
    }
    throw error;
  }
}

/** The element `locate` answers once it is shown (bounded poll). */
function waitForShown(app, what, locate, timeoutMs) {
  return waitFor(
    `${what} to show`,
    async () => {
      const found = await app.session.call('POST', '/elements', locate);
      const element = found.length > 0 ? found[0][ELEMENT_KEY] : null;
      return element && (await app.session.displayed(element)) ? element : null;
    },
    timeoutMs,
  );
}

/** The first element matching `selector` once it is shown. */
export function waitForElement(app, selector, timeoutMs = 20000) {
  return waitForShown(app, `"${selector}"`, { using: 'css selector', value: selector }, timeoutMs);
}

/** Waits until no element matches `selector`. */
export function waitForNoElement(app, selector, timeoutMs = 20000) {
  return waitFor(
    `"${selector}" to go away`,
    async () => (await app.session.execute('return document.querySelector(arguments[0]) === null;', [selector])),
    timeoutMs,
  );
}

/** The first element the XPath `expression` finds once it is shown. */
export function waitForXPath(app, expression, timeoutMs = 20000) {
  return waitForShown(app, expression, { using: 'xpath', value: expression }, timeoutMs);
}

/** Clicks the button of the dialog with the test id `dialog` that reads the English text of `key`. */
export async function clickDialogButton(app, dialog, key) {
  await app.session.click(await waitForXPath(app, `//*[@data-testid="${dialog}"]//button[normalize-space()="${translation('en', key)}"]`));
}

/** The settings row whose label reads `label`. */
export function waitForSettingsRow(app, label) {
  const quoted = label.includes("'") ? `"${label}"` : `'${label}'`;
  return waitForXPath(
    app,
    `//div[contains(concat(' ', @class, ' '), ' settings-row ')][.//div[@class='settings-row-label' and normalize-space()=${quoted}]]`,
  );
}

/** Whether the switch inside the element `row` shows "on". */
export function switchIsOn(app, row) {
  return app.session.execute('return arguments[0].querySelector(".toggle-switch.on") !== null;', [{ [ELEMENT_KEY]: row }]);
}

/** Clicks the first element matching `selector` once it is shown. */
export async function clickOn(app, selector) {
  await app.session.click(await waitForElement(app, selector));
}

/** The text content of every element matching `selector`, in document order. */
export function textsOf(app, selector) {
  return app.session.execute(
    'return [...document.querySelectorAll(arguments[0])].map((element) => element.textContent.trim());',
    [selector],
  );
}

/** Waits until the texts of the elements matching `selector` equal `expected`. */
export async function waitForTexts(app, selector, expected, timeoutMs = 20000) {
  let seen = [];
  try {
    await waitFor(
      `the texts of "${selector}"`,
      async () => {
        seen = await textsOf(app, selector);
        return JSON.stringify(seen) === JSON.stringify(expected);
      },
      timeoutMs,
    );
  } catch (error) {
    error.message += `\nexpected ${JSON.stringify(expected)}\nseen     ${JSON.stringify(seen)}`;
    throw error;
  }
}

/** A folder tab as the page stores it. */
export function folderTab(id, path, title) {
  return {
    id,
    title,
    customTitle: null,
    path,
    history: path ? [path] : [],
    historyIndex: path ? 0 : -1,
    color: null,
    groupId: null,
    pinned: false,
    viewMode: 'details',
    sortBy: 'name',
    sortAsc: true,
    groupBy: 'none',
    iconSize: 16,
    filter: 'all',
  };
}

/**
 * A whole saved session with every key the page writes, in its order, holding the values of a
 * fresh window; `fields` replaces some of them.
 */
export function sessionDocument(fields) {
  const base = {
    tabs: [],
    activeTabId: 'tab-1',
    tabCounter: 1,
    tabGroups: [],
    groupCounter: 0,
    dualPane: false,
    secondPanePath: '',
    viewMode: 'details',
    showHidden: false,
    foldersFirst: true,
    groupBy: 'none',
    recentPaths: [],
    filter: 'all',
    customFilters: [],
    iconSize: 16,
    theme: 'dark-default',
    iconTheme: 'default',
    showExtensions: true,
    newTabPosition: 'end',
    newTabInGroup: false,
    clickToOpen: 'double',
    showThumbnails: true,
    sendErrorReports: false,
    appIcon: 'mascot',
    tabCloseButton: 'all',
    tabCloseHover: false,
    closedTabs: [],
    historyRetentionDays: 30,
    sidebarWidth: 220,
    previewWidth: 280,
    toolbarConfig: {
      create: true, clipboard: true, sort: true, view: true, filter: true,
      bookmark: true, dualPane: true, preview: true, hidden: true, sidebar: true, foldersFirst: true,
    },
    toolbarOrder: ['create', 'clipboard', 'sort', 'view', 'filter', 'bookmark', 'dualPane', 'sidebar', 'hidden', 'preview'],
    toolbarSidebarMigrated: true,
    sidebarConfig: { quickAccess: true, bookmarks: true, drives: true, recent: true },
    sidebarCollapsed_sections: {},
    createOrder: ['folder', 'txt', 'docx', 'xlsx', 'pptx', 'bmp', 'html', 'md'],
    contextMenuConfig: null,
    detailColumns: [
      { key: 'name', visible: true, width: 0 },
      { key: 'modified', visible: true, width: 160 },
      { key: 'created', visible: false, width: 160 },
      { key: 'type', visible: true, width: 160 },
      { key: 'ext', visible: false, width: 90 },
      { key: 'size', visible: true, width: 100 },
    ],
    onboardingDone: false,
    language: 'en',
    betaUpdates: false,
    showPreview: false,
    sidebarCollapsed: false,
    bgImage: null,
    bgOpacity: 0.15,
    bgMode: 'cover',
    bgColor: null,
  };
  for (const key of Object.keys(fields)) {
    if (!(key in base)) throw new Error(`the page stores no session key ${key}`);
  }
  return { ...base, ...fields };
}

/** The keys of a saved session, in the order the page writes them. */
export const SESSION_KEYS = Object.keys(sessionDocument({}));

function sessionFile(world) {
  return join(world.dataDir, 'session.json');
}

/** Stores `document` as the saved session, compact as the page writes it. */
export function writeSession(world, document) {
  mkdirSync(world.dataDir, { recursive: true });
  writeFileSync(sessionFile(world), JSON.stringify(document));
}

/** The saved session's text, or null while there is none. */
export function readSessionText(world) {
  try {
    return readFileSync(sessionFile(world), 'utf8');
  } catch (error) {
    if (error.code === 'ENOENT') return null;
    throw error;
  }
}

/** Waits until the saved session satisfies `accepts` (the parsed document); answers it. */
export async function waitForSession(world, what, accepts, timeoutMs = 20000) {
  let last = null;
  try {
    return await waitFor(
      what,
      () => {
        last = readSessionText(world);
        if (last === null) return null;
        const document = JSON.parse(last);
        return accepts(document) ? document : null;
      },
      timeoutMs,
    );
  } catch (error) {
    error.message += `\nsession.json: ${last}`;
    throw error;
  }
}

/** The page's own text of `key` in language `code`, read from its translation tables. */
export function translation(code, key) {
  const file = code === 'en' || code === 'ru' ? join(translationsDir, `${code}.ts`) : join(translationsDir, 'lang', `${code}.ts`);
  const source = readFileSync(file, 'utf8');
  const quoted = key.replace(/[.*+?^${}()|[\]\\]/g, '\\$&');
  const found = source.match(new RegExp(`^\\s*'${quoted}':\\s*'((?:[^'\\\\]|\\\\.)*)',?$`, 'm'));
  if (!found) throw new Error(`no text for ${key} in ${file}`);
  return found[1].replace(/\\(.)/g, '$1');
}

/** Saves a picture of the whole X screen of `world` as e2e/artifacts/<name>.png; answers the path. */
export function captureScreen(world, name) {
  mkdirSync(artifactsDir, { recursive: true });
  const file = join(artifactsDir, `${name}.png`);
  execFileSync('import', ['-display', world.display, '-window', 'root', file], { env: world.env, timeout: 30000 });
  return file;
}

/** WebDriver's codes of the keys the tests press. */
export const KEYS = {
  Backspace: '\uE003',
  Enter: '\uE007',
  Shift: '\uE008',
  Control: '\uE009',
  Escape: '\uE00C',
  End: '\uE010',
  Home: '\uE011',
  Delete: '\uE017',
  F2: '\uE032',
  F5: '\uE035',
};

/** Presses `keys` together, as a person does: each held down in order, then released in reverse. */
export async function pressKeys(app, ...keys) {
  const down = keys.map((value) => ({ type: 'keyDown', value }));
  const up = [...keys].reverse().map((value) => ({ type: 'keyUp', value }));
  await app.session.call('POST', '/actions', { actions: [{ type: 'key', id: 'keyboard', actions: [...down, ...up] }] });
}

/** The box of the first element matching `selector`, in the window's CSS pixels, or null. */
export function boxOf(app, selector) {
  return app.session.execute(
    `const element = document.querySelector(arguments[0]);
     if (!element) return null;
     const box = element.getBoundingClientRect();
     return { left: box.left, top: box.top, right: box.right, bottom: box.bottom, width: box.width, height: box.height };`,
    [selector],
  );
}

/** The inner size of the page's window in CSS pixels. */
export function windowSize(app) {
  return app.session.execute('return { width: window.innerWidth, height: window.innerHeight };');
}

function pointerActions(actions) {
  return { type: 'pointer', id: 'mouse', parameters: { pointerType: 'mouse' }, actions };
}

function moveTo(at, duration = 0) {
  return { type: 'pointerMove', duration, origin: 'viewport', x: Math.round(at.x), y: Math.round(at.y) };
}

/** A left click at the page point `at`, with `keys` held. */
export async function clickAt(app, at, { keys = [] } = {}) {
  const button = 0;
  const actions = [pointerActions([moveTo(at), { type: 'pointerDown', button }, { type: 'pointerUp', button }])];
  if (keys.length > 0) {
    // Keys held around the click: one tick for each key down, the click, then the releases.
    const pause = { type: 'pause' };
    actions[0].actions = [...keys.map(() => pause), ...actions[0].actions, ...keys.map(() => pause)];
    actions.push({
      type: 'key',
      id: 'keyboard',
      actions: [...keys.map((value) => ({ type: 'keyDown', value })), pause, pause, pause, ...keys.map((value) => ({ type: 'keyUp', value }))],
    });
  }
  await app.session.call('POST', '/actions', { actions });
}

/** A left double click at the page point `at`. */
export async function doubleClickAt(app, at) {
  const click = [{ type: 'pointerDown', button: 0 }, { type: 'pointerUp', button: 0 }];
  await app.session.call('POST', '/actions', { actions: [pointerActions([moveTo(at), ...click, ...click])] });
}

/**
 * A right click at the page point `at` with the real X pointer: the web view opens no
 * context menu for WebDriver's own right button.
 */
export function rightClickAt(app, at) {
  return pointerClickAt(app, at, 3);
}

/** A click of the real X pointer's `button` (1 left, 3 right) at the page point `at`. */
export async function pointerClickAt(app, at, button = 1) {
  const origin = await app.session.execute('return { x: screenX, y: screenY };');
  const pointer = new Pointer(app.world.env);
  await pointer.run('mousemove', Math.round(origin.x + at.x), Math.round(origin.y + at.y));
  await pointer.run('click', button);
}

/** The centre of a box answered by `boxOf`. */
export function centreOf(box) {
  return { x: box.left + box.width / 2, y: box.top + box.height / 2 };
}

/** Presses the left button at `from`, moves in steps to `to` and releases it there. */
export async function dragBetween(app, from, to, steps = 6) {
  const moves = [];
  for (let step = 1; step <= steps; step += 1) {
    moves.push(moveTo({ x: from.x + ((to.x - from.x) * step) / steps, y: from.y + ((to.y - from.y) * step) / steps }, 50));
  }
  await app.session.call('POST', '/actions', {
    actions: [pointerActions([moveTo(from), { type: 'pointerDown', button: 0 }, ...moves, { type: 'pointerUp', button: 0 }])],
  });
}

/** The list's item (row or tile) that shows `path`. */
export function itemSelector(path) {
  return `[data-testid="entry"][data-path=${JSON.stringify(path)}]`;
}

/** Clicks the list's item of `path`, with `keys` held (Control adds to the selection). */
export async function clickItem(app, path, keys = []) {
  const box = await waitFor(`the item ${path}`, () => boxOf(app, itemSelector(path)));
  // The name's cell, left of the other columns: a person clicks on the name.
  await clickAt(app, { x: box.left + 60, y: box.top + box.height / 2 }, { keys });
}

/** Waits until exactly `paths` are selected in the list, in any order. */
export async function waitForSelection(app, paths, timeoutMs = 20000) {
  const wanted = JSON.stringify([...paths].sort());
  let seen = [];
  try {
    await waitFor(
      'the selection',
      async () => {
        seen = await app.session.execute(
          'return [...document.querySelectorAll(\'[data-testid="entry"].selected\')].map((item) => item.getAttribute("data-path"));',
        );
        return JSON.stringify([...seen].sort()) === wanted;
      },
      timeoutMs,
    );
  } catch (error) {
    error.message += `\nwanted ${wanted}\nseen   ${JSON.stringify(seen)}`;
    throw error;
  }
}

/** Types `text` key by key through the WebDriver keyboard. */
export async function typeText(app, text) {
  const actions = [...text].flatMap((value) => [
    { type: 'keyDown', value },
    { type: 'keyUp', value },
  ]);
  await app.session.call('POST', '/actions', { actions: [{ type: 'key', id: 'keyboard', actions }] });
}

/**
 * Makes the tree `entries` below `root`: a name ending in "/" is a folder (its value the
 * entries inside), any other name a file with its value as content.
 */
export function makeTree(root, entries) {
  mkdirSync(root, { recursive: true });
  for (const [name, value] of Object.entries(entries)) {
    if (name.endsWith('/')) makeTree(join(root, name.slice(0, -1)), value);
    else writeFileSync(join(root, name), value);
  }
}

/** The files and folders below `root` as `makeTree` takes them, or null when `root` is missing. */
export function readTree(root) {
  if (!existsSync(root)) return null;
  const tree = {};
  for (const entry of readdirSync(root, { withFileTypes: true })) {
    if (entry.isDirectory()) tree[`${entry.name}/`] = readTree(join(root, entry.name));
    else tree[entry.name] = readFileSync(join(root, entry.name), 'utf8');
  }
  return tree;
}

/** A tree's JSON text with every folder's names in code-point order; undefined entries left out. */
function canonicalTree(tree) {
  if (tree === null || typeof tree !== 'object') return JSON.stringify(tree);
  const names = Object.keys(tree).filter((name) => tree[name] !== undefined).sort();
  return `{${names.map((name) => `${JSON.stringify(name)}:${canonicalTree(tree[name])}`).join(',')}}`;
}

/** Waits until the tree below `root` equals `expected` (null: `root` is gone); answers it. */
export async function waitForTree(root, expected, timeoutMs = 20000) {
  let seen;
  const wanted = canonicalTree(expected);
  try {
    await waitFor(`the files in ${root}`, () => canonicalTree((seen = readTree(root))) === wanted, timeoutMs);
    return seen;
  } catch (error) {
    error.message += `\nexpected ${JSON.stringify(expected)}\nseen     ${JSON.stringify(seen)}`;
    throw error;
  }
}

/** Clicks the tab `id` and waits until it is the active one and the list shows `folder`. */
export async function openTab(app, id, folder) {
  await clickOn(app, `[data-testid="title-bar"] .tab[data-tab-id="${id}"]`);
  await waitForElement(app, `[data-testid="title-bar"] .tab.active[data-tab-id="${id}"]`);
  await waitForRowsIn(app, folder);
}

/** Waits until the list shows items and every one of them lies in `folder`. */
export function waitForRowsIn(app, folder, timeoutMs = 20000) {
  return waitFor(
    `the listing of ${folder}`,
    () =>
      app.session.execute(
        `const paths = [...document.querySelectorAll('[data-testid="entry"]')].map((item) => item.getAttribute('data-path'));
         return paths.length > 0 && paths.every((path) => path.startsWith(arguments[0]));`,
        [`${folder}/`],
      ),
    timeoutMs,
  );
}
