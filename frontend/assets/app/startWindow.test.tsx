import { act } from 'react';
import type { Root } from 'react-dom/client';
import { vi } from 'vitest';
import { resetStoreBeforeStart } from '../components/shared/testSupport';
import type { FileEntry } from '../lib/records';
import { callsOf, fileEntry, gate, removeShell, scriptShell, settle } from '../store/testSupport';
import { resolveTheme } from '../theme/themes';
import { FIRST_LISTING_WAIT_MS } from '../store/sessionSlice';
import { startWindow } from './startWindow';

const storedTab = (id: string, path: string) => ({ id, title: path.slice(1), path, history: [path], historyIndex: 0 });

beforeEach(resetStoreBeforeStart);
afterEach(removeShell);

it('draws nothing until the stored session is in, then draws it with its tabs at once', async () => {
  const session = gate<string>();
  const calls = scriptShell({
    get_quick_access: () => [],
    get_drives: () => [],
    load_session: () => session.promise,
    load_bookmarks: () => '[]',
    read_directory: () => [],
    get_cli_target: () => null,
  });
  const host = document.body.appendChild(document.createElement('div'));
  let started!: Promise<Root>;
  await act(async () => {
    started = startWindow(host);
    await settle();
  });
  expect(callsOf(calls, 'load_session')).toHaveLength(1);
  expect(host.childElementCount).toBe(0);

  let root!: Root;
  await act(async () => {
    session.resolve(JSON.stringify({ tabs: [storedTab('tab-4', '/a'), storedTab('tab-7', '/b')], activeTabId: 'tab-7', onboardingDone: true }));
    root = await started;
  });
  const tabs = [...host.querySelectorAll('.tab')].map((tab) => tab.getAttribute('data-tab-id'));
  expect(tabs).toEqual(['tab-4', 'tab-7']);
  expect(callsOf(calls, 'read_directory')).toEqual([{ path: '/b', showHidden: false }]);
  act(() => root.unmount());
  host.remove();
});

it('gives the document the stored language before the window is drawn', async () => {
  scriptShell({
    get_quick_access: () => [],
    get_drives: () => [],
    load_session: () => JSON.stringify({ tabs: [storedTab('tab-1', '/a')], language: 'en', onboardingDone: true }),
    load_bookmarks: () => '[]',
    read_directory: () => [],
    get_cli_target: () => null,
  });
  document.documentElement.lang = 'ru';
  const host = document.body.appendChild(document.createElement('div'));
  const records: MutationRecord[] = [];
  const changes = new MutationObserver((seen) => records.push(...seen));
  changes.observe(document.documentElement, { subtree: true, childList: true, attributes: true, attributeFilter: ['lang'] });
  let root!: Root;
  await act(async () => {
    root = await startWindow(host);
  });
  records.push(...changes.takeRecords());
  changes.disconnect();
  const languageSet = records.findIndex((record) => record.type === 'attributes');
  const drawn = records.findIndex((record) => record.type === 'childList' && record.target === host);
  expect(document.documentElement.lang).toBe('en');
  expect(languageSet).toBeGreaterThanOrEqual(0);
  expect(languageSet).toBeLessThan(drawn);
  act(() => root.unmount());
  host.remove();
});

it('gives the document the colours of the stored theme before the window is drawn', async () => {
  scriptShell({
    get_quick_access: () => [],
    get_drives: () => [],
    load_session: () => JSON.stringify({ tabs: [storedTab('tab-1', '/a')], theme: 'light-warm', onboardingDone: true }),
    load_bookmarks: () => '[]',
    read_directory: () => [],
    get_cli_target: () => null,
  });
  document.documentElement.removeAttribute('style');
  const host = document.body.appendChild(document.createElement('div'));
  const records: MutationRecord[] = [];
  const changes = new MutationObserver((seen) => records.push(...seen));
  changes.observe(document.documentElement, { subtree: true, childList: true, attributes: true, attributeFilter: ['style'] });
  let root!: Root;
  await act(async () => {
    root = await startWindow(host);
  });
  records.push(...changes.takeRecords());
  changes.disconnect();
  const coloured = records.findIndex((record) => record.type === 'attributes' && record.target === document.documentElement);
  const drawn = records.findIndex((record) => record.type === 'childList' && record.target === host);
  expect(document.documentElement.style.getPropertyValue('--bg-primary')).toBe(resolveTheme('light-warm').colors.bgPrimary);
  expect(coloured).toBeGreaterThanOrEqual(0);
  expect(coloured).toBeLessThan(drawn);
  act(() => root.unmount());
  host.remove();
});

describe('the first folder', () => {
  const shellListing = (listing: Promise<FileEntry[]>) =>
    scriptShell({
      get_quick_access: () => [],
      get_drives: () => [],
      load_session: () => JSON.stringify({ tabs: [storedTab('tab-1', '/a')], onboardingDone: true }),
      load_bookmarks: () => '[]',
      read_directory: () => listing,
      get_cli_target: () => null,
    });
  const drawnPaths = (host: HTMLElement) => [...host.querySelectorAll<HTMLElement>('[data-testid="entry"]')].map((row) => row.dataset.path);

  afterEach(() => vi.useRealTimers());

  it('is drawn with its entries: the window is not drawn while they are read', async () => {
    const listing = gate<FileEntry[]>();
    shellListing(listing.promise);
    const host = document.body.appendChild(document.createElement('div'));
    let started!: Promise<Root>;
    await act(async () => {
      started = startWindow(host);
      await settle();
    });
    expect(host.childElementCount).toBe(0);

    let root!: Root;
    await act(async () => {
      listing.resolve([fileEntry('/a/one.txt'), fileEntry('/a/two.txt')]);
      root = await started;
    });
    expect(drawnPaths(host)).toEqual(['/a/one.txt', '/a/two.txt']);
    act(() => root.unmount());
    host.remove();
  });

  it('is drawn loading when its entries take long, and its entries come when they are in', async () => {
    vi.useFakeTimers();
    const listing = gate<FileEntry[]>();
    shellListing(listing.promise);
    const host = document.body.appendChild(document.createElement('div'));
    let root!: Root;
    await act(async () => {
      const started = startWindow(host);
      await vi.advanceTimersByTimeAsync(FIRST_LISTING_WAIT_MS);
      root = await started;
    });
    expect(host.querySelector('.loading-bar')).not.toBeNull();
    expect(drawnPaths(host)).toEqual([]);

    await act(async () => {
      listing.resolve([fileEntry('/a/one.txt')]);
      await vi.runAllTimersAsync();
    });
    expect(host.querySelector('.loading-bar')).toBeNull();
    expect(drawnPaths(host)).toEqual(['/a/one.txt']);
    act(() => root.unmount());
    host.remove();
  });
});

it('draws a stored settings page, a view of a chunk of its own, in the first frame', async () => {
  // A page of its own, whose views are not loaded yet, with the settings page's chunk held back.
  vi.resetModules();
  const chunk = gate<void>();
  vi.doMock('../components/settings/SettingsPage', async () => {
    await chunk.promise;
    return { SettingsPage: () => <div data-testid="settings-page" /> };
  });
  const fresh = await import('./startWindow');
  const { SETTINGS_PATH } = await import('../store/defaults');
  scriptShell({
    get_quick_access: () => [],
    get_drives: () => [],
    load_session: () => JSON.stringify({ tabs: [storedTab('tab-1', SETTINGS_PATH)], language: 'en', onboardingDone: true }),
    load_bookmarks: () => '[]',
    get_cli_target: () => null,
  });
  const host = document.body.appendChild(document.createElement('div'));
  let started!: Promise<Root>;
  await act(async () => {
    started = fresh.startWindow(host);
    await settle();
  });
  expect(host.childElementCount).toBe(0);

  let root!: Root;
  await act(async () => {
    chunk.resolve();
    root = await started;
  });
  expect(host.querySelector('[data-testid="settings-page"]')).not.toBeNull();
  // The rest of this page's chunks are in before the next test mocks one of them.
  const { loadDeferredViews } = await import('../components/shared/deferredView');
  await act(() => loadDeferredViews());
  act(() => root.unmount());
  host.remove();
  vi.doUnmock('../components/settings/SettingsPage');
});

it('loads the views of chunks of their own once the first listing is in and drawn, not before', async () => {
  vi.resetModules();
  const loaded = vi.fn();
  vi.doMock('../components/contextMenu/ContextMenu', () => {
    loaded();
    return { ContextMenu: () => null };
  });
  const fresh = await import('./startWindow');
  const listing = gate<never[]>();
  scriptShell({
    get_quick_access: () => [],
    get_drives: () => [],
    load_session: () => JSON.stringify({ tabs: [storedTab('tab-1', '/a')], language: 'en', onboardingDone: true }),
    load_bookmarks: () => '[]',
    read_directory: () => listing.promise,
    get_cli_target: () => null,
  });
  const host = document.body.appendChild(document.createElement('div'));
  let root!: Root;
  await act(async () => {
    root = await fresh.startWindow(host);
  });
  // Frames come and go while the listing is out: the chunks wait for it.
  await act(() => new Promise((drawn) => requestAnimationFrame(() => requestAnimationFrame(() => setTimeout(drawn)))));
  expect(loaded).not.toHaveBeenCalled();

  await act(async () => listing.resolve([]));
  await vi.waitFor(() => expect(loaded).toHaveBeenCalledTimes(1));
  act(() => root.unmount());
  host.remove();
  vi.doUnmock('../components/contextMenu/ContextMenu');
});
