// The program's memory as the system counts it, and runs of many calls through the bridge to
// watch it by.
import { readFileSync } from 'node:fs';

import { waitFor } from './processes.mjs';

/** Kilobytes of `pid`'s resident set (VmRSS). */
export function residentKb(pid) {
  const match = /^VmRSS:\s+(\d+) kB/m.exec(readFileSync(`/proc/${pid}/status`, 'utf8'));
  if (!match) throw new Error(`no resident set size for process ${pid}`);
  return Number(match[1]);
}

// Runs in the page: `count` calls of `name` one after the other, noting how many were answered,
// how many refused (with the first refusal's text) and the length of the last answer's JSON.
const START_CALLS = `
  const [name, args, count] = arguments;
  const run = { answered: 0, refused: 0, firstRefusal: null, answerLength: 0, done: false };
  window.__repeatedCalls = run;
  (async () => {
    for (let i = 0; i < count; i += 1) {
      try {
        const value = await window.__shell.invoke(name, args);
        run.answerLength = JSON.stringify(value ?? null).length;
      } catch (error) {
        run.refused += 1;
        run.firstRefusal ??= String(error);
      }
      run.answered += 1;
    }
    run.done = true;
  })();`;

const READ_CALLS = 'return window.__repeatedCalls.done ? window.__repeatedCalls : null;';

/**
 * Makes `count` calls of `name` with `args` from the page of `app`, one after the other, and
 * waits until the last is answered (at most `limitMs`). Answers how many were refused, the first
 * refusal's text and the characters of the last answer's JSON.
 */
export async function callRepeatedly(app, name, args, count, limitMs) {
  await app.session.execute(START_CALLS, [name, args, count]);
  const run = await waitFor(`${count} answers of ${name}`, () => app.session.execute(READ_CALLS), limitMs, 200);
  return { refused: run.refused, firstRefusal: run.firstRefusal, answerLength: run.answerLength };
}
