import { callsOf, readyStore, scriptShell, settle, storeAt } from './testSupport';

describe('toolbar and create menu', () => {
  it.each([
    ['the first item onto the third lands after it', 'create', 'sort', ['clipboard', 'sort', 'create', 'view']],
    ['the fourth item onto the second lands before it', 'view', 'clipboard', ['create', 'view', 'clipboard', 'sort']],
    ['an unknown item changes nothing', 'ghost', 'sort', ['create', 'clipboard', 'sort', 'view']],
  ])('moving %s', (_, key, target, order) => {
    scriptShell();
    const store = readyStore();
    store.setState({ toolbarOrder: ['create', 'clipboard', 'sort', 'view'] });
    store.getState().reorderToolbar(key, target);
    expect(store.getState().toolbarOrder).toEqual(order);
  });

  it('toggles create items but never the folder', () => {
    scriptShell();
    const store = readyStore();
    store.getState().toggleCreateOption('txt');
    store.getState().toggleCreateOption('rtf');
    store.getState().toggleCreateOption('folder');
    expect(store.getState().createOrder).toEqual(['folder', 'docx', 'xlsx', 'pptx', 'bmp', 'html', 'md', 'rtf']);
  });
});

describe('panels', () => {
  it('gives the second pane the active folder when it has none, and keeps one it has', () => {
    scriptShell();
    const store = storeAt('/a');
    store.getState().toggleDualPane();
    expect(store.getState()).toMatchObject({ dualPane: true, secondPanePath: '/a' });
    store.getState().toggleDualPane();
    store.getState().setSecondPanePath('/b');
    store.getState().toggleDualPane();
    expect(store.getState()).toMatchObject({ dualPane: true, secondPanePath: '/b' });
  });

  it('shows an entry in the preview, or flips the panel without one', () => {
    scriptShell();
    const store = readyStore();
    const entry = { name: 'a', path: '/a' } as never;
    store.getState().togglePreview(entry);
    expect(store.getState()).toMatchObject({ showPreview: true, previewFile: entry });
    store.getState().togglePreview();
    expect(store.getState()).toMatchObject({ showPreview: false, previewFile: null });
  });

  it('moves quick-access items in memory only', async () => {
    const calls = scriptShell();
    const store = readyStore();
    const item = (name: string) => ({ name, path: `/${name}`, icon: 'folder' });
    store.setState({ quickAccess: [item('a'), item('b'), item('c')] });
    store.getState().reorderQuickAccess(0, 2);
    store.getState().reorderQuickAccess(1, -1);
    await settle();
    expect(store.getState().quickAccess.map((q) => q.name)).toEqual(['b', 'c', 'a']);
    expect(callsOf(calls, 'save_session')).toEqual([]);
  });
});

describe('settings that reach the back end', () => {
  it('sets the application icon without waiting and ignores its failure', async () => {
    const calls = scriptShell({ set_app_icon: () => Promise.reject('cannot decode') });
    const store = readyStore();
    store.getState().setAppIcon('folder');
    await settle();
    expect(store.getState().appIcon).toBe('folder');
    expect(callsOf(calls, 'set_app_icon')).toEqual([{ variant: 'folder' }]);
    expect(JSON.parse(callsOf(calls, 'save_session')[0].data as string).appIcon).toBe('folder');
  });
});

describe('the notice', () => {
  it('shows the newest text for 1.8 s from its last start', () => {
    vi.useFakeTimers();
    scriptShell();
    const store = readyStore();
    store.getState().showToast('/a');
    vi.advanceTimersByTime(1000);
    store.getState().showToast('/b');
    vi.advanceTimersByTime(1000);
    expect(store.getState().toast).toBe('/b');
    vi.advanceTimersByTime(800);
    expect(store.getState().toast).toBeNull();
    vi.useRealTimers();
  });
});
