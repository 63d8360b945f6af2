// The details view's column widths: the width rule that keeps the name column usable, and
// the border drag between two columns.
import type { DetailColumn, SortKey } from '../../store';

export const MIN_COLUMN_WIDTH = 60;
const NAME_RESERVE = 160;
const AREA_EDGES = 8;
const MISSING_WIDTH = 100;

/** The shown columns, in order. */
export function shownColumns(columns: DetailColumn[]): DetailColumn[] {
  return columns.filter((column) => column.visible);
}

/**
 * Pixel widths of the shown columns other than "name" for a list area `areaWidth` wide. Where
 * not even 60 px each fit beside the name's reserve, columns are left out from the right end,
 * so that the name stays readable.
 */
export function fittedWidths(columns: DetailColumn[], areaWidth: number): Map<SortKey, number> {
  const available = Math.max(0, areaWidth - NAME_RESERVE - AREA_EDGES);
  const fitting = areaWidth > 0 ? Math.floor(available / MIN_COLUMN_WIDTH) : Infinity;
  const others = shownColumns(columns)
    .filter((column) => column.key !== 'name')
    .slice(0, fitting);
  const total = others.reduce((sum, column) => sum + Math.max(MIN_COLUMN_WIDTH, column.width), 0);
  const factor = areaWidth > 0 && total > available ? available / total : 1;
  return new Map(
    others.map((column) => [
      column.key,
      Math.max(MIN_COLUMN_WIDTH, Math.round(Math.max(MIN_COLUMN_WIDTH, column.width) * factor)),
    ]),
  );
}

/** The columns drawn in a list area `areaWidth` wide, in order, with their grid template. */
export function drawnColumns(columns: DetailColumn[], areaWidth: number): { keys: SortKey[]; template: string } {
  const widths = fittedWidths(columns, areaWidth);
  const drawn = shownColumns(columns).filter((column) => column.key === 'name' || widths.has(column.key));
  return {
    keys: drawn.map((column) => column.key),
    template: drawn.map((column) => (column.key === 'name' ? 'minmax(0, 1fr)' : `${widths.get(column.key)}px`)).join(' '),
  };
}

export interface ColumnResize {
  key: SortKey;
  previousKey: SortKey;
  width: number;
  previousWidth: number;
  limit: number;
}

const storedWidth = (column: DetailColumn | undefined) => (column && column.width > 0 ? column.width : MISSING_WIDTH);

/** What a drag on the handle of column `key` starts from; null for "name" or a hidden column. */
export function beginColumnResize(columns: DetailColumn[], key: string, areaWidth: number): ColumnResize | null {
  const shown = shownColumns(columns);
  const index = shown.findIndex((column) => column.key === key);
  if (index <= 0) return null;
  const previous = shown[index - 1];
  const rest = shown
    .filter((column) => column.key !== 'name' && column.key !== key)
    .reduce((sum, column) => sum + storedWidth(column), 0);
  return {
    key: shown[index].key,
    previousKey: previous.key,
    width: storedWidth(shown[index]),
    previousWidth: storedWidth(previous),
    limit: Math.max(MIN_COLUMN_WIDTH, areaWidth - rest - NAME_RESERVE - AREA_EDGES),
  };
}

/** The new stored widths after the pointer moved `dx` pixels from where the drag began. */
export function resizedWidths(resize: ColumnResize, dx: number): Partial<Record<SortKey, number>> {
  if (resize.previousKey === 'name') {
    return { [resize.key]: Math.min(resize.limit, Math.max(MIN_COLUMN_WIDTH, resize.width - dx)) };
  }
  const sum = resize.previousWidth + resize.width;
  const previous = Math.min(sum - MIN_COLUMN_WIDTH, Math.max(MIN_COLUMN_WIDTH, resize.previousWidth + dx));
  return { [resize.previousKey]: previous, [resize.key]: sum - previous };
}
