// How the tab strip reads the store's tabs and groups: drawing order, group edges, the
// multi-selection, the targets of the tab menu and the texts of its questions.
import { SETTINGS_PATH } from '../../store/defaults';
import type { TabEntry, TabGroup } from '../../store/types';

export const TAB_COLORS = ['#e74856', '#ff8c00', '#ffb900', '#16c60c', '#0078d4', '#886ce4', '#e81c8b', '#00b7c3'];

/** A pointer must travel this far before a press becomes a drag. */
export const DRAG_THRESHOLD_PX = 5;
/** How far beyond the window's client area the pointer must be for a tab to leave it. */
export const DETACH_MARGIN_PX = 30;

export type StripItem = { kind: 'tab'; tab: TabEntry } | { kind: 'group'; group: TabGroup; tabs: TabEntry[] };

/** The unpinned part of the strip: free tabs in store order, each group as one block at its first tab. */
export function scrollingItems(tabs: TabEntry[], groups: TabGroup[]): StripItem[] {
  const byId = new Map(groups.map((group) => [group.id, group]));
  const items: StripItem[] = [];
  const drawn = new Set<string>();
  for (const tab of tabs) {
    if (tab.pinned) continue;
    const group = tab.groupId ? byId.get(tab.groupId) : undefined;
    if (!group) {
      items.push({ kind: 'tab', tab });
      continue;
    }
    if (drawn.has(group.id)) continue;
    drawn.add(group.id);
    const members = tabs.filter((t) => !t.pinned && t.groupId === group.id);
    items.push({ kind: 'group', group, tabs: group.collapsed ? [] : members });
  }
  return items;
}

/** The strip's horizontal scroll that brings `item` wholly into `area` with the least movement. */
export function scrollLeftShowing(area: { left: number; right: number }, item: { left: number; right: number }, scrollLeft: number): number {
  if (item.left < area.left) return scrollLeft - (area.left - item.left);
  // A tab wider than the strip shows its start.
  if (item.right > area.right) return scrollLeft + Math.min(item.right - area.right, item.left - area.left);
  return scrollLeft;
}

/** For each tab id, whether it is the first and the last unpinned tab of its group. */
export function groupEdges(tabs: TabEntry[]): Map<string, { first: boolean; last: boolean }> {
  const firstOf = new Map<string, string>();
  const lastOf = new Map<string, string>();
  for (const tab of tabs) {
    if (tab.pinned || !tab.groupId) continue;
    if (!firstOf.has(tab.groupId)) firstOf.set(tab.groupId, tab.id);
    lastOf.set(tab.groupId, tab.id);
  }
  const edges = new Map<string, { first: boolean; last: boolean }>();
  for (const tab of tabs) {
    if (tab.pinned || !tab.groupId) continue;
    edges.set(tab.id, { first: firstOf.get(tab.groupId) === tab.id, last: lastOf.get(tab.groupId) === tab.id });
  }
  return edges;
}

/** The title a tab shows; `settingsTitle` and `newTitle` are the translated fallbacks. */
export function tabLabel(tab: TabEntry, settingsTitle: string, newTitle: string): string {
  if (tab.path === SETTINGS_PATH) return settingsTitle;
  return tab.customTitle || tab.title || newTitle;
}

/** The text a drag of the tab shows: its own names, else "Tab". */
export function dragTitle(tab: TabEntry): string {
  return tab.customTitle || tab.title || 'Tab';
}

/** The multi-selection after a Shift-click on `clicked`: a range among the free tabs, or just it. */
export function shiftSelect(tabs: TabEntry[], selection: string[], activeId: string, clicked: string): string[] {
  const free = tabs.filter((tab) => !tab.pinned && !tab.groupId).map((tab) => tab.id);
  const anchor = selection.length > 0 ? selection[selection.length - 1] : activeId;
  const from = free.indexOf(anchor);
  const to = free.indexOf(clicked);
  if (from === -1 || to === -1) return [clicked];
  const range = free.slice(Math.min(from, to), Math.max(from, to) + 1);
  return [...selection, ...range.filter((id) => !selection.includes(id))];
}

/** The multi-selection after a Ctrl-click on `clicked`. */
export function toggleSelect(selection: string[], activeId: string, clicked: string): string[] {
  if (selection.includes(clicked)) return selection.filter((id) => id !== clicked);
  const start = selection.length === 0 && clicked !== activeId ? [activeId] : selection;
  return [...start, clicked];
}

/** The tabs a menu opened on `clicked` acts on. */
export function menuTargets(selection: string[], clicked: string): string[] {
  return selection.length > 0 && selection.includes(clicked) ? selection : [clicked];
}

/** The groups that closing `targets` would leave without tabs, each once, in group order. */
export function groupsEmptiedBy(targets: string[], tabs: TabEntry[], groups: TabGroup[]): TabGroup[] {
  const closing = new Set(targets);
  const touched = new Set(tabs.filter((tab) => closing.has(tab.id) && tab.groupId).map((tab) => tab.groupId));
  return groups.filter(
    (group) => touched.has(group.id) && tabs.every((tab) => tab.groupId !== group.id || closing.has(tab.id)),
  );
}

/** A menu label with the number of its targets when there are several. */
export function withCount(label: string, count: number): string {
  return count > 1 ? `${label} (${count})` : label;
}

/** The question asked when files are dropped onto a tab. */
export function dropQuestion(paths: string[], tabTitle: string, moveText: string, itemsText: string): string {
  const what = paths.length > 1 ? `${paths.length} ${itemsText}` : lastName(paths[0] ?? '');
  return `${moveText} ${what} → "${tabTitle}"?`;
}

// A dropped path may come from either kind of file system: both separators end a folder.
function lastName(path: string): string {
  return path.slice(Math.max(path.lastIndexOf('/'), path.lastIndexOf('\\')) + 1);
}

/** Whether a pointer has moved more than the threshold from where it was pressed, on either axis. */
export function passedThreshold(start: { x: number; y: number }, now: { x: number; y: number }): boolean {
  return Math.abs(now.x - start.x) > DRAG_THRESHOLD_PX || Math.abs(now.y - start.y) > DRAG_THRESHOLD_PX;
}

/** Whether the pointer is far enough outside a client area of `width` by `height` to detach a tab. */
export function isOutsideWindow(x: number, y: number, width: number, height: number): boolean {
  return x < -DETACH_MARGIN_PX || y < -DETACH_MARGIN_PX || x > width + DETACH_MARGIN_PX || y > height + DETACH_MARGIN_PX;
}

/** Whether a tab may become a window of its own. */
export function canDetach(tab: TabEntry, tabCount: number): boolean {
  return tabCount > 1 && tab.path !== '' && tab.path !== SETTINGS_PATH;
}
