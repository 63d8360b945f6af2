// The application shell's own services that the store uses: one place to adjust their
// plug-in commands and argument shapes.
import { invokeCommand } from './bridge';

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

/** Creates a web-view window; rejects with the shell's creation error. */
export function createWindow(label: string, options: WindowOptions): Promise<unknown> {
  return invokeCommand('plugin:webview|create_webview_window', { options: { label, ...options } });
}
