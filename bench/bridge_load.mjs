#!/usr/bin/env node
// Many small commands through the real bridge: a steady rate of calls (default 1,000 a second)
// for a while (default a minute), half of them answered with a value and half refused with a
// text naming the call, so that each answer can be matched to its call. Prints how many were
// sent, answered, answered wrongly or never, and the median and 99th-percentile answer times.
//
//   node bench/bridge_load.mjs [--rate N] [--seconds N]
//
// The program is $FM_BINARY (default build-bench/src/main/zemrath-tovimark beside this folder).
import { dirname, join, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';

import { median, ms, percentile } from './lib/numbers.mjs';

const here = dirname(fileURLToPath(import.meta.url));
process.env.FM_BINARY ??= join(resolve(process.env.FM_BUILD_DIR ?? join(here, '../build-bench')), 'src/main/zemrath-tovimark');
const { App, binary, createWorld } = await import('../e2e/lib/app.mjs');

function option(name, fallback) {
  const at = process.argv.indexOf(`--${name}`);
  return at > 0 && at + 1 < process.argv.length ? Number(process.argv[at + 1]) : fallback;
}

const rate = option('rate', 1000);
const seconds = option('seconds', 60);

// Runs in the page: every 10 ms it sends as many calls as keep the rate, and notes per call the
// milliseconds until its answer and whether the answer was the one it asked for.
const START_LOAD = `
  const [rate, seconds] = arguments;
  const load = { sent: 0, answered: 0, wrong: [], took: [], done: false, lateTicks: 0 };
  window.__load = load;
  const start = performance.now();
  const settle = (n, asked, right) => {
    load.answered += 1;
    load.took.push(performance.now() - asked);
    if (!right && load.wrong.length < 10) load.wrong.push(n);
  };
  const send = (n) => {
    const asked = performance.now();
    load.sent += 1;
    if (n % 2) {
      window.__shell.invoke('get_cli_target').then(() => settle(n, asked, true), () => settle(n, asked, false));
    } else {
      const path = '/nonexistent-bridge-load/' + n;
      window.__shell.invoke('read_directory', { path, showHidden: false }).then(
        () => settle(n, asked, false),
        (error) => settle(n, asked, String(error) === 'Path does not exist: ' + path));
    }
  };
  const tick = () => {
    const elapsed = performance.now() - start;
    const due = Math.min(rate * seconds, Math.floor((elapsed / 1000) * rate));
    if (due - load.sent > rate / 10) load.lateTicks += 1;
    while (load.sent < due) send(load.sent);
    if (load.sent < rate * seconds) setTimeout(tick, 10); else load.done = true;
  };
  tick();`;

const READ_LOAD = `const load = window.__load;
  return { sent: load.sent, answered: load.answered, wrong: load.wrong, done: load.done,
           lateTicks: load.lateTicks, took: load.done && load.answered === load.sent ? load.took : null };`;

async function main() {
  const world = await createWorld();
  let app = null;
  try {
    app = await App.launch(world);
    await app.session.execute(START_LOAD, [rate, seconds]);
    const wallStart = Date.now();
    let state;
    for (;;) {
      await new Promise((done) => setTimeout(done, 1000));
      state = await app.session.execute(READ_LOAD);
      if (state.done && state.answered === state.sent) break;
      // Answers still missing ten seconds after the last call are missing for good.
      if (Date.now() - wallStart > (seconds + 10) * 1000) break;
    }
    const took = state.took ?? [];
    const lines = [
      `${rate} calls a second for ${seconds} s through the bridge, ${binary}`,
      `sent ${state.sent}  answered ${state.answered}  never answered ${state.sent - state.answered}  wrong answers ${state.wrong.length}`,
      `page fell behind the rate in ${state.lateTicks} ticks of 10 ms`,
    ];
    if (took.length > 0) {
      lines.push(`answer time: median ${ms(median(took))}  p99 ${ms(percentile(took, 0.99))}  worst ${ms(Math.max(...took))}`);
    }
    const whole = state.sent === rate * seconds && state.answered === state.sent && state.wrong.length === 0;
    lines.push(whole ? 'every call answered, with its own answer' : 'NOT every call was answered with its own answer');
    process.stdout.write(`${lines.join('\n')}\n`);
    if (!whole) process.exitCode = 1;
  } finally {
    await app?.close();
    await world.stop();
  }
}

await main();
