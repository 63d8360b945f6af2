// The toolbar's fixed tables and what it derives from the store: the shown items by group,
// the create list, the view size to check, custom filters and the names of the create dialog.
import type { GroupBy, SortKey } from '../../store';

/** A text of the interface: a translation key, or a literal that is the same in every language. */
export type Label = { key: string } | { text: string };

export function labelText(label: Label, t: (key: string) => string): string {
  return 'key' in label ? t(label.key) : label.text;
}

export const LEFT_ITEMS = ['create', 'clipboard', 'sort', 'view', 'filter'];
export const RIGHT_ITEMS = ['bookmark', 'dualPane', 'sidebar', 'hidden', 'preview'];

/** The shown items of each group in `order`; an item belongs to its group whatever the order says. */
export function toolbarGroups(order: string[], config: Record<string, boolean>): { left: string[]; right: string[] } {
  const shown = order.filter((key) => config[key] === true);
  return { left: shown.filter((key) => LEFT_ITEMS.includes(key)), right: shown.filter((key) => RIGHT_ITEMS.includes(key)) };
}

export type DialogKind = 'folder' | 'file';

export interface CreateItem {
  id: string;
  name: Label;
  defaultName: string;
  dialog: DialogKind;
  icon: 'folder' | 'text' | 'sheet' | 'slides' | 'image' | 'web' | 'code';
}

export const CREATE_ITEMS: CreateItem[] = [
  { id: 'folder', name: { key: 'create.folder' }, defaultName: 'Новая папка', dialog: 'folder', icon: 'folder' },
  { id: 'txt', name: { key: 'create.textDoc' }, defaultName: 'Новый документ.txt', dialog: 'file', icon: 'text' },
  { id: 'docx', name: { key: 'create.wordDoc' }, defaultName: 'Документ.docx', dialog: 'file', icon: 'text' },
  { id: 'xlsx', name: { key: 'create.excelDoc' }, defaultName: 'Таблица.xlsx', dialog: 'file', icon: 'sheet' },
  { id: 'pptx', name: { key: 'create.presentation' }, defaultName: 'Презентация.pptx', dialog: 'file', icon: 'slides' },
  { id: 'bmp', name: { key: 'create.bitmap' }, defaultName: 'Рисунок.bmp', dialog: 'file', icon: 'image' },
  { id: 'png', name: { key: 'create.pngImage' }, defaultName: 'Изображение.png', dialog: 'file', icon: 'image' },
  { id: 'html', name: { key: 'create.htmlPage' }, defaultName: 'index.html', dialog: 'file', icon: 'web' },
  { id: 'md', name: { text: 'Markdown' }, defaultName: 'README.md', dialog: 'file', icon: 'text' },
  { id: 'rtf', name: { key: 'create.rtf' }, defaultName: 'Документ.rtf', dialog: 'file', icon: 'text' },
  { id: 'js', name: { text: 'JavaScript' }, defaultName: 'script.js', dialog: 'file', icon: 'code' },
  { id: 'py', name: { text: 'Python' }, defaultName: 'script.py', dialog: 'file', icon: 'code' },
  { id: 'json', name: { text: 'JSON' }, defaultName: 'data.json', dialog: 'file', icon: 'code' },
];

export function createItem(id: string): CreateItem | undefined {
  return CREATE_ITEMS.find((item) => item.id === id);
}

/** The create drop-down: the known ids of `order`, and whether a divider follows a leading folder entry. */
export function createMenu(order: string[]): { items: CreateItem[]; dividerAfterFirst: boolean } {
  const items = order.map(createItem).filter((item): item is CreateItem => item !== undefined);
  return { items, dividerAfterFirst: order[0] === 'folder' && items.length > 1 };
}

export const EXTENSION_CHOICES: { extension: string; label: Label }[] = [
  { extension: 'txt', label: { key: 'create.textDoc' } },
  { extension: 'docx', label: { key: 'create.wordDoc' } },
  { extension: 'xlsx', label: { key: 'create.excelDoc' } },
  { extension: 'pptx', label: { key: 'create.presentation' } },
  { extension: 'bmp', label: { key: 'create.bitmap' } },
  { extension: 'png', label: { key: 'create.pngImage' } },
  { extension: 'html', label: { key: 'create.htmlPage' } },
  { extension: 'md', label: { text: 'Markdown (.md)' } },
  { extension: 'rtf', label: { key: 'create.rtf' } },
  { extension: 'json', label: { text: 'JSON (.json)' } },
  { extension: 'js', label: { text: 'JavaScript (.js)' } },
  { extension: 'py', label: { text: 'Python (.py)' } },
  { extension: 'css', label: { text: 'CSS (.css)' } },
  { extension: 'csv', label: { text: 'CSV (.csv)' } },
  { extension: '', label: { key: 'create.noExt' } },
];

/** The option text of an extension choice: translated names get their extension appended. */
export function extensionOptionText(choice: { extension: string; label: Label }, t: (key: string) => string): string {
  if ('text' in choice.label || choice.extension === '') return labelText(choice.label, t);
  return `${t(choice.label.key)} (.${choice.extension})`;
}

export const FILTER_ITEMS: { key: string; label: string }[] = [
  { key: 'all', label: 'filter.all' },
  { key: 'folders', label: 'filter.folders' },
  { key: 'images', label: 'filter.images' },
  { key: 'video', label: 'filter.video' },
  { key: 'audio', label: 'filter.audio' },
  { key: 'documents', label: 'filter.documents' },
  { key: 'archives', label: 'filter.archives' },
  { key: 'code', label: 'filter.code' },
  { key: 'executables', label: 'filter.executables' },
  { key: 'fonts', label: 'filter.fonts' },
  { key: 'databases', label: 'filter.databases' },
  { key: 'config', label: 'filter.config' },
];

export const CUSTOM_FILTER_PREFIX = 'custom:';

/** What the filter button says for the current filter: its item's name, or "." and the extension. */
export function filterName(filter: string, t: (key: string) => string): string {
  if (filter.startsWith(CUSTOM_FILTER_PREFIX)) return `.${filter.slice(CUSTOM_FILTER_PREFIX.length)}`;
  const item = FILTER_ITEMS.find((entry) => entry.key === filter);
  return item ? t(item.label) : filter;
}

/** The extension a typed custom filter stands for: trimmed, one leading dot dropped, lower case. */
export function customFilterExtension(text: string): string {
  return text.trim().replace(/^\./, '').toLowerCase();
}

export const SORT_FIELDS: readonly { key: SortKey; label: string }[] = [
  { key: 'name', label: 'sort.name' },
  { key: 'modified', label: 'sort.modified' },
  { key: 'type', label: 'sort.type' },
  { key: 'size', label: 'sort.size' },
];

export const GROUPINGS: readonly { key: GroupBy; label: string }[] = [
  { key: 'none', label: 'sort.none' },
  { key: 'type', label: 'sort.byType' },
  { key: 'extension', label: 'sort.byExt' },
  { key: 'modified', label: 'sort.byDate' },
  { key: 'size', label: 'sort.bySize' },
];

export const VIEW_SIZES = [
  { label: 'view.huge', size: 128 },
  { label: 'view.large', size: 96 },
  { label: 'view.normal', size: 48 },
  { label: 'view.small', size: 32 },
  { label: 'view.list', size: 28 },
  { label: 'view.details', size: 16 },
];

/** The view size nearest to `iconSize`; on a tie the earlier (larger) one. */
export function nearestViewSize(iconSize: number): number {
  let best = VIEW_SIZES[0].size;
  for (const { size } of VIEW_SIZES) {
    if (Math.abs(size - iconSize) < Math.abs(best - iconSize)) best = size;
  }
  return best;
}

/** A name split at its last dot unless that dot starts the name; the extension in lower case. */
export function splitName(name: string): { base: string; extension: string | null } {
  const dot = name.lastIndexOf('.');
  if (dot <= 0) return { base: name, extension: null };
  return { base: name.slice(0, dot), extension: name.slice(dot + 1).toLowerCase() };
}

/** The name the create dialog starts with. */
export function startName(kind: DialogKind, defaultName: string | undefined, t: (key: string) => string): string {
  if (defaultName) return defaultName;
  return kind === 'folder' ? t('ctx.newFolder') : `${t('ctx.newFile')}.txt`;
}

/** The file name the dialog creates from its two fields. */
export function fileName(name: string, extension: string): string {
  const trimmed = name.trim();
  return extension ? `${trimmed}.${extension}` : trimmed;
}

/** Why a typed name cannot be created inside the folder, or null when it can. */
export function nameRefusal(name: string): 'empty' | 'separator' | 'dots' | null {
  const trimmed = name.trim();
  if (trimmed === '') return 'empty';
  // The back end joins the name to the folder: a separator or a dot name would leave it.
  if (/[\\/\0]/.test(trimmed)) return 'separator';
  if (trimmed === '.' || trimmed === '..') return 'dots';
  return null;
}
