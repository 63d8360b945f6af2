// The filtered, sorted folder list that the list views show.
import type { FileEntry } from '../lib/records';

/** The extensions behind each filter group. */
export const filterGroups: Record<string, string[]> = {
  images: ['jpg', 'jpeg', 'png', 'gif', 'svg', 'webp', 'bmp', 'ico', 'tiff'],
  video: ['mp4', 'avi', 'mkv', 'mov', 'wmv', 'flv', 'webm'],
  audio: ['mp3', 'wav', 'flac', 'aac', 'ogg', 'wma', 'm4a'],
  documents: ['pdf', 'doc', 'docx', 'xls', 'xlsx', 'ppt', 'pptx', 'txt', 'rtf', 'md'],
  archives: ['zip', 'rar', '7z', 'tar', 'gz', 'bz2', 'xz'],
  code: ['js', 'ts', 'jsx', 'tsx', 'py', 'rs', 'go', 'java', 'c', 'cpp', 'cs', 'rb', 'php', 'html', 'css', 'scss'],
  executables: ['exe', 'msi', 'bat', 'cmd', 'ps1', 'sh'],
  fonts: ['ttf', 'otf', 'woff', 'woff2'],
  databases: ['db', 'sqlite', 'sql'],
  config: ['json', 'xml', 'yaml', 'yml', 'toml', 'ini', 'conf', 'cfg'],
};

export interface SortSettings {
  filter: string;
  sortBy: string;
  sortAsc: boolean;
  foldersFirst: boolean;
}

const CUSTOM_PREFIX = 'custom:';
const nameCollator = new Intl.Collator('ru', { sensitivity: 'base' });
const textCollator = new Intl.Collator();

/** The test of an entry for `filter`, or null when the filter keeps everything. */
function keeperOf(filter: string): ((entry: FileEntry) => boolean) | null {
  if (filter === 'folders') return (entry) => entry.is_dir;
  if (filter.startsWith(CUSTOM_PREFIX)) {
    const wanted = filter.slice(CUSTOM_PREFIX.length);
    return (entry) => entry.is_dir || entry.extension.toLowerCase() === wanted;
  }
  const group = Object.hasOwn(filterGroups, filter) ? filterGroups[filter] : undefined;
  if (group) return (entry) => entry.is_dir || group.includes(entry.extension.toLowerCase());
  return null;
}

/** "dd.mm.yyyy HH:MM" as a text that orders by time; the empty text for no date. */
function createdKey(created: string): string {
  const match = /^(\d{2})\.(\d{2})\.(\d{4}) (\d{2}):(\d{2})/.exec(created);
  return match ? `${match[3]}${match[2]}${match[1]}${match[4]}${match[5]}` : '';
}

function compareBy(key: string, a: FileEntry, b: FileEntry): number {
  switch (key) {
    case 'name':
      return nameCollator.compare(a.name, b.name);
    case 'size':
      return a.size - b.size;
    case 'modified':
      return textCollator.compare(a.modified_sort || a.modified, b.modified_sort || b.modified);
    case 'created': {
      const left = createdKey(a.created);
      const right = createdKey(b.created);
      return left < right ? -1 : left > right ? 1 : 0;
    }
    case 'type':
    case 'ext':
      return textCollator.compare(a.extension, b.extension);
    default:
      return 0;
  }
}

/** A new list: `files` filtered by the filter and stably sorted by the settings. */
export function sortFiles(files: FileEntry[], settings: SortSettings): FileEntry[] {
  const keeps = keeperOf(settings.filter);
  const kept = keeps ? files.filter(keeps) : files.slice();
  const direction = settings.sortAsc ? 1 : -1;
  return kept.sort((a, b) => {
    if (settings.foldersFirst && a.is_dir !== b.is_dir) return a.is_dir ? -1 : 1;
    return direction * compareBy(settings.sortBy, a, b);
  });
}
