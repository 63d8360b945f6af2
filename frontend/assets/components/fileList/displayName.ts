import type { FileEntry } from '../../lib/records';
import { shownText } from '../../lib/nameText';
import { withoutExtension } from '../../lib/paths';

/** The name an item shows: files lose their last extension while extensions are hidden. */
export function displayName(entry: FileEntry, showExtensions: boolean): string {
  if (entry.is_dir || showExtensions || !entry.extension) return shownText(entry.name);
  return shownText(withoutExtension(entry.name));
}
