import { useEffect, useState } from 'react';
import { knownThumbnail, requestThumbnail, thumbnailEdge } from '../store/thumbnailRequests';

/**
 * The address of the thumbnail of `path` (none: no thumbnail wanted) for an icon `size` pixels
 * wide, once the back end has made it; asked for only while the icon is drawn.
 */
export function useThumbnail(path: string | null, size: number, version: string, onFailure: () => void): string | null {
  const edge = thumbnailEdge(size, window.devicePixelRatio);
  const known = path ? knownThumbnail(path, edge, version) : null;
  const [made, setMade] = useState<{ key: string; url: string } | null>(null);
  const key = `${path}\n${edge}\n${version}`;
  useEffect(() => {
    if (!path || known) return;
    let current = true;
    const request = requestThumbnail(path, edge, version);
    request.answer.then(
      (url) => current && setMade({ key, url }),
      () => current && onFailure(),
    );
    return () => {
      current = false;
      request.cancel();
    };
    // eslint-disable-next-line react-hooks/exhaustive-deps -- the failure callback is the icon's own; only what names the thumbnail starts a request
  }, [path, edge, version, known, key]);
  return known ?? (made?.key === key ? made.url : null);
}
