// The program under test: a throw-away user (HOME, XDG folders), a private X server and
// session bus, and WebKitWebDriver launching the real binary with --automation.
import { mkdirSync, mkdtempSync, readlinkSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { basename, dirname, join, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';

import { descendantPids, freePort, isRunning, startProcess, stopProcess, waitFor } from './processes.mjs';
import { Session } from './webdriver.mjs';
import { headlessEnvironment, startXvfb } from './xvfb.mjs';

const e2eRoot = resolve(dirname(fileURLToPath(import.meta.url)), '..');
const repoRoot = resolve(e2eRoot, '..');

/** The program binary: $FM_BINARY, else the default build's. */
export const binary = resolve(process.env.FM_BINARY ?? join(repoRoot, 'build/src/main/zemrath-tovimark'));

/** Where failing tests leave their screenshots. */
export const artifactsDir = join(e2eRoot, 'artifacts');

/** A user of the program: folders, display and bus that live as long as the test file. */
export async function createWorld({ compositor = false, windowManager = false } = {}) {
  const root = mkdtempSync(join(tmpdir(), 'fm-e2e-'));
  const folders = {
    home: join(root, 'home'),
    config: join(root, 'config'),
    data: join(root, 'data'),
    cache: join(root, 'cache'),
    runtime: join(root, 'runtime'),
  };
  for (const folder of Object.values(folders)) mkdirSync(folder, { recursive: true, mode: 0o700 });

  const xvfb = await startXvfb({ compositor, windowManager });
  const bus = startProcess('dbus-daemon', ['--session', '--nofork', '--nopidfile', '--print-address=1'], {
    env: { ...process.env, DISPLAY: xvfb.display },
  });
  let busOutput = '';
  bus.stdout.on('data', (chunk) => (busOutput += chunk.toString()));
  const busAddress = await waitFor('the session bus', () => (busOutput.includes('\n') ? busOutput.trim() : null));

  const env = {
    ...process.env,
    ...headlessEnvironment,
    DISPLAY: xvfb.display,
    DBUS_SESSION_BUS_ADDRESS: busAddress,
    HOME: folders.home,
    XDG_CONFIG_HOME: folders.config,
    XDG_DATA_HOME: folders.data,
    XDG_CACHE_HOME: folders.cache,
    XDG_RUNTIME_DIR: folders.runtime,
  };
  delete env.WAYLAND_DISPLAY;

  return {
    root,
    folders,
    env,
    display: xvfb.display,
    /** The program's per-user data folder. */
    dataDir: join(folders.config, 'velmora-labs'),
    async stop() {
      await stopProcess(bus);
      await xvfb.stop();
      rmSync(root, { recursive: true, force: true });
    },
  };
}

/** The file name of the program process `pid` runs, or '' when it is gone. */
export function executableOf(pid) {
  try {
    return basename(readlinkSync(`/proc/${pid}/exe`));
  } catch {
    return '';
  }
}

/** The running program, driven through one WebDriver session. */
export class App {
  constructor(world, driver, session) {
    this.world = world;
    this.driver = driver;
    this.session = session;
  }

  /**
   * Launches the program in `world` and waits until its page shows `ready` (the title bar).
   * `withoutCapabilities` (such as "dac_override") are taken from the driver and the program: run
   * as root, the program is then refused what an ordinary account is, such as another account's
   * private file.
   */
  static async launch(world, { ready = '[data-testid="title-bar"]', withoutCapabilities = [] } = {}) {
    const port = await freePort();
    const driverCommand = ['WebKitWebDriver', `--port=${port}`, '--host=127.0.0.1'];
    const [command, ...args] =
      withoutCapabilities.length > 0
        ? ['setpriv', `--bounding-set=${withoutCapabilities.map((name) => `-${name}`).join(',')}`, ...driverCommand]
        : driverCommand;
    const driver = startProcess(command, args, { env: world.env });
    const base = `http://127.0.0.1:${port}`;
    try {
      await waitFor('WebKitWebDriver', async () => (await fetch(`${base}/status`)).ok);
      const session = await Session.start(base, binary, ['--automation']);
      const app = new App(world, driver, session);
      await waitFor('the page of "main"', () =>
        session.execute('return !!(window.__shell && document.querySelector(arguments[0]));', [ready]),
      );
      return app;
    } catch (error) {
      await stopProcess(driver);
      error.message += `\n--- driver and program output ---\n${driver.output()}`;
      throw error;
    }
  }

  /** Process id of the program (the driver's descendant running the binary). */
  programPid() {
    const name = basename(binary);
    return descendantPids(this.driver.pid).find((pid) => executableOf(pid) === name) ?? null;
  }

  /** Calls `name` through the page's bridge; answers { ok, value } or { ok: false, error }. */
  invoke(name, args) {
    return this.session.executeAsync(
      `const [name, args, done] = arguments;
       window.__shell.invoke(name, args).then(
         (value) => done({ ok: true, value }),
         (error) => done({ ok: false, error: String(error) }));`,
      [name, args ?? {}],
    );
  }

  /**
   * Switches the session to the page of the window labelled `label` once it exists and has its
   * bridge; when it does not show up, the session stays on (and answers to) `fallbackHandle`.
   */
  async switchToLabel(label, fallbackHandle) {
    const switchTo = (handle) => this.session.call('POST', '/window', { handle });
    await waitFor(`the page of ${label}`, async () => {
      for (const handle of await this.session.call('GET', '/window/handles')) {
        await switchTo(handle);
        const shown = await this.session.execute('return window.__shell ? window.__shell.label : null;');
        if (shown === label) return true;
      }
      await switchTo(fallbackHandle);
      return false;
    });
  }

  /** Ends the session and the driver; the program ends with them. */
  async close() {
    const pid = this.programPid();
    await this.session.end();
    await stopProcess(this.driver);
    if (pid !== null && isRunning(pid)) process.kill(pid, 'SIGKILL');
  }
}
