// Grouping of the shown list by type, extension, date or size.
import type { FileEntry } from '../../lib/records';

export const FOLDERS_LABEL = 'Папки';
const NO_EXTENSION = 'Без расширения';
const NO_DATE = 'Нет даты';
const SIZE_LABELS = ['Крошечные (< 1 КБ)', 'Малые (< 1 МБ)', 'Средние (< 100 МБ)', 'Большие (> 100 МБ)'];

export interface FileGroup {
  /** The label; null for the one group of an ungrouped list, which has no header. */
  label: string | null;
  items: FileEntry[];
}

export function groupLabel(entry: FileEntry, groupBy: string): string {
  switch (groupBy) {
    case 'type':
      if (entry.is_dir) return FOLDERS_LABEL;
      return entry.extension ? entry.extension.toUpperCase() : NO_EXTENSION;
    case 'extension':
      if (entry.is_dir) return FOLDERS_LABEL;
      return entry.extension ? `.${entry.extension}` : NO_EXTENSION;
    case 'modified':
      return entry.modified ? entry.modified.split(' ')[0] : NO_DATE;
    case 'size':
      if (entry.is_dir) return FOLDERS_LABEL;
      if (entry.size < 1024) return SIZE_LABELS[0];
      if (entry.size < 1048576) return SIZE_LABELS[1];
      if (entry.size < 104857600) return SIZE_LABELS[2];
      return SIZE_LABELS[3];
    default:
      return 'Другое';
  }
}

/** yyyymmdd of a "day.month.year" label; -1 (oldest) for anything else. */
function dateKey(label: string): number {
  const match = /^(\d+)\.(\d+)\.(\d+)$/.exec(label);
  return match ? Number(match[3]) * 10000 + Number(match[2]) * 100 + Number(match[1]) : -1;
}

const labelCollator = new Intl.Collator('ru');

function compareGroups(groupBy: string, a: string, b: string): number {
  if (groupBy === 'modified') return dateKey(b) - dateKey(a);
  if (groupBy === 'size') return SIZE_LABELS.indexOf(a) - SIZE_LABELS.indexOf(b);
  return labelCollator.compare(a, b);
}

/** The groups of `list` as they are drawn; the whole list as one group without grouping. */
export function groupFiles(list: FileEntry[], groupBy: string, foldersFirst: boolean): FileGroup[] {
  if (groupBy === 'none' || list.length === 0) return [{ label: null, items: list }];
  const byLabel = new Map<string, FileEntry[]>();
  for (const entry of list) {
    const label = groupLabel(entry, groupBy);
    const items = byLabel.get(label);
    if (items) items.push(entry);
    else byLabel.set(label, [entry]);
  }
  const groups = [...byLabel].map(([label, items]) => ({ label, items }));
  // Folders sort before every size label (index -1) until they are placed below.
  groups.sort((a, b) => compareGroups(groupBy, a.label, b.label));
  const folders = groups.findIndex((group) => group.label === FOLDERS_LABEL);
  if (folders === -1) return groups;
  if (foldersFirst) return [groups[folders], ...groups.filter((_, i) => i !== folders)];
  if (groupBy === 'size') return [...groups.filter((_, i) => i !== folders), groups[folders]];
  return groups;
}
