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

export interface ListLayout {
  grid: boolean;
  columns: number;
  lines: ListLine[];
  /** Top of the first line: below the padding and, in the details view, the header. */
  start: number;
  /** Total height of the lines. */
  height: number;
  /** The drawn entries in page order and, per path, the line that holds it. */
  drawn: FileEntry[];
  lineOf: Map<string, number>;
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
  const lines: ListLine[] = [];
  const drawn: FileEntry[] = [];
  const lineOf = new Map<string, number>();
  let top = start;
  for (const group of input.groups) {
    if (group.label !== null) {
      lines.push({ kind: 'header', group, top, height: input.headerPitch });
      top += input.headerPitch;
      if (input.collapsed.has(group.label)) continue;
    }
    for (let i = 0; i < group.items.length; i += columns) {
      const items = columns === 1 ? [group.items[i]] : group.items.slice(i, i + columns);
      for (const item of items) {
        lineOf.set(item.path, lines.length);
        drawn.push(item);
      }
      lines.push({ kind: 'items', items, top, height: input.itemPitch });
      top += input.itemPitch;
    }
  }
  return { grid: input.grid, columns, lines, start, height: top - start, drawn, lineOf };
}

/** The first line whose bottom lies below `y`. */
function lineAt(lines: ListLine[], y: number): number {
  let low = 0;
  let high = lines.length;
  while (low < high) {
    const middle = (low + high) >> 1;
    if (lines[middle].top + lines[middle].height <= y) low = middle + 1;
    else high = middle;
  }
  return low;
}

/** Lines [first, end) to draw for the viewport at `scrollTop`, with `overscan` lines each side. */
export function visibleLines(layout: ListLayout, scrollTop: number, viewportHeight: number, overscan: number) {
  const first = Math.max(0, lineAt(layout.lines, scrollTop) - overscan);
  const end = Math.min(layout.lines.length, lineAt(layout.lines, scrollTop + viewportHeight) + 1 + overscan);
  return { first, end };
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
  for (let index = first; index < end; index += 1) {
    const line = layout.lines[index];
    if (line.kind !== 'items') continue;
    line.items.forEach((item, column) => {
      if (overlaps(itemBox(layout, line, column, areaWidth), band)) found.push(item);
    });
  }
  return found;
}

/** The scroll offset that brings the line of `path` into view with the least movement. */
export function scrollToReveal(
  layout: ListLayout,
  path: string,
  scrollTop: number,
  viewportHeight: number,
): number {
  const index = layout.lineOf.get(path);
  if (index === undefined) return scrollTop;
  const line = layout.lines[index];
  const coveredTop = layout.grid ? 0 : AREA_PADDING + DETAILS_HEADER_HEIGHT;
  if (line.top - coveredTop < scrollTop) return Math.max(0, line.top - coveredTop);
  const bottom = line.top + line.height + AREA_PADDING;
  if (bottom > scrollTop + viewportHeight) return bottom - viewportHeight;
  return scrollTop;
}
