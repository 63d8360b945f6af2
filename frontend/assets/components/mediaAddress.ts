// Where a video element reads a local file. The web view's media player cannot read the asset
// scheme, so the shell streams videos from a loopback server whose address the scheme tells.
import { assetProtocolUrl } from '../icons/icon_look';

const MEDIA_BASE_ADDRESS = 'asset://localhost/media-base';

let mediaBase: Promise<string | null> | null = null;

function loadMediaBase(): Promise<string | null> {
  mediaBase ??= fetch(MEDIA_BASE_ADDRESS)
    .then(async (response) => (response.ok ? (await response.text()) || null : null))
    .catch(() => null);
  return mediaBase;
}

/** The address a video element plays `path` from: the shell's media server, else the asset address. */
export async function mediaStreamUrl(path: string): Promise<string> {
  const base = await loadMediaBase();
  return base ? base + encodeURIComponent(path) : assetProtocolUrl(path);
}
