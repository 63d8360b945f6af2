import { defaultTab } from '../../store/defaults';
import { callsOf, gate, namesOf, removeShell, scriptShell, type Call } from '../../store/testSupport';
import { DragGhostWindow, detachTab } from './tabWindows';
import { flush } from '../shared/testSupport';

const tab = { ...defaultTab(), id: 'tab-2', title: 'Docs', path: '/home/u/Docs' };

afterEach(() => {
  removeShell();
  vi.restoreAllMocks();
});

describe('a tab pulled out into its own window', () => {
  it('stores its folder, creates the window, and only then closes the tab', async () => {
    const creation = gate<null>();
    const calls = scriptShell({
      store_detach_path: () => null,
      'plugin:webview|create_webview_window': () => creation.promise,
    });
    const closed: string[] = [];
    // This window stands at (160, 100) on the screen: the new one opens down and right of it.
    vi.spyOn(window, 'screenX', 'get').mockReturnValue(160);
    vi.spyOn(window, 'screenY', 'get').mockReturnValue(100);
    const done = detachTab(tab, (id) => closed.push(id), () => 1700000000123);
    await flush();
    expect(calls[0]).toEqual({ name: 'store_detach_path', args: { label: 'detached-1700000000123', path: '/home/u/Docs' } });
    expect(calls[1].args.options).toEqual({
      label: 'detached-1700000000123', url: 'index.html', title: 'Zemrath Tovimark', width: 1280, height: 800,
      minWidth: 800, minHeight: 500, decorations: false, resizable: true, center: false, x: 200, y: 140,
    });
    expect(closed).toEqual([]);
    creation.resolve(null);
    expect(await done).toBe(true);
    expect(closed).toEqual(['tab-2']);
  });

  it('keeps the tab and frees the stored folder when the window cannot be created', async () => {
    const error = vi.spyOn(console, 'error').mockImplementation(() => undefined);
    const calls = scriptShell({
      store_detach_path: () => null,
      'plugin:webview|create_webview_window': () => Promise.reject('no display'),
      discard_detach_path: () => null,
    });
    const closed: string[] = [];
    expect(await detachTab(tab, (id) => closed.push(id), () => 5)).toBe(false);
    await flush();
    expect(closed).toEqual([]);
    expect(calls.at(-1)).toEqual({ name: 'discard_detach_path', args: { label: 'detached-5' } });
    expect(error).toHaveBeenCalledWith('Window creation error:', 'no display');
  });

  it('creates no window when the folder cannot be stored', async () => {
    const error = vi.spyOn(console, 'error').mockImplementation(() => undefined);
    const calls = scriptShell({ store_detach_path: () => Promise.reject('registry gone') });
    const closed: string[] = [];
    expect(await detachTab(tab, (id) => closed.push(id))).toBe(false);
    expect(namesOf(calls)).toEqual(['store_detach_path']);
    expect(closed).toEqual([]);
    expect(error).toHaveBeenCalledWith('Tab detach failed:', 'registry gone');
  });
});

describe('the drag ghost window', () => {
  function ghostShell(creation: Promise<unknown>) {
    return scriptShell({
      'plugin:webview|create_webview_window': () => creation,
      'plugin:window|set_position': () => null,
      'plugin:window|show': () => null,
      'plugin:window|hide': () => null,
      'plugin:window|close': () => null,
    });
  }
  const operations = (calls: Call[]) => namesOf(calls).filter((name) => name.startsWith('plugin:window|'));

  it('opens on the ghost page with the title encoded, as a small transparent pill on top', async () => {
    const calls = ghostShell(Promise.resolve(null));
    new DragGhostWindow('<b>a&b</b> #1', 300, 200, () => 42);
    await flush();
    expect(calls[0].args.options).toMatchObject({
      label: 'tab-ghost-42', url: 'ghost.html#%3Cb%3Ea%26b%3C%2Fb%3E%20%231', x: 300, y: 200, width: 240, height: 44,
      transparent: true, decorations: false, shadow: false, alwaysOnTop: true, skipTaskbar: true, resizable: false, focus: false,
    });
  });

  it('moves at most once per 16 ms and shows itself again after hiding', async () => {
    let now = 1000;
    const calls = ghostShell(Promise.resolve(null));
    const ghost = new DragGhostWindow('t', 0, 0, () => now);
    ghost.update(1, 1);
    now += 10;
    ghost.update(2, 2);
    now += 6;
    ghost.update(3, 3);
    ghost.hide();
    ghost.hide();
    now += 20;
    ghost.update(4, 4);
    await flush();
    expect(operations(calls)).toEqual([
      'plugin:window|set_position', 'plugin:window|set_position', 'plugin:window|hide', 'plugin:window|show', 'plugin:window|set_position',
    ]);
    expect(callsOf(calls, 'plugin:window|set_position').map((args) => args.value)).toEqual([
      { Logical: { x: 1, y: 1 } }, { Logical: { x: 3, y: 3 } }, { Logical: { x: 4, y: 4 } },
    ]);
  });

  it('closes a window whose creation completes after the drag ended, and touches a failed one never again', async () => {
    const late = gate<null>();
    const calls = ghostShell(late.promise);
    const ghost = new DragGhostWindow('t', 0, 0);
    ghost.destroy();
    ghost.destroy();
    late.resolve(null);
    await flush();
    expect(operations(calls)).toEqual(['plugin:window|close', 'plugin:window|close']);

    const failedCalls = ghostShell(Promise.reject('no compositor'));
    const failed = new DragGhostWindow('t', 0, 0);
    await flush();
    failed.update(5, 5);
    failed.hide();
    failed.destroy();
    await flush();
    expect(operations(failedCalls)).toEqual([]);
  });
});
