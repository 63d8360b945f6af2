// The application shell's own services that the store uses: one place to adjust their
// plug-in commands and argument shapes.
import { invokeCommand, openChannel } from './bridge';
import { shownText } from './lib/nameText';
// Shared with the end-to-end tests, which open these windows themselves.
import windowOptions from './windowOptions.json';

/** Shows a native error message box and resolves when the user has closed it. */
export function showErrorMessage(text: string): Promise<unknown> {
  return invokeCommand('plugin:dialog|message', { message: text, kind: 'error' });
}

/** Writes text to the system clipboard. */
export function writeClipboardText(text: string): Promise<unknown> {
  return invokeCommand('plugin:clipboard-manager|write_text', { text });
}

/** Options of a further window of the page. */
export interface WindowOptions {
  url: string;
  title: string;
  width: number;
  height: number;
  minWidth: number;
  minHeight: number;
  decorations: boolean;
  resizable: boolean;
  center: boolean;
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
  return invokeCommand('plugin:webview|create_webview_window', { options: { label, ...options } });
}

/** Options of a further window beyond the page's usual ones (the drag ghost uses them). */
export interface ExtraWindowOptions {
  x?: number;
  y?: number;
  transparent?: boolean;
  shadow?: boolean;
  alwaysOnTop?: boolean;
  skipTaskbar?: boolean;
  focus?: boolean;
}

/** Runs a window operation on the window labelled `label`, or on this page's own window. */
export function windowOperation(operation: string, label?: string, args: Record<string, unknown> = {}): Promise<unknown> {
  return invokeCommand(`plugin:window|${operation}`, label === undefined ? args : { label, ...args });
}

/** Moves the window labelled `label` to a position in logical screen coordinates. */
export function setWindowPosition(label: string, x: number, y: number): Promise<unknown> {
  return windowOperation('set_position', label, { value: { Logical: { x, y } } });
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
    rid = await invokeCommand<number>('plugin:fs|watch', {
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
    invokeCommand('plugin:resources|close', { rid }).catch(() => undefined);
  };
}

/** A named group of file extensions the open dialog offers. */
export interface FileFilter {
  name: string;
  extensions: string[];
}

/** Asks for one existing file through the native open dialog; null when the user cancels. */
export async function chooseFile(filters: FileFilter[]): Promise<string | null> {
  const chosen = await invokeCommand<string | null>('plugin:dialog|open', {
    options: { multiple: false, directory: false, filters },
  });
  return typeof chosen === 'string' ? chosen : null;
}
