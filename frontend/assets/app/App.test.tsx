import { act, useEffect } from 'react';
import { vi } from 'vitest';
import { App } from './App';
import { CrashScreen } from './CrashScreen';
import { flush, key, mount, mouse, resetStore, resetStoreBeforeStart, storeShowing, unmount, unmountAll } from '../components/shared/testSupport';
import { useAppStore } from '../store';
import { callsOf, fileEntry, listenedEvents, openChannels, scriptShell, send, type Handler } from '../store/testSupport';
import { isWatchable } from './useFolderWatch';
import { draggedWidth } from './useResizeDrag';

let label: string;

/** What the window asks for while it starts, runs and watches, answered as by an empty profile. */
const startUp: Record<string, Handler> = {
  get_quick_access: () => [],
  get_drives: () => [],
  load_session: () => null,
  load_bookmarks: () => '[]',
  check_unclean_exit: () => false,
  read_directory: () => [],
  get_cli_target: () => null,
  get_outside_address: () => null,
  google_get_tokens: () => null,
  'plugin:window|set_theme': () => null,
  'plugin:fs|watch': () => null,
  'plugin:resources|close': () => null,
  log_js_error: () => null,
  mark_clean_exit: () => null,
  send_error_reports: () => null,
};

const backend = (handlers: Record<string, Handler> = {}) => scriptShell({ ...startUp, ...handlers }, { label });

beforeEach(() => {
  label = 'main';
  resetStoreBeforeStart();
});
afterEach(() => {
  unmountAll();
  vi.useRealTimers();
});

describe('the window "main"', () => {
  it('logs script errors cut to 4,000 characters and unhandled rejections', async () => {
    const calls = backend();
    await mount(<App />);
    const error = Object.assign(new Error('x'.repeat(5000)), { stack: '' });
    window.dispatchEvent(new ErrorEvent('error', { message: 'm', error, filename: 'f.js', lineno: 3 }));
    const rejection = new Event('unhandledrejection') as Event & { reason: unknown };
    rejection.reason = 'gone';
    window.dispatchEvent(rejection);
    const logged = callsOf(calls, 'log_js_error').map((args) => args.message as string);
    expect(logged.map((message) => message.length)).toEqual([4000, 'Unhandled rejection: gone'.length]);
    expect(logged[1]).toBe('Unhandled rejection: gone');
  });

  it.each([
    ['reports on', true, () => false, 1],
    ['reports on after an unclean exit', true, () => true, 1],
    ['reports off', false, () => true, 0],
    [
      'a failing exit check',
      true,
      () => {
        throw 'Cannot write marker';
      },
      0,
    ],
  ])('with %s sends reports %d times', async (_, reportsOn, check, times) => {
    const session = JSON.stringify({ tabs: [{ id: 'tab-1', title: 'd', path: '/d' }], sendErrorReports: reportsOn });
    const calls = backend({ check_unclean_exit: check, load_session: () => session });
    await mount(<App />);
    await flush();
    await flush();
    const sent = callsOf(calls, 'send_error_reports');
    expect(sent).toHaveLength(times);
    if (times) expect(String(sent[0].endpoint)).toMatch(/\/report$/);
  });

  it('marks a clean exit when the page unloads', async () => {
    const calls = backend();
    await mount(<App />);
    window.dispatchEvent(new Event('unload'));
    expect(callsOf(calls, 'mark_clean_exit')).toHaveLength(1);
  });

  it('listens to progress and handed-over folders while it is up, and to nothing once taken down', async () => {
    backend();
    const container = await mount(<App />);
    await flush();
    expect(listenedEvents()).toEqual(expect.arrayContaining(['transfer-progress', 'open-target']));
    unmount(container);
    await flush();
    expect(listenedEvents()).not.toContain('transfer-progress');
    expect(listenedEvents()).not.toContain('open-target');
  });
});

describe('a detached window', () => {
  it('logs no script errors, leaves the exit mark alone and opens its folder once started', async () => {
    label = 'detached-1700000000000';
    const calls = backend({ get_detach_path: () => '/home/u/Projects' });
    await mount(<App />);
    await flush();
    window.dispatchEvent(new ErrorEvent('error', { message: 'm' }));
    window.dispatchEvent(new Event('unload'));
    expect(callsOf(calls, 'log_js_error')).toEqual([]);
    expect(callsOf(calls, 'check_unclean_exit')).toEqual([]);
    expect(callsOf(calls, 'mark_clean_exit')).toEqual([]);
    expect(useAppStore.getState().tabs.map((tab) => tab.path)).toEqual(['/home/u/Projects']);
  });
});

describe('CrashScreen', () => {
  function Broken({ when }: { when: boolean }): null {
    if (when) throw new Error('cannot draw');
    return null;
  }

  it.each(['main', 'detached-1'])('in the window %s logs a drawing failure and shows the card', async (windowLabel) => {
    label = windowLabel;
    const calls = backend();
    const spy = vi.spyOn(console, 'error').mockImplementation(() => undefined);
    const container = await mount(
      <CrashScreen>
        <Broken when />
      </CrashScreen>,
    );
    spy.mockRestore();
    expect(container.querySelector('.crash-title')!.textContent).toBe('Что-то пошло не так');
    expect(container.querySelector('.crash-msg')!.textContent).toBe('cannot draw');
    const logged = callsOf(calls, 'log_js_error');
    expect(logged).toHaveLength(1);
    expect(String(logged[0].message)).toMatch(/^Render crash: cannot draw\n/);
    expect(String(logged[0].message)).toContain('Broken');
  });

  it('draws its children while nothing fails', async () => {
    function Fine() {
      useEffect(() => undefined, []);
      return <span>fine</span>;
    }
    const container = await mount(
      <CrashScreen>
        <Fine />
      </CrashScreen>,
    );
    expect(container.textContent).toBe('fine');
  });
});

describe('keys of the window', () => {
  async function started(change = {}) {
    backend();
    await mount(<App />);
    await flush();
    act(() => storeShowing('/d', [fileEntry('/d/a.txt')], change));
  }

  it('goes back on Backspace, but not while typing in a field', async () => {
    await started();
    const goBack = vi.fn();
    useAppStore.setState({ goBack });
    const field = document.body.appendChild(document.createElement('input'));
    key(field, { key: 'Backspace' });
    expect(goBack).not.toHaveBeenCalled();
    key(document.body, { key: 'Backspace' });
    expect(goBack).toHaveBeenCalledTimes(1);
    field.remove();
  });

  it('asks before deleting for good, and only with a selection', async () => {
    await started();
    key(document.body, { key: 'Delete', shiftKey: true });
    expect(document.querySelector('[data-testid="delete-forever-dialog"]')).toBeNull();
    act(() => useAppStore.setState({ selectedFiles: [fileEntry('/d/a.txt')] }));
    key(document.body, { key: 'Delete', shiftKey: true });
    const dialog = document.querySelector('[data-testid="delete-forever-dialog"]')!;
    expect(dialog.textContent).toContain('1 элем. — Элементы будут удалены безвозвратно');
    const deleteSelected = vi.fn(async () => undefined);
    useAppStore.setState({ deleteSelected });
    mouse(dialog.querySelector('.dialog-btn.danger')!, 'click');
    expect(deleteSelected).toHaveBeenCalledWith(false);
    expect(document.querySelector('[data-testid="delete-forever-dialog"]')).toBeNull();
  });

  it('sends Delete to the Recycle Bin without a question', async () => {
    await started({ selectedFiles: [fileEntry('/d/a.txt')] });
    const deleteSelected = vi.fn(async () => undefined);
    useAppStore.setState({ deleteSelected });
    key(document.body, { key: 'Delete' });
    expect(deleteSelected).toHaveBeenCalledWith(true);
    expect(document.querySelector('[data-testid="delete-forever-dialog"]')).toBeNull();
  });

  it('copies with Ctrl+C under Caps Lock and under a Cyrillic layout', async () => {
    await started({ selectedFiles: [fileEntry('/d/a.txt')] });
    expect(key(document.body, { key: 'С', code: 'KeyC', ctrlKey: true }).defaultPrevented).toBe(true);
    expect(useAppStore.getState().clipboard.operation).toBe('copy');
    key(document.body, { key: 'ч', code: 'KeyX', ctrlKey: true });
    expect(useAppStore.getState().clipboard.operation).toBe('cut');
  });

  it('uses the mouse back and forward buttons', async () => {
    await started();
    const goBack = vi.fn();
    const goForward = vi.fn();
    useAppStore.setState({ goBack, goForward });
    mouse(document.body, 'mouseup', { button: 3 });
    mouse(document.body, 'mouseup', { button: 4 });
    expect([goBack.mock.calls.length, goForward.mock.calls.length]).toEqual([1, 1]);
  });
});

describe('folder watching', () => {
  it.each([
    ['C:\\data', true],
    ['C:/data', true],
    ['\\\\server\\share', true],
    ['/home/u', true],
    ['gdrive://root', false],
    ['__settings__', false],
    ['', false],
  ])('%j is watched: %s', (path, watched) => {
    expect(isWatchable(path)).toBe(watched);
  });

  it('folds a burst of notifications into one silent refresh 400 ms after the last', async () => {
    const calls = backend();
    storeShowing('/d', []);
    const refreshSilent = vi.fn(async () => undefined);
    useAppStore.setState({ refreshSilent, init: async () => undefined });
    await mount(<App />);
    await flush();
    const watches = callsOf(calls, 'plugin:fs|watch');
    expect(watches).toHaveLength(1);
    const [watch] = watches;
    expect(watch).toEqual({ paths: ['/d'], options: { recursive: false, delayMs: 300 }, onEvent: openChannels()[0] });
    expect(openChannels()).toHaveLength(1);
    vi.useFakeTimers();
    for (let i = 0; i < 50; i += 1) {
      if (i > 0) vi.advanceTimersByTime(300);
      send(watch.onEvent as number, { paths: [`/d/file-${i}`] });
    }
    vi.advanceTimersByTime(399);
    expect(refreshSilent).not.toHaveBeenCalled();
    vi.advanceTimersByTime(1);
    expect(refreshSilent.mock.calls).toEqual([['/d']]);
  });
});

describe('resizing the panels', () => {
  it.each([
    ['sidebar', 600, 450],
    ['sidebar', 20, 150],
    ['sidebar', 300, 300],
    ['preview', 1000, 280],
    ['preview', 100, 500],
    ['preview', 1250, 200],
  ] as const)('a %s drag to x = %d gives %d', (drag, x, width) => {
    expect(draggedWidth(drag, x, 1280)).toBe(width);
  });

  it('saves the session once when the sidebar handle is released', async () => {
    backend();
    await mount(<App />);
    await flush();
    const saveSession = vi.fn(async () => undefined);
    useAppStore.setState({ saveSession });
    mouse(document.querySelector('[data-resize="sidebar"]')!, 'mousedown', { clientX: 220 });
    mouse(document.body, 'mousemove', { clientX: 600 });
    expect(useAppStore.getState().sidebarWidth).toBe(450);
    mouse(document.body, 'mouseup');
    mouse(document.body, 'mousemove', { clientX: 300 });
    expect(useAppStore.getState().sidebarWidth).toBe(450);
    expect(saveSession).toHaveBeenCalledTimes(1);
  });
});

describe('closing the file menu', () => {
  it('closes on a click anywhere in the window', async () => {
    backend();
    await mount(<App />);
    act(() => useAppStore.setState({ contextMenu: { x: 1, y: 1, file: null } }));
    expect(document.querySelector('[data-testid="context-menu"]')).not.toBeNull();
    mouse(document.body, 'click');
    expect(useAppStore.getState().contextMenu).toBeNull();
    resetStore();
  });
});
