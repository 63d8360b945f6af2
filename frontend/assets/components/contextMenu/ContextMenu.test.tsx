import { vi } from 'vitest';
import { useAppStore } from '../../store';
import { fileEntry, folderEntry, scriptShell, type Call } from '../../store/testSupport';
import { ContextMenu } from './ContextMenu';
import { contextMenuEntries, contextMenuPosition, type MenuContext } from './contextMenuEntries';
import { key, mount, mouse, resetStore, unmount, unmountAll } from '../shared/testSupport';

let calls: Call[];
beforeEach(() => {
  calls = scriptShell({ open_with: () => null });
});
afterEach(unmountAll);

const noArchivers = { winrar: null, sevenzip: null };
const context = (change: Partial<MenuContext>): MenuContext => ({
  file: null, hasSelection: false, clipboardEmpty: true, archivers: noArchivers, config: null, ...change,
});
const actions = (change: Partial<MenuContext>) =>
  contextMenuEntries(context(change)).flatMap((entry) => (entry.kind === 'item' ? [entry.action] : []));
const disabled = (change: Partial<MenuContext>) =>
  contextMenuEntries(context(change)).flatMap((entry) => (entry.kind === 'item' && entry.disabled ? [entry.action] : []));

describe('the entries of the menu', () => {
  const file = fileEntry('/d/a.txt');
  const folder = folderEntry('/d/sub');

  it('offers a folder everything that fits it', () => {
    expect(actions({ file: folder, hasSelection: true })).toEqual([
      'open', 'openNewTab', 'bookmark', 'cut', 'copy', 'paste', 'rename', 'delete', 'zip', 'preview', 'properties',
      'copyPath', 'refresh',
    ]);
  });

  it('offers a file open-with and reveal instead of a new tab and a bookmark', () => {
    expect(actions({ file, hasSelection: true }).slice(0, 3)).toEqual(['open', 'openWith', 'reveal']);
  });

  it('hides only the entries that the settings switch off', () => {
    const all = actions({ file, hasSelection: true });
    expect(actions({ file, hasSelection: true, config: { preview: false, refresh: true } })).toEqual(all.filter((a) => a !== 'preview'));
  });

  it('shows cut, copy and paste disabled on the empty area with nothing to act on', () => {
    expect(disabled({})).toEqual(['cut', 'copy', 'paste']);
    expect(actions({})).toEqual(['cut', 'copy', 'paste', 'copyPath', 'refresh', 'newFolder', 'newFile']);
  });

  it('offers delete and packing for a selection from the empty area', () => {
    expect(actions({ hasSelection: true, clipboardEmpty: false })).toEqual([
      'cut', 'copy', 'paste', 'delete', 'zip', 'copyPath', 'refresh', 'newFolder', 'newFile',
    ]);
  });

  it.each([
    ['a.zip', noArchivers, true],
    ['a.tar.GZ', noArchivers, false],
    ['a.gz', { winrar: null, sevenzip: '/usr/bin/7zz' }, true],
    ['a.rar', { winrar: null, sevenzip: '/usr/bin/7zz' }, true],
    ['a.rar', { winrar: 'C:\\rar.exe', sevenzip: null }, true],
    ['a.RAR', noArchivers, true],
    ['a.7z', { winrar: 'C:\\rar.exe', sevenzip: null }, false],
  ])('unpacking %s with %j: %s', (name, archivers, offered) => {
    expect(actions({ file: fileEntry(`/d/${name}`), archivers }).includes('extract')).toBe(offered);
  });

  it('packs as rar and 7z only when the archiver was found', () => {
    const archivers = { winrar: 'C:\\rar.exe', sevenzip: '/usr/bin/7zz' };
    expect(actions({ hasSelection: true, archivers }).filter((a) => ['zip', 'rar', '7z'].includes(a))).toEqual(['zip', 'rar', '7z']);
  });

  it.each([
    [folderEntry('gdrive://f1'), ['open', 'openNewTab']],
    [fileEntry('gdrive://file/f2'), ['open', 'cloudDownload']],
  ])('gives a cloud item its own short menu', (entry, expected) => {
    expect(actions({ file: { ...entry, gdriveId: 'f' }, hasSelection: true, config: { refresh: false } })).toEqual(expected);
  });
});

describe('placement', () => {
  it.each([
    [100, 100, { left: 100, top: 100 }],
    [1270, 790, { left: 1060, top: 450 }],
    [1270, 100, { left: 1060, top: 100 }],
  ])('a click at %d,%d in a 1280×800 window opens at %j', (x, y, expected) => {
    expect(contextMenuPosition(x, y, 1280, 800)).toEqual(expected);
  });

  it.each([
    ['a menu taller than the room kept', { width: 200, height: 419 }, 1270, 790, { left: 1060, top: 381 }],
    ['a menu wider than the room kept', { width: 260, height: 300 }, 1270, 100, { left: 1020, top: 100 }],
    ['a menu taller than the window', { width: 200, height: 900 }, 500, 700, { left: 500, top: 0 }],
    ['a small menu', { width: 150, height: 200 }, 1270, 790, { left: 1060, top: 450 }],
  ])('moves %s in by its drawn size', (_, menu, x, y, expected) => {
    expect(contextMenuPosition(x, y, 1280, 800, menu)).toEqual(expected);
  });
});

describe('the menu on the page', () => {
  it('runs an entry and closes, and leaves a disabled entry open', async () => {
    const file = fileEntry('/d/a.txt');
    resetStore({ contextMenu: { x: 1, y: 2, file }, selectedFiles: [file] });
    const container = await mount(<ContextMenu />);
    mouse(container.querySelector('[data-action="paste"]')!, 'click');
    expect(useAppStore.getState().contextMenu).not.toBeNull();
    mouse(container.querySelector('[data-action="openWith"]')!, 'click');
    expect(calls).toContainEqual({ name: 'open_with', args: { path: '/d/a.txt' } });
    expect(useAppStore.getState().contextMenu).toBeNull();
  });

  it('closes on Escape, which neither the list nor the selection sees', async () => {
    const file = fileEntry('/d/a.txt');
    resetStore({ contextMenu: { x: 1, y: 2, file }, selectedFiles: [file] });
    await mount(<ContextMenu />);
    const other = vi.fn();
    window.addEventListener('keydown', other);
    key(document.body, { key: 'Escape' });
    window.removeEventListener('keydown', other);
    expect(useAppStore.getState().contextMenu).toBeNull();
    expect(useAppStore.getState().selectedFiles).toEqual([file]);
    expect(other).not.toHaveBeenCalled();
  });

  it('sends the rename and properties events with the item', async () => {
    const file = fileEntry('/d/a.txt');
    const seen: [string, unknown][] = [];
    const record = (event: Event) => seen.push([event.type, (event as CustomEvent).detail]);
    window.addEventListener('start-rename', record);
    window.addEventListener('show-properties', record);
    for (const action of ['rename', 'properties']) {
      resetStore({ contextMenu: { x: 1, y: 2, file }, selectedFiles: [file] });
      const container = await mount(<ContextMenu />);
      mouse(container.querySelector(`[data-action="${action}"]`)!, 'click');
      unmount(container);
    }
    window.removeEventListener('start-rename', record);
    window.removeEventListener('show-properties', record);
    expect(seen).toEqual([['start-rename', file], ['show-properties', file]]);
  });
});
