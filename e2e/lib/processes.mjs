// Small helpers for the programs the end-to-end tests start.
import { spawn } from 'node:child_process';
import { readFileSync, readdirSync } from 'node:fs';
import net from 'node:net';

/** A TCP port on 127.0.0.1 that nothing listens on right now. */
export function freePort() {
  return new Promise((resolve, reject) => {
    const server = net.createServer();
    server.unref();
    server.on('error', reject);
    server.listen(0, '127.0.0.1', () => {
      const { port } = server.address();
      server.close(() => resolve(port));
    });
  });
}

// A build that runs slower than the usual one (the sanitizers', recording every allocation's
// whole stack) stretches every limit by this factor.
const patience = Number(process.env.FM_E2E_PATIENCE) || 1;

/** Polls `probe` until it answers something truthy; fails with `what` after `timeoutMs`. */
export async function waitFor(what, probe, timeoutMs = 20000, intervalMs = 100) {
  const deadline = Date.now() + timeoutMs * patience;
  let lastError;
  while (Date.now() < deadline) {
    try {
      const value = await probe();
      if (value) return value;
    } catch (error) {
      lastError = error;
    }
    await new Promise((resolve) => setTimeout(resolve, intervalMs));
  }
  throw new Error(`timed out waiting for ${what}${lastError ? `: ${lastError.message}` : ''}`);
}

// Everything the tests started, so that a run that is cut short (a timeout, an interrupt)
// leaves no X server, driver or program behind.
const started = new Set();

function killEverythingStarted() {
  for (const child of started) {
    if (child.exitCode !== null || child.signalCode !== null) continue;
    for (const pid of descendantPids(child.pid)) {
      try {
        process.kill(pid, 'SIGKILL');
      } catch {
        // already gone
      }
    }
    child.kill('SIGKILL');
  }
}

process.on('exit', killEverythingStarted);
for (const signal of ['SIGINT', 'SIGTERM']) {
  process.on(signal, () => {
    killEverythingStarted();
    process.exit(1);
  });
}

/** Starts `command`, keeping the tail of its output for failure messages. */
export function startProcess(command, args, options = {}) {
  const child = spawn(command, args, { stdio: ['ignore', 'pipe', 'pipe'], ...options });
  started.add(child);
  child.on('exit', () => started.delete(child));
  const output = [];
  const keep = (chunk) => {
    output.push(chunk.toString());
    if (output.length > 200) output.shift();
  };
  child.stdout?.on('data', keep);
  child.stderr?.on('data', keep);
  child.exited = new Promise((resolve) => child.on('exit', (code, signal) => resolve({ code, signal })));
  child.output = () => output.join('');
  return child;
}

/** Stops a process started by `startProcess` and waits for it. */
export async function stopProcess(child, signal = 'SIGTERM') {
  if (!child || child.exitCode !== null || child.signalCode !== null) return;
  child.kill(signal);
  const timer = setTimeout(() => child.kill('SIGKILL'), 5000);
  await child.exited;
  clearTimeout(timer);
}

/** Runs `command` to its end; answers its exit code, signal and output. */
export async function runToEnd(command, args, options = {}, timeoutMs = 30000) {
  const child = startProcess(command, args, options);
  const timer = setTimeout(() => child.kill('SIGKILL'), timeoutMs);
  const { code, signal } = await child.exited;
  clearTimeout(timer);
  return { code, signal, output: child.output() };
}

/** Process ids whose parent is `pid` (from /proc). */
export function childPids(pid) {
  const children = [];
  for (const entry of readdirSync('/proc')) {
    if (!/^\d+$/.test(entry)) continue;
    try {
      const stat = readFileSync(`/proc/${entry}/stat`, 'utf8');
      // The name in parentheses may hold blanks; the parent id is the second field after it.
      const fields = stat.slice(stat.lastIndexOf(')') + 2).split(' ');
      if (Number(fields[1]) === pid) children.push(Number(entry));
    } catch {
      // gone meanwhile
    }
  }
  return children;
}

/** Every process below `pid`, children before their own children. */
export function descendantPids(pid) {
  const found = [];
  for (const child of childPids(pid)) found.push(child, ...descendantPids(child));
  return found;
}

/** True while a process with this id exists (and is not a zombie). */
export function isRunning(pid) {
  try {
    const stat = readFileSync(`/proc/${pid}/stat`, 'utf8');
    return stat.slice(stat.lastIndexOf(')') + 2, stat.lastIndexOf(')') + 3) !== 'Z';
  } catch {
    return false;
  }
}
