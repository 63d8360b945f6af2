// A tab dragged out of the window becomes a further window of its own.
import { call } from '../backend';
import { createWindow, furtherFolderWindowOptions } from './shellApi';
import type { TabEntry } from './types';

/** Opens `tab`'s folder in a window of its own and closes the tab once that window exists. */
export async function detachTab(tab: TabEntry, closeTab: (id: string) => void, now: () => number = Date.now): Promise<boolean> {
  const label = `detached-${now()}`;
  try {
    await call('store_detach_path', { label, path: tab.path });
  } catch (error) {
    console.error('Tab detach failed:', error);
    return false;
  }
  try {
    await createWindow(label, furtherFolderWindowOptions());
  } catch (error) {
    // The tab stays; nobody will ever take the folder stored for the window that never came.
    console.error('Window creation error:', error);
    call('discard_detach_path', { label }).catch(() => undefined);
    return false;
  }
  closeTab(tab.id);
  return true;
}
