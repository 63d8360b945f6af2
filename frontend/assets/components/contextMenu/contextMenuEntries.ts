// Which entries the file context menu offers for an item or the empty area.
import type { FileEntry } from '../../lib/records';
import type { ArchiverPaths } from '../../lib/records';

export type MenuIcon =
  | 'ExternalLink' | 'SquarePlus' | 'ClipboardPaste' | 'Star' | 'AppWindow' | 'FolderSearch' | 'Scissors' | 'Copy'
  | 'PenLine' | 'Trash2' | 'PackageOpen' | 'FileArchive' | 'PanelRight' | 'Info' | 'Link2' | 'RefreshCw'
  | 'FolderPlus' | 'FilePlus';

export type MenuAction =
  | 'open' | 'openNewTab' | 'bookmark' | 'openWith' | 'reveal' | 'cut' | 'copy' | 'paste' | 'rename' | 'delete'
  | 'extract' | 'zip' | 'rar' | '7z' | 'preview' | 'properties' | 'copyPath' | 'refresh' | 'newFolder' | 'newFile'
  | 'cloudDownload';

export type MenuEntry =
  | { kind: 'divider' }
  | { kind: 'item'; action: MenuAction; icon: MenuIcon; label: string; shortcut?: string; disabled?: boolean; danger?: boolean };

export interface MenuContext {
  file: FileEntry | null;
  hasSelection: boolean;
  clipboardEmpty: boolean;
  archivers: ArchiverPaths;
  config: Record<string, unknown> | null;
}

const ARCHIVE_ENDING = /\.(zip|rar|7z|tar|gz|bz2|xz)$/i;

export function isArchive(entry: FileEntry): boolean {
  return !entry.is_dir && ARCHIVE_ENDING.test(entry.name);
}

/** Zip and rar are unpacked by the back end itself (rar by WinRAR when there is one); the rest need 7-Zip. */
export function canUnpack(entry: FileEntry, archivers: ArchiverPaths): boolean {
  if (!isArchive(entry)) return false;
  const name = entry.name.toLowerCase();
  if (name.endsWith('.zip') || name.endsWith('.rar')) return true;
  return archivers.sevenzip !== null;
}

/** A switchable entry shows unless the settings hold false for it. */
export function isSwitchedOn(config: Record<string, unknown> | null, id: string): boolean {
  return !config || config[id] !== false;
}

const item = (action: MenuAction, icon: MenuIcon, label: string, extra: Partial<MenuEntry & { kind: 'item' }> = {}): MenuEntry => ({
  kind: 'item', action, icon, label, ...extra,
});
const divider: MenuEntry = { kind: 'divider' };

function cloudEntries(file: FileEntry): MenuEntry[] {
  return file.is_dir
    ? [item('open', 'ExternalLink', 'ctx.open'), item('openNewTab', 'SquarePlus', 'ctx.openNewTab')]
    : [item('open', 'ExternalLink', 'cloud.openFile'), item('cloudDownload', 'ClipboardPaste', 'cloud.download')];
}

/** The menu's entries, in order, with translation keys as labels. */
export function contextMenuEntries({ file, hasSelection, clipboardEmpty, archivers, config }: MenuContext): MenuEntry[] {
  if (file?.gdriveId !== undefined) return cloudEntries(file);
  const on = (id: string) => isSwitchedOn(config, id);
  const folder = file?.is_dir === true;
  const plainFile = file !== null && !file.is_dir;
  const entries: (MenuEntry | false)[] = [
    file !== null && item('open', 'ExternalLink', 'ctx.open'),
    folder && item('openNewTab', 'SquarePlus', 'ctx.openNewTab'),
    folder && on('bookmark') && item('bookmark', 'Star', 'ctx.bookmark'),
    plainFile && on('openWith') && item('openWith', 'AppWindow', 'ctx.openWith'),
    plainFile && on('revealLocation') && item('reveal', 'FolderSearch', 'ctx.revealLocation'),
    file !== null && divider,
    item('cut', 'Scissors', 'ctx.cut', { shortcut: 'Ctrl+X', disabled: !hasSelection }),
    item('copy', 'Copy', 'ctx.copy', { shortcut: 'Ctrl+C', disabled: !hasSelection }),
    item('paste', 'ClipboardPaste', 'ctx.paste', { shortcut: 'Ctrl+V', disabled: clipboardEmpty }),
    file !== null && divider,
    file !== null && item('rename', 'PenLine', 'ctx.rename', { shortcut: 'F2' }),
    hasSelection && divider,
    hasSelection && item('delete', 'Trash2', 'ctx.delete', { shortcut: 'Del', danger: true }),
    (hasSelection || (file !== null && isArchive(file))) && divider,
    file !== null && canUnpack(file, archivers) && item('extract', 'PackageOpen', 'ctx.extract'),
    hasSelection && item('zip', 'FileArchive', 'ctx.createZip'),
    hasSelection && archivers.winrar !== null && item('rar', 'FileArchive', 'ctx.createRar'),
    hasSelection && archivers.sevenzip !== null && item('7z', 'FileArchive', 'ctx.create7z'),
    divider,
    file !== null && on('preview') && item('preview', 'PanelRight', 'ctx.preview'),
    file !== null && on('properties') && item('properties', 'Info', 'ctx.properties'),
    on('copyPath') && item('copyPath', 'Link2', 'ctx.copyPath'),
    on('refresh') && item('refresh', 'RefreshCw', 'nav.refresh', { shortcut: 'F5' }),
    file === null && divider,
    file === null && item('newFolder', 'FolderPlus', 'ctx.newFolder'),
    file === null && item('newFile', 'FilePlus', 'ctx.newFile'),
  ];
  return entries.filter((entry): entry is MenuEntry => entry !== false);
}

const MENU_WIDTH = 220;
const MENU_HEIGHT = 350;

export interface MenuSize {
  width: number;
  height: number;
}

/**
 * The menu's top-left corner for a click at (x, y) in a window of this size: room is kept for
 * at least 220 by 350 px, or for the menu as drawn when it is larger, so that it stays inside.
 */
export function contextMenuPosition(x: number, y: number, width: number, height: number, menu: MenuSize = { width: 0, height: 0 }) {
  return {
    left: Math.max(0, Math.min(x, width - Math.max(MENU_WIDTH, menu.width))),
    top: Math.max(0, Math.min(y, height - Math.max(MENU_HEIGHT, menu.height))),
  };
}
