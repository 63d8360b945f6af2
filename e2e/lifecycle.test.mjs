// Start-up and shut-down of the real program: hand-over from a second launch, the purge
// switch, and the marker that tells an unclean end from a closed window.
import assert from 'node:assert/strict';
import { existsSync, mkdirSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import net from 'node:net';
import { join } from 'node:path';
import { after, before, describe, it } from 'node:test';

import { App, binary, createWorld } from './lib/app.mjs';
import { step } from './lib/page.mjs';
import { isRunning, runToEnd, waitFor } from './lib/processes.mjs';

// Launches that must not open a window get no display at all.
function withoutDisplay(env) {
  const { DISPLAY, ...rest } = env;
  return rest;
}

function uncleanExitEntries(logText) {
  return logText
    .split('\n')
    .filter((line) => line.trim() !== '')
    .map((line) => JSON.parse(line))
    .filter((entry) => entry.kind === 'unclean-exit');
}

describe('a second launch', () => {
  let world;
  let app;

  before(async () => {
    world = await createWorld();
    app = await App.launch(world);
    await app.session.executeAsync(
      `const done = arguments[0];
       window.__targets = [];
       window.__shell.listen('open-target', (target) => window.__targets.push(target)).then(() => done(true));`,
    );
  });

  after(async () => {
    await app?.close();
    await world?.stop();
  });

  it('hands its target to the running page and ends with 0 before any window', () =>
    step(world, 'second-launch', async () => {
      const folder = join(world.folders.home, 'Projects');
      const file = join(folder, 'notes.txt');
      mkdirSync(folder, { recursive: true });
      writeFileSync(file, 'x');
      // A folder that only the launch's own working folder holds, not the running program's.
      const launchedFrom = join(world.folders.home, 'Launched');
      mkdirSync(join(launchedFrom, 'only-here'), { recursive: true });
      const cases = [
        [[folder], { path: folder, select: false }],
        [[file], { path: file, select: true }],
        [['/n', `/select,${folder}`], { path: folder, select: true }],
        [['only-here'], { path: join(launchedFrom, 'only-here'), select: false }, launchedFrom],
      ];
      for (const [index, [args, target, cwd = world.folders.home]] of cases.entries()) {
        const launch = await runToEnd(binary, args, { env: withoutDisplay(world.env), cwd });
        assert.equal(launch.code, 0, `${args.join(' ')}: ${launch.output}`);
        const targets = await waitFor(`open-target ${index + 1}`, async () => {
          const got = await app.session.execute('return window.__targets;');
          return got.length > index ? got : null;
        });
        assert.deepEqual(targets[index], target);
      }
    }));

  async function handOver(what, args) {
    const before = await app.session.execute('return window.__targets.length;');
    const launch = await runToEnd(binary, args, { env: withoutDisplay(world.env) });
    assert.equal(launch.code, 0, `${what}: ${launch.output}`);
    const targets = await waitFor(what, async () => {
      const got = await app.session.execute('return window.__targets;');
      return got.length > before ? got : null;
    });
    return targets.slice(before);
  }

  it('once the default folder handler, opens a folder from generic xdg-open', () =>
    step(world, 'second-launch-xdg-open', async () => {
      await app.session.executeAsync(
        `const done = arguments[0];
         window.__shell.invoke('set_win_integration', { feature: 'default_handler', enable: true }).then(done, (e) => done(String(e)));`,
      );
      const entry = join(world.folders.data, 'applications', 'zemrath-tovimark-folders.desktop');
      const validated = await runToEnd('desktop-file-validate', [entry]);
      assert.equal(validated.code, 0, validated.output);
      // No desktop named: xdg-open falls back to its generic mode, which runs the entry's first
      // word as it stands.
      const env = { ...world.env };
      for (const name of ['XDG_CURRENT_DESKTOP', 'XDG_SESSION_DESKTOP', 'DESKTOP_SESSION', 'GNOME_DESKTOP_SESSION_ID', 'KDE_FULL_SESSION']) {
        delete env[name];
      }
      const folder = join(world.folders.home, 'Opened by xdg-open');
      mkdirSync(folder, { recursive: true });
      const before = await app.session.execute('return window.__targets.length;');
      const opened = await runToEnd('xdg-open', [folder], { env });
      assert.equal(opened.code, 0, opened.output);
      const targets = await waitFor('the target from xdg-open', async () => {
        const got = await app.session.execute('return window.__targets;');
        return got.length > before ? got : null;
      });
      assert.deepEqual(targets.slice(before), [{ path: folder, select: false }]);
    }));

  it('is not held up by a client that sends slowly, and never takes over a live instance', () =>
    step(world, 'second-launch-hostile', async () => {
      const socketPath = join(world.folders.runtime, 'com.velmora-labs.app', 'instance.sock');
      const folder = world.folders.home;
      // Announces a 1 MiB frame, then sends a byte every 3 s: every single read is short.
      const slow = net.connect(socketPath);
      await new Promise((resolve, reject) => slow.once('connect', resolve).once('error', reject));
      slow.on('error', () => {});
      slow.write(Buffer.from([0, 0x10, 0, 0, 0x78]));
      const dribble = setInterval(() => slow.write('x'), 3000);
      try {
        assert.deepEqual(await handOver('the target past a slow client', [folder]), [{ path: folder, select: false }]);
      } finally {
        clearInterval(dribble);
        slow.destroy();
      }

      // A running instance that cannot answer (here: stopped) keeps its socket; the launch ends.
      const pid = app.programPid();
      process.kill(pid, 'SIGSTOP');
      let launch;
      try {
        launch = await runToEnd(binary, [folder], { env: withoutDisplay(world.env) });
      } finally {
        process.kill(pid, 'SIGCONT');
      }
      assert.equal(launch.code, 1, launch.output);
      assert.match(launch.output, /is running but did not answer/);
      assert.deepEqual(await handOver('the target once it answers again', [folder]), [{ path: folder, select: false }]);
    }));

  it('without a target sends no event and still ends with 0', () =>
    step(world, 'second-launch-no-target', async () => {
      const before = await app.session.execute('return window.__targets.length;');
      const launch = await runToEnd(binary, [join(world.root, 'missing')], { env: withoutDisplay(world.env) });
      assert.equal(launch.code, 0, launch.output);
      // A later hand-over with a target arrives after it: nothing came in between.
      const folder = world.folders.home;
      assert.equal((await runToEnd(binary, [folder], { env: withoutDisplay(world.env) })).code, 0);
      const targets = await waitFor('the later target', async () => {
        const got = await app.session.execute('return window.__targets;');
        return got.length > before ? got : null;
      });
      assert.deepEqual(targets.slice(before), [{ path: folder, select: false }]);
    }));
});

describe('a start that opens no window', () => {
  let world;

  before(async () => {
    world = await createWorld();
  });

  after(async () => {
    await world?.stop();
  });

  it('deletes the data folder and ends with 0 only for the exact switch', async () => {
    const cases = [
      // args, exit code, data folder left
      [['--purge-userdata'], 0, false],
      [['some', 'args', '--purge-userdata', '--later'], 0, false],
      // Not the switch: a normal start, which cannot open a window without a display.
      [['--Purge-userdata'], 101, true],
      [['--purge-userdata=1'], 101, true],
    ];
    for (const [args, code, left] of cases) {
      mkdirSync(join(world.dataDir, 'logs'), { recursive: true });
      writeFileSync(join(world.dataDir, 'session.json'), '{}');
      const run = await runToEnd(binary, args, { env: withoutDisplay(world.env) });
      assert.equal(run.code, code, `${args.join(' ')}: ${run.output}`);
      assert.equal(existsSync(join(world.dataDir, 'session.json')), left, args.join(' '));
    }
  });

  it('a start that cannot open its window logs one panic and ends with 101', async () => {
    rmSync(world.dataDir, { recursive: true, force: true });
    const run = await runToEnd(binary, [], { env: withoutDisplay(world.env) });
    assert.equal(run.code, 101);
    assert.equal(run.output, '', 'a panic writes nothing to the standard error stream');
    const entries = readFileSync(join(world.dataDir, 'logs', 'errors.log'), 'utf8')
      .split('\n')
      .filter((line) => line !== '')
      .map((line) => JSON.parse(line));
    assert.equal(entries.length, 1);
    assert.equal(entries[0].kind, 'rust-panic');
    assert.match(entries[0].message, /^error while running Zemrath Tovimark: .+ at src\/main\/app_main\.cpp:\d+$/);
  });

  it('ends with 0 when there is no data folder', async () => {
    rmSync(world.dataDir, { recursive: true, force: true });
    const run = await runToEnd(binary, ['--purge-userdata'], { env: withoutDisplay(world.env) });
    assert.equal(run.code, 0, run.output);
    assert.equal(existsSync(world.dataDir), false);
  });
});

describe('the end of a run', () => {
  let world;
  let app;

  before(async () => {
    world = await createWorld();
  });

  after(async () => {
    await app?.close();
    await world?.stop();
  });

  async function loggedUncleanExits() {
    const logs = await app.invoke('read_logs');
    assert.equal(logs.ok, true, logs.error);
    return uncleanExitEntries(logs.value);
  }

  it('a killed run is found unclean at the next start, a closed window is not', async () => {
    app = await App.launch(world);
    await step(world, 'first-run', async () => {
      assert.deepEqual(await loggedUncleanExits(), []);
    });
    const killed = app.programPid();
    assert.ok(killed, 'program not found');
    process.kill(killed, 'SIGKILL');
    await waitFor('the killed program to end', () => !isRunning(killed));
    await app.close();

    app = await App.launch(world);
    await step(world, 'after-kill', async () => {
      // The page asked at its start and found the marker of the killed run.
      assert.equal((await loggedUncleanExits()).length, 1);
    });

    const closing = app.programPid();
    // What the title bar's close button sends; the page is gone before any answer could come.
    await app.session.execute("window.__shell.invoke('plugin:window|close'); return true;");
    await waitFor('the closed program to end', () => !isRunning(closing));
    await app.close();

    app = await App.launch(world);
    await step(world, 'after-close', async () => {
      assert.equal((await loggedUncleanExits()).length, 1);
    });
  });
});
