// The application shell's own services that the page uses: the message box, the clipboard,
// windows, the folder watch and the open dialog.
import { call, type ExtraWindowOptions, type FileFilter, type WindowOperation, type WindowOptions } from '../backend';
import { openChannel } from '../bridge';
import { shownText } from '../lib/nameText';
// Shared with the end-to-end tests, which open these windows themselves.
import windowOptions from '../windowOptions.json';

/** Shows a native error message box and resolves when the user has closed it. */
export function showErrorMessage(text: string): Promise<unknown> {
  return call('plugin:dialog|message', { message: text, kind: 'error' });
}

/** Writes text to the system clipboard. */
export function writeClipboardText(text: string): Promise<unknown> {
  return call('plugin:clipboard-manager|write_text', { text });
}

/** A window on the page's own folder view: the sizes of "main", centred, frameless. */
export const FOLDER_WINDOW_OPTIONS: WindowOptions = windowOptions.folder;

/** How far a further folder window lies from the window that opens it, on each axis. */
export const FURTHER_WINDOW_OFFSET_PX = 40;

/** A further folder window placed down and right of this page's window, so that both are seen. */
export function furtherFolderWindowOptions(): WindowOptions & ExtraWindowOptions {
  return {
    ...FOLDER_WINDOW_OPTIONS,
    center: false,
    x: window.screenX + FURTHER_WINDOW_OFFSET_PX,
    y: window.screenY + FURTHER_WINDOW_OFFSET_PX,
  };
}

/** The fixed options of the tab-drag ghost: a small, transparent, always-on-top pill. */
export const GHOST_WINDOW_OPTIONS: Omit<WindowOptions, 'url'> & ExtraWindowOptions = windowOptions.ghost;

/** Creates a web-view window; rejects with the shell's creation error. */
export function createWindow(label: string, options: WindowOptions & ExtraWindowOptions): Promise<unknown> {
  return call('plugin:webview|create_webview_window', { options: { label, ...options } });
}

/** Runs a window operation on the window labelled `label`, or on this page's own window. */
export function windowOperation(operation: WindowOperation, label?: string): Promise<unknown> {
  return call(`plugin:window|${operation}`, label === undefined ? {} : { label });
}

/** Moves the window labelled `label` to a position in logical screen coordinates. */
export function setWindowPosition(label: string, x: number, y: number): Promise<unknown> {
  return call('plugin:window|set_position', { label, value: { Logical: { x, y } } });
}

/** Draws the shell's own parts of every window (menus, dialogs) dark or light. */
export function setWindowTheme(value: 'dark' | 'light'): Promise<unknown> {
  return call('plugin:window|set_theme', { value });
}

/** Writes text as shown to the system clipboard, falling back to the web view's; rejects with both errors. */
export async function copyTextToClipboard(text: string): Promise<void> {
  const shown = shownText(text);
  try {
    await writeClipboardText(shown);
  } catch (shellError) {
    try {
      await navigator.clipboard.writeText(shown);
    } catch (pageError) {
      throw [shellError, pageError];
    }
  }
}

/** What the shell's folder watcher says when entries of the watched folder changed. */
export interface FolderChangeNotice {
  /** The changed entries' paths; the folder's own path when it changed itself or names were lost. */
  paths: string[];
}

/**
 * Watches one folder, not recursively, through the shell's debounced watcher: `onChange` runs
 * for each notification, at most once per `delayMs` while changes go on. Resolves with the
 * function that stops the watch once it is set up; rejects when the shell cannot watch the folder.
 */
export async function watchFolder(
  path: string,
  delayMs: number,
  onChange: (paths: string[]) => void,
): Promise<() => void> {
  // The channel exists before the watch, so that no notification sent while it is set up is lost.
  const channel = openChannel<FolderChangeNotice>((notice) => onChange(notice?.paths ?? []));
  let rid: number;
  try {
    rid = await call('plugin:fs|watch', {
      paths: [path],
      options: { recursive: false, delayMs },
      onEvent: channel.id,
    });
  } catch (error) {
    channel.close();
    throw error;
  }
  let stopped = false;
  return () => {
    if (stopped) return;
    stopped = true;
    channel.close();
    call('plugin:resources|close', { rid }).catch(() => undefined);
  };
}

/** Asks for one existing file through the native open dialog; null when the user cancels. */
export async function chooseFile(filters: FileFilter[]): Promise<string | null> {
  const chosen = await call('plugin:dialog|open', {
    options: { multiple: false, directory: false, filters },
  });
  return typeof chosen === 'string' ? chosen : null;
}
