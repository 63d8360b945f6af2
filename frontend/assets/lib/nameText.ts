// A file's name is not always text: POSIX names are bytes, Windows names UTF-16 units. Whatever
// of a name is not valid Unicode reaches the page as lone surrogates (the back end's JSON
// writer), and the same units sent back name the same file. Paths therefore travel unchanged;
// only showing a name and putting a path into an address need these helpers.
import { isWindowsPath } from './paths';

const LONE_SURROGATE = /[\uD800-\uDBFF](?![\uDC00-\uDFFF])|(?<![\uD800-\uDBFF])[\uDC00-\uDFFF]/g;

/** `text` as it is shown: each lone surrogate as U+FFFD. */
export function shownText(text: string): string {
  return text.replace(LONE_SURROGATE, '\uFFFD');
}

function percent(byte: number): string {
  return `%${byte.toString(16).toUpperCase().padStart(2, '0')}`;
}

// The bytes a lone surrogate stands for: on a POSIX path U+DC80..U+DCFF is one byte 0x80..0xFF;
// otherwise the unit's own three-byte form, as the Windows back end keeps it.
function surrogateBytes(unit: number, posix: boolean): string {
  if (posix && unit >= 0xdc80 && unit <= 0xdcff) return percent(unit - 0xdc00);
  return percent(0xe0 | (unit >> 12)) + percent(0x80 | ((unit >> 6) & 0x3f)) + percent(0x80 | (unit & 0x3f));
}

/** `path` percent-encoded by the bytes it names, for an address the shell decodes to that path. */
export function pathAddressComponent(path: string): string {
  const posix = !isWindowsPath(path);
  let address = '';
  let copied = 0;
  for (const match of path.matchAll(LONE_SURROGATE)) {
    const at = match.index ?? 0;
    address += encodeURIComponent(path.slice(copied, at)) + surrogateBytes(path.charCodeAt(at), posix);
    copied = at + 1;
  }
  return address + encodeURIComponent(path.slice(copied));
}
