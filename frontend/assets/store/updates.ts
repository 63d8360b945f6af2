// A new build of the program through the back end: its manifests, its download with the
// progress the back end reports, and the installer's start.
import { call, listen } from '../backend';
import type { Unlisten } from '../bridge';

/** The text of the manifest at `url`. */
export function updateManifest(url: string): Promise<string> {
  return call('check_for_updates', { url });
}

/** Downloads the installer at `url`; resolves with the path it was saved to. */
export function downloadUpdate(url: string): Promise<string> {
  return call('download_update', { url });
}

/** Hears how far a download is, in percent; resolves with the function that stops hearing. */
export function onUpdateProgress(handler: (percent: number) => void): Promise<Unlisten> {
  return listen('update-progress', handler);
}

/** Starts the downloaded installer at `path`; on success the program ends while this is pending. */
export function installUpdate(path: string): Promise<null> {
  return call('install_update', { path });
}
