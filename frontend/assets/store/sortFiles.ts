// The filtered, sorted folder list that the list views show.
import type { FileEntry } from '../lib/records';
import { yieldToPage } from '../lib/yieldToPage';
import { quickComparison } from './nameOrder';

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
const compareNames = quickComparison(new Intl.Collator('ru', { sensitivity: 'base' }));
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

/**
 * `make`'s key of each entry, made on its first comparison and kept: a listing's time texts are
 * made when read, and a sort compares each entry some 20 times.
 */
function keyedOnce<K>(make: (entry: FileEntry) => K): (entry: FileEntry) => K {
  const keys = new Map<FileEntry, K>();
  return (entry) => {
    let key = keys.get(entry);
    if (key === undefined) {
      key = make(entry);
      keys.set(entry, key);
    }
    return key;
  };
}

function comparisonBy(key: string): (a: FileEntry, b: FileEntry) => number {
  switch (key) {
    case 'name':
      return (a, b) => compareNames(a.name, b.name);
    case 'size':
      return (a, b) => a.size - b.size;
    case 'modified': {
      const modifiedKey = keyedOnce((entry) => entry.modified_sort || entry.modified);
      return (a, b) => textCollator.compare(modifiedKey(a), modifiedKey(b));
    }
    case 'created': {
      const key = keyedOnce((entry) => createdKey(entry.created));
      return (a, b) => {
        const left = key(a);
        const right = key(b);
        return left < right ? -1 : left > right ? 1 : 0;
      };
    }
    case 'type':
    case 'ext':
      return (a, b) => textCollator.compare(a.extension, b.extension);
    default:
      return () => 0;
  }
}

function comparatorOf(settings: SortSettings): (a: FileEntry, b: FileEntry) => number {
  const direction = settings.sortAsc ? 1 : -1;
  const compare = comparisonBy(settings.sortBy);
  return (a, b) => {
    if (settings.foldersFirst && a.is_dir !== b.is_dir) return a.is_dir ? -1 : 1;
    return direction * compare(a, b);
  };
}

function kept(files: FileEntry[], filter: string): FileEntry[] {
  const keeps = keeperOf(filter);
  return keeps ? files.filter(keeps) : files.slice();
}

/** A new list: `files` filtered by the filter and stably sorted by the settings. */
export function sortFiles(files: FileEntry[], settings: SortSettings): FileEntry[] {
  return kept(files, settings.filter).sort(comparatorOf(settings));
}

/** How many comparisons are made before other work of the page gets its turn. */
export const COMPARISONS_PER_SLICE = 20000;

/**
 * The list `sortFiles` gives, made in slices with the page's other work let in between: a large
 * folder's sort would otherwise hold the page for seconds. Runs already in order (a listing
 * comes sorted by name) are found first and merged, so that a list near its order costs little
 * more than one comparison an entry. Null once `wanted` is false between slices: the sort is
 * then given up.
 */
export function sortFilesInSlices(files: FileEntry[], settings: SortSettings): Promise<FileEntry[]>;
export function sortFilesInSlices(files: FileEntry[], settings: SortSettings, wanted: () => boolean): Promise<FileEntry[] | null>;
export async function sortFilesInSlices(
  files: FileEntry[],
  settings: SortSettings,
  wanted: () => boolean = () => true,
): Promise<FileEntry[] | null> {
  const compare = comparatorOf(settings);
  let list = kept(files, settings.filter);
  let budget = COMPARISONS_PER_SLICE;
  // True when the slice is spent: the caller then yields (awaiting on every comparison would
  // cost more than the comparison).
  const spent = () => {
    budget -= 1;
    if (budget > 0) return false;
    budget = COMPARISONS_PER_SLICE;
    return true;
  };
  // False when the sort is no longer wanted once the page has had its turn.
  const turnTaken = async () => {
    await yieldToPage();
    return wanted();
  };
  // Where each run in order begins, and the list's end.
  let starts: number[] = [0];
  for (let at = 1; at < list.length; at += 1) {
    if (compare(list[at - 1], list[at]) > 0) starts.push(at);
    if (spent() && !(await turnTaken())) return null;
  }
  starts.push(list.length);
  let into = new Array<FileEntry>(list.length);
  while (starts.length > 2) {
    const merged: number[] = [];
    for (let run = 0; run + 1 < starts.length; run += 2) {
      const begin = starts[run];
      const middle = starts[run + 1];
      const end = run + 2 < starts.length ? starts[run + 2] : middle;
      let left = begin;
      let right = middle;
      let out = begin;
      // The left run's entry first among equals: the sort is stable.
      while (left < middle && right < end) {
        into[out++] = compare(list[left], list[right]) <= 0 ? list[left++] : list[right++];
        if (spent() && !(await turnTaken())) return null;
      }
      while (left < middle) into[out++] = list[left++];
      while (right < end) into[out++] = list[right++];
      merged.push(begin);
    }
    merged.push(list.length);
    [list, into] = [into, list];
    starts = merged;
  }
  return list;
}
