// Where every line of the list lies, so that only the lines in sight are drawn and the
// rubber band and keyboard can work on items that are not drawn.
import type { FileEntry } from '../../lib/records';
import type { FileGroup } from './grouping';

/** The list area's own padding and the details header above the first line. */
export const AREA_PADDING = 2;
export const DETAILS_HEADER_HEIGHT = 28;
export const ROW_HEIGHT = 28;
const ROW_MARGIN_X = 4;
const GRID_PADDING_X = 8;
export const GRID_GAP = 4;
/** Group header with its top margin, until the drawn one has been measured. */
export const GROUP_HEADER_PITCH = 33;

export type ListLine =
  | { kind: 'header'; group: FileGroup; top: number; height: number }
  | { kind: 'items'; items: FileEntry[]; top: number; height: number };

/**
 * One group's run of lines: its header (when it has one), then its items cut into lines of equal
 * pitch. Lines are made only when asked for, so a folder of any size lays out in time of its groups.
 */
interface LayoutBlock {
  group: FileGroup;
  /** Index of the block's first line in the whole list. */
  firstLine: number;
  top: number;
  hasHeader: boolean;
  /** Lines of items; none while the group is collapsed. */
  itemLines: number;
}

export interface ListLayout {
  grid: boolean;
  columns: number;
  lineCount: number;
  /** Top of the first line: below the padding and, in the details view, the header. */
  start: number;
  /** Total height of the lines. */
  height: number;
  itemPitch: number;
  headerPitch: number;
  blocks: LayoutBlock[];
}

export interface LayoutInput {
  groups: FileGroup[];
  collapsed: ReadonlySet<string>;
  grid: boolean;
  /** Columns per line in the grid views (1 in the details view). */
  columns: number;
  /** Height of one line of items (a row, or a line of tiles with the gap below it). */
  itemPitch: number;
  headerPitch: number;
}

/** Columns the grid fits, as repeat(auto-fill, minmax(cell, 1fr)) lays them out. */
export function gridColumns(areaWidth: number, cellWidth: number): number {
  const inner = areaWidth - 2 * AREA_PADDING - 2 * GRID_PADDING_X;
  return Math.max(1, Math.floor((inner + GRID_GAP) / (cellWidth + GRID_GAP)));
}

/** The smallest cell of the grid views for an icon size. */
export function gridCellWidth(iconSize: number): number {
  return Math.max(iconSize + 40, 80);
}

export function layoutList(input: LayoutInput): ListLayout {
  const start = AREA_PADDING + (input.grid ? 0 : DETAILS_HEADER_HEIGHT);
  const columns = input.grid ? Math.max(1, input.columns) : 1;
  const blocks: LayoutBlock[] = [];
  let top = start;
  let lineCount = 0;
  for (const group of input.groups) {
    const hasHeader = group.label !== null;
    const open = group.label === null || !input.collapsed.has(group.label);
    const itemLines = open ? Math.ceil(group.items.length / columns) : 0;
    blocks.push({ group, firstLine: lineCount, top, hasHeader, itemLines });
    lineCount += (hasHeader ? 1 : 0) + itemLines;
    top += (hasHeader ? input.headerPitch : 0) + itemLines * input.itemPitch;
  }
  return {
    grid: input.grid,
    columns,
    lineCount,
    start,
    height: top - start,
    itemPitch: input.itemPitch,
    headerPitch: input.headerPitch,
    blocks,
  };
}

function itemsTop(layout: ListLayout, block: LayoutBlock): number {
  return block.top + (block.hasHeader ? layout.headerPitch : 0);
}

function blockBottom(layout: ListLayout, block: LayoutBlock): number {
  return itemsTop(layout, block) + block.itemLines * layout.itemPitch;
}

/** The block holding line `index`. */
function blockOfLine(layout: ListLayout, index: number): LayoutBlock {
  let low = 0;
  let high = layout.blocks.length - 1;
  while (low < high) {
    const middle = (low + high + 1) >> 1;
    if (layout.blocks[middle].firstLine <= index) low = middle;
    else high = middle - 1;
  }
  return layout.blocks[low];
}

/** Line `index` (0 ≤ index < lineCount). */
export function lineAt(layout: ListLayout, index: number): ListLine {
  const block = blockOfLine(layout, index);
  let local = index - block.firstLine;
  if (block.hasHeader) {
    if (local === 0) return { kind: 'header', group: block.group, top: block.top, height: layout.headerPitch };
    local -= 1;
  }
  const from = local * layout.columns;
  const items = layout.columns === 1 ? [block.group.items[from]] : block.group.items.slice(from, from + layout.columns);
  return { kind: 'items', items, top: itemsTop(layout, block) + local * layout.itemPitch, height: layout.itemPitch };
}

/** Lines [first, end). */
export function linesBetween(layout: ListLayout, first: number, end: number): ListLine[] {
  const lines: ListLine[] = [];
  for (let index = first; index < end; index += 1) lines.push(lineAt(layout, index));
  return lines;
}

/** The first line whose bottom lies below `y`; lineCount when there is none. */
function lineAtY(layout: ListLayout, y: number): number {
  const { blocks } = layout;
  let low = 0;
  let high = blocks.length;
  while (low < high) {
    const middle = (low + high) >> 1;
    if (blockBottom(layout, blocks[middle]) <= y) low = middle + 1;
    else high = middle;
  }
  if (low === blocks.length) return layout.lineCount;
  const block = blocks[low];
  const header = block.hasHeader ? 1 : 0;
  if (block.hasHeader && block.top + layout.headerPitch > y) return block.firstLine;
  // An empty block only lies below y when y is above it; the next line is the one.
  if (block.itemLines === 0) return block.firstLine + header;
  const local = Math.max(0, Math.floor((y - itemsTop(layout, block)) / layout.itemPitch));
  return block.firstLine + header + Math.min(local, block.itemLines - 1);
}

/** Lines [first, end) to draw for the viewport at `scrollTop`, with `overscan` lines each side. */
export function visibleLines(layout: ListLayout, scrollTop: number, viewportHeight: number, overscan: number) {
  const first = Math.max(0, lineAtY(layout, scrollTop) - overscan);
  const end = Math.min(layout.lineCount, lineAtY(layout, scrollTop + viewportHeight) + 1 + overscan);
  return { first, end };
}

/** The line holding the entry of `path`, or null when it is not drawn (absent or collapsed). */
function lineOfPath(layout: ListLayout, path: string): number | null {
  for (const block of layout.blocks) {
    if (block.itemLines === 0) continue;
    const position = block.group.items.findIndex((entry) => entry.path === path);
    if (position !== -1) return block.firstLine + (block.hasHeader ? 1 : 0) + Math.floor(position / layout.columns);
  }
  return null;
}

export interface Box {
  left: number;
  top: number;
  right: number;
  bottom: number;
}

/** The box of the item at `column` of line `line`, in the area's scroll coordinates. */
export function itemBox(layout: ListLayout, line: ListLine, column: number, areaWidth: number): Box {
  if (!layout.grid) {
    return {
      left: AREA_PADDING + ROW_MARGIN_X,
      right: areaWidth - AREA_PADDING - ROW_MARGIN_X,
      top: line.top,
      bottom: line.top + line.height,
    };
  }
  const inner = areaWidth - 2 * AREA_PADDING - 2 * GRID_PADDING_X;
  const cell = (inner - (layout.columns - 1) * GRID_GAP) / layout.columns;
  const left = AREA_PADDING + GRID_PADDING_X + column * (cell + GRID_GAP);
  return { left, right: left + cell, top: line.top, bottom: line.top + line.height - GRID_GAP };
}

/** Whether two boxes share area; touching edges do not count. */
export function overlaps(a: Box, b: Box): boolean {
  return a.left < b.right && a.right > b.left && a.top < b.bottom && a.bottom > b.top;
}

/** The drawn entries whose boxes overlap `band`, in page order. */
export function entriesInBand(layout: ListLayout, band: Box, areaWidth: number): FileEntry[] {
  const found: FileEntry[] = [];
  const { first, end } = visibleLines(layout, band.top, band.bottom - band.top, 0);
  for (const line of linesBetween(layout, first, end)) {
    if (line.kind !== 'items') continue;
    line.items.forEach((item, column) => {
      if (overlaps(itemBox(layout, line, column, areaWidth), band)) found.push(item);
    });
  }
  return found;
}

/** The scroll offset that brings the line of `path` into view with the least movement; null without such a line. */
export function scrollToReveal(
  layout: ListLayout,
  path: string,
  scrollTop: number,
  viewportHeight: number,
): number | null {
  const index = lineOfPath(layout, path);
  if (index === null) return null;
  const line = lineAt(layout, index);
  const coveredTop = layout.grid ? 0 : AREA_PADDING + DETAILS_HEADER_HEIGHT;
  if (line.top - coveredTop < scrollTop) return Math.max(0, line.top - coveredTop);
  const bottom = line.top + line.height + AREA_PADDING;
  if (bottom > scrollTop + viewportHeight) return bottom - viewportHeight;
  return scrollTop;
}

/** Scrolls `area` so that the line of `path` is in view; false when the layout has no such line. */
export function revealInArea(area: HTMLElement, layout: ListLayout, path: string): boolean {
  const offset = scrollToReveal(layout, path, area.scrollTop, area.clientHeight);
  if (offset === null) return false;
  if (offset !== area.scrollTop) area.scrollTop = offset;
  return true;
}
