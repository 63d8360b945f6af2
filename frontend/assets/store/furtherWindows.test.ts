import { defaultTab } from './defaults';
import { detachTab } from './furtherWindows';
import { gate, namesOf, removeShell, scriptShell, settle } from './testSupport';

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
    await settle();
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
    await settle();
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
