import type { FileEntry } from '../../lib/records';
import { withoutExtension } from '../../lib/paths';

/** The name an item shows: files lose their last extension while extensions are hidden. */
export function displayName(entry: FileEntry, showExtensions: boolean): string {
  if (entry.is_dir || showExtensions || !entry.extension) return entry.name;
  return withoutExtension(entry.name);
}
