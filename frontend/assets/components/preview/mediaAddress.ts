// Where a video element reads a local file. The web view's media player cannot read the asset
// scheme, so the shell streams videos from a loopback server whose address the scheme tells.
import { assetProtocolUrl } from '../../icons/icon_look';
import { pathAddressComponent } from '../../lib/nameText';

const MEDIA_BASE_ADDRESS = 'asset://localhost/media-base';

let mediaBase: Promise<string | null> | null = null;

async function askMediaBase(): Promise<string | null> {
  try {
    const response = await fetch(MEDIA_BASE_ADDRESS);
    return response.ok ? (await response.text()) || null : null;
  } catch {
    return null;
  }
}

/** The base, asked once while the answer is good; after a failed ask the next video asks again. */
function loadMediaBase(): Promise<string | null> {
  mediaBase ??= askMediaBase().then((base) => {
    if (base === null) mediaBase = null;
    return base;
  });
  return mediaBase;
}

/** The address a video element plays `path` from: the shell's media server, else the asset address. */
export async function mediaStreamUrl(path: string): Promise<string> {
  const base = await loadMediaBase();
  return base ? base + pathAddressComponent(path) : assetProtocolUrl(path);
}
