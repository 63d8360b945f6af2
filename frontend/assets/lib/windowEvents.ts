// The events between the page's components: sent on the window with a detail value, each
// with one receiver.
import type { FileEntry } from './records';

export interface WindowEvents {
  /** Opens the create dialog for a new folder or a new file. */
  'show-create-dialog': 'folder' | 'file';
  /** Starts renaming the entry in place in the list. */
  'start-rename': FileEntry;
  /** Opens the properties dialog of the entry. */
  'show-properties': FileEntry;
  /** Switches a settings page already drawn to the section. */
  'settings-switch-tab': string;
  /** Items dropped on a tab: the tab bar asks whether to move them into its folder. */
  'file-drop-on-tab': { paths: string[]; tabTitle: string; tabPath: string };
}

export function sendWindowEvent<Name extends keyof WindowEvents>(name: Name, detail: WindowEvents[Name]): void {
  window.dispatchEvent(new CustomEvent(name, { detail }));
}

/** Hands every `name` event's detail to `handler`; answers the function that stops it. */
export function onWindowEvent<Name extends keyof WindowEvents>(
  name: Name,
  handler: (detail: WindowEvents[Name]) => void,
): () => void {
  const listener = (event: Event) => handler((event as CustomEvent<WindowEvents[Name]>).detail);
  window.addEventListener(name, listener);
  return () => window.removeEventListener(name, listener);
}
