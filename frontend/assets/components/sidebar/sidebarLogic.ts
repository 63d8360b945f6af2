// What the sidebar derives from the store: which sections show, the labels of recent folders,
// and where its item menu fits in the window.
import { lastSegment } from '../../lib/paths';

export type SectionId = 'quickAccess' | 'googleDrive' | 'bookmarks' | 'drives' | 'recent';

export const RECENT_SHOWN = 8;

/** The sections drawn, in order: switched on, and not empty where emptiness hides them. */
export function visibleSections(config: Record<string, boolean>, bookmarkCount: number, recentCount: number): SectionId[] {
  const on = (key: string) => config[key] !== false;
  const sections: SectionId[] = [];
  if (on('quickAccess')) sections.push('quickAccess');
  sections.push('googleDrive');
  if (on('bookmarks') && bookmarkCount > 0) sections.push('bookmarks');
  if (on('drives')) sections.push('drives');
  if (on('recent') && recentCount > 0) sections.push('recent');
  return sections;
}

/** A recent folder's label: its last component, or the whole path when it has none. */
export function recentLabel(path: string): string {
  return lastSegment(path) || path;
}

/** The item menu's corner: at the pointer, kept 220 px from the right and 210 px from the bottom. */
export function itemMenuPosition(x: number, y: number, width: number, height: number): { left: number; top: number } {
  return { left: Math.min(x, width - 220), top: Math.min(y, height - 210) };
}
