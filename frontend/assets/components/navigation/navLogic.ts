// What the navigation bar derives from the store and its own fields: the breadcrumb, the
// recent closed tabs, the search filters and the address field's clipboard keys.
import { latinLetter } from '../../app/globalShortcuts';
import { shownText } from '../../lib/nameText';
import { isCalendarDate } from './dateText';
import { splitPathCrumbs, type PathCrumb } from '../../lib/paths';
import { CLOUD_ROOT, SETTINGS_PATH, isCloudPath } from '../../store/defaults';
import type { ClosedTabEntry, SearchFilters } from '../../store';

const DAY_MS = 86_400_000;

/**
 * The breadcrumb of a tab's path. The cloud drive is one root crumb (`cloudName`) with the
 * shown folder (`folderTitle`) behind it; the settings page has none.
 */
export function breadcrumbOf(path: string, cloudName: string, folderTitle: string): PathCrumb[] {
  if (path === SETTINGS_PATH) return [];
  if (isCloudPath(path)) {
    const root = { name: cloudName, path: CLOUD_ROOT };
    return path === CLOUD_ROOT ? [root] : [root, { name: folderTitle || path, path }];
  }
  return splitPathCrumbs(path).map((crumb) => ({ ...crumb, name: shownText(crumb.name) }));
}

export interface RecentClosed {
  entry: ClosedTabEntry;
  /** Its index in the full list, which the store reopens by. */
  index: number;
}

/** The closed tabs younger than the retention, in stored order. */
export function recentClosedTabs(closed: ClosedTabEntry[], retentionDays: number, now: number): RecentClosed[] {
  const oldest = now - retentionDays * DAY_MS;
  return closed.map((entry, index) => ({ entry, index })).filter(({ entry }) => Date.parse(entry.closedAt) > oldest);
}

/** Two-digit day, two-digit month and the year, separated by dots, in local time. */
export function shortDate(iso: string): string {
  const date = new Date(iso);
  if (Number.isNaN(date.getTime())) return '';
  const two = (n: number) => String(n).padStart(2, '0');
  return `${two(date.getDate())}.${two(date.getMonth() + 1)}.${date.getFullYear()}`;
}

export const SIZE_UNITS: Record<string, number> = { KB: 1024, MB: 1024 * 1024, GB: 1024 * 1024 * 1024 };

export const TYPE_GROUPS: { key: string; label: string; extensions: string[] }[] = [
  { key: 'images', label: 'filter.images', extensions: 'jpg jpeg png gif svg webp bmp ico tiff'.split(' ') },
  { key: 'video', label: 'filter.video', extensions: 'mp4 avi mkv mov wmv flv webm'.split(' ') },
  { key: 'audio', label: 'filter.audio', extensions: 'mp3 wav flac aac ogg wma m4a'.split(' ') },
  { key: 'documents', label: 'filter.documents', extensions: 'pdf doc docx xls xlsx ppt pptx txt rtf md'.split(' ') },
  { key: 'archives', label: 'filter.archives', extensions: 'zip rar 7z tar gz bz2 xz'.split(' ') },
  { key: 'code', label: 'filter.code', extensions: 'js ts jsx tsx py rs go java c cpp cs rb php html css'.split(' ') },
];

export interface FilterFields {
  minSize: string;
  minUnit: string;
  maxSize: string;
  maxUnit: string;
  dateFrom: string;
  dateTo: string;
  /** Chosen type groups, in the order chosen. */
  groups: string[];
  extensions: string;
}

export function emptyFilterFields(): FilterFields {
  return { minSize: '', minUnit: 'KB', maxSize: '', maxUnit: 'MB', dateFrom: '', dateTo: '', groups: [], extensions: '' };
}

/** Whether any filter field holds something. */
export function anyFilterField(fields: FilterFields): boolean {
  return [fields.minSize, fields.maxSize, fields.dateFrom, fields.dateTo, fields.extensions].some((v) => v !== '') || fields.groups.length > 0;
}

/** Extensions typed as "ext1, .Ext2": trimmed, one leading dot dropped, lower-cased, empties dropped. */
export function parseExtensions(text: string): string[] {
  return text
    .split(',')
    .map((part) => part.trim().replace(/^\./, '').toLowerCase())
    .filter((part) => part !== '');
}

function bytes(text: string, unit: string): number | undefined {
  if (text === '') return undefined;
  const value = Number.parseFloat(text);
  if (!Number.isFinite(value)) return undefined;
  return Math.floor(value * (SIZE_UNITS[unit] ?? 1024));
}

/** The filters a search sends; a key is absent when its field gives nothing. */
export function buildSearchFilters(fields: FilterFields): SearchFilters {
  const filters: SearchFilters = {};
  const minSize = bytes(fields.minSize, fields.minUnit);
  const maxSize = bytes(fields.maxSize, fields.maxUnit);
  if (minSize !== undefined) filters.minSize = minSize;
  if (maxSize !== undefined) filters.maxSize = maxSize;
  // A date still being typed sets no bound; its field shows it is not whole.
  if (isCalendarDate(fields.dateFrom)) filters.dateFrom = fields.dateFrom;
  if (isCalendarDate(fields.dateTo)) filters.dateTo = fields.dateTo;
  const chosen = fields.groups.flatMap((key) => TYPE_GROUPS.find((group) => group.key === key)?.extensions ?? []);
  const fileTypes = [...new Set([...chosen, ...parseExtensions(fields.extensions)])];
  if (fileTypes.length > 0) filters.fileTypes = fileTypes;
  return filters;
}

/** Whether a search with these filters filters anything (sizes of 0 and empty lists do not). */
export function filtersSet(filters: SearchFilters): boolean {
  return !!filters.minSize || !!filters.maxSize || !!filters.dateFrom || !!filters.dateTo || (filters.fileTypes?.length ?? 0) > 0;
}

export type AddressKey = 'selectAll' | 'copy' | 'cut';

const ADDRESS_KEYS: Record<string, AddressKey> = { a: 'selectAll', c: 'copy', x: 'cut' };

/**
 * The clipboard key a press in the address field means, by the window shortcuts' letter rule:
 * Caps Lock and non-Latin layouts keep it working.
 */
export function addressKey(event: { key: string; code: string; ctrlKey: boolean; metaKey: boolean; altKey: boolean }): AddressKey | null {
  if (!(event.ctrlKey || event.metaKey) || event.altKey) return null;
  const letter = latinLetter(event);
  return letter ? (ADDRESS_KEYS[letter] ?? null) : null;
}
