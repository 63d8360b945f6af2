// Thumbnails are made by the back end at the size an icon is drawn and served from its cache
// through the asset protocol. Only a few are asked for at once, so that icons scrolled past
// before their turn are never made, and an answer once had is kept for the next drawing: a
// thumbnail's address, or the back end's refusal, which holds until the picture changes.
import { call } from '../backend';
import { assetProtocolUrl } from '../icons/icon_look';

const AT_ONCE = 4;
// Enough for several screens of the largest tiles, scrolled back and forth.
const KEPT_ANSWERS = 2000;
// Pictures are cropped to cover the square: a 3:2 picture's short side must still fill it.
const COVER_FACTOR = 1.5;

interface Waiting {
  key: string;
  path: string;
  edge: number;
  version: string;
  resolve: (url: string) => void;
  reject: (reason: unknown) => void;
}

const waiting: Waiting[] = [];
let asked = 0;
type Answer = { url: string } | { refusal: unknown };
const answers = new Map<string, Answer>();

function keep(key: string, answer: Answer) {
  answers.set(key, answer);
  if (answers.size > KEPT_ANSWERS) answers.delete(answers.keys().next().value!);
}

function askNext() {
  while (asked < AT_ONCE && waiting.length > 0) {
    const next = waiting.shift()!;
    asked += 1;
    call('get_thumbnail', { path: next.path, size: next.edge })
      .then((file) => {
        // The cached file keeps its name when the picture changes: its version tells the web view.
        const url = `${assetProtocolUrl(file)}?v=${encodeURIComponent(next.version)}`;
        keep(next.key, { url });
        next.resolve(url);
      }, (refusal) => {
        keep(next.key, { refusal });
        next.reject(refusal);
      })
      .finally(() => {
        asked -= 1;
        askNext();
      });
  }
}

/** The edge, in device pixels, a thumbnail for an icon `size` CSS pixels wide is made at. */
export function thumbnailEdge(size: number, pixelRatio: number): number {
  return Math.ceil(size * Math.max(1, pixelRatio) * COVER_FACTOR);
}

/** A thumbnail already had for this picture, size and version, if any. */
export function knownThumbnail(path: string, edge: number, version: string): string | null {
  const known = answers.get(`${path}\n${edge}\n${version}`);
  return known && 'url' in known ? known.url : null;
}

/**
 * Asks for the thumbnail's address; `cancel` drops the request if it has not been sent yet. A
 * version refused before is refused again without asking.
 */
export function requestThumbnail(path: string, edge: number, version: string): { answer: Promise<string>; cancel: () => void } {
  const key = `${path}\n${edge}\n${version}`;
  const known = answers.get(key);
  if (known && 'refusal' in known) return { answer: Promise.reject(known.refusal), cancel: () => {} };
  let entry: Waiting | undefined;
  const answer = new Promise<string>((resolve, reject) => {
    entry = { key, path, edge, version, resolve, reject };
  });
  waiting.push(entry!);
  askNext();
  return {
    answer,
    cancel: () => {
      const at = waiting.indexOf(entry!);
      if (at >= 0) waiting.splice(at, 1);
    },
  };
}
