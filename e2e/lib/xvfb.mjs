// A private X server (and, when asked, a compositing manager or a window manager) for windows under test.
import { execFileSync } from 'node:child_process';

import { startProcess, stopProcess, waitFor } from './processes.mjs';

/**
 * Environment every program under Xvfb needs: software rendering, no accessibility bus. In
 * compositing mode WebKit's automation screenshots wait for a presentation update that never
 * comes under Xvfb, so the web views draw without it.
 */
export const headlessEnvironment = {
  WEBKIT_DISABLE_DMABUF_RENDERER: '1',
  WEBKIT_DISABLE_COMPOSITING_MODE: '1',
  LIBGL_ALWAYS_SOFTWARE: '1',
  NO_AT_BRIDGE: '1',
  GDK_BACKEND: 'x11',
};

/** Whether a window manager has announced itself on the root window of `display`. */
function windowManagerRuns(display) {
  try {
    const line = execFileSync('xprop', ['-root', '_NET_SUPPORTING_WM_CHECK'], { env: { ...process.env, DISPLAY: display } });
    return line.toString().includes('window id');
  } catch {
    return false;
  }
}

/**
 * Starts Xvfb on a free display number (Xvfb picks it and reports it through -displayfd);
 * answers { display, stop() }. With `windowManager`, windows are managed as on a desktop:
 * a window manager takes the pointer for moves and places new windows.
 */
export async function startXvfb({ compositor = false, windowManager = false, size = '1600x1000x24' } = {}) {
  const server = startProcess('Xvfb', ['-displayfd', '3', '-screen', '0', size, '-nolisten', 'tcp', '-noreset'], {
    stdio: ['ignore', 'pipe', 'pipe', 'pipe'],
  });
  let reported = '';
  server.stdio[3].on('data', (chunk) => (reported += chunk.toString()));
  const number = await waitFor('Xvfb to report its display', () => {
    if (server.exitCode !== null) throw new Error(`Xvfb ended: ${server.output()}`);
    const line = reported.trim();
    return line.length > 0 && reported.endsWith('\n') ? line : null;
  });
  const display = `:${number}`;
  let manager = null;
  if (compositor) {
    manager = startProcess('xcompmgr', ['-n'], { env: { ...process.env, DISPLAY: display } });
  }
  let windows = null;
  if (windowManager) {
    windows = startProcess('openbox', ['--sm-disable'], { env: { ...process.env, DISPLAY: display } });
    await waitFor('the window manager', () => {
      if (windows.exitCode !== null) throw new Error(`openbox ended: ${windows.output()}`);
      return windowManagerRuns(display);
    });
  }
  return {
    display,
    async stop() {
      await stopProcess(windows);
      await stopProcess(manager);
      await stopProcess(server);
    },
  };
}
