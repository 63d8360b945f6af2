// Where every line of the listing goes: its groups, the rows of the details table or the lines of
// the grid of tiles, and the table's drawn columns.
import { useMemo, type RefObject } from 'react';
import type { FileEntry } from '../../lib/records';
import { useAppStore } from '../../store';
import { selectDetailColumns, selectFoldersFirst, selectGroupBy } from '../../store/listingSlice';
import { drawnColumns } from './columnWidths';
import { groupFiles } from './grouping';
import { GRID_GAP, ROW_HEIGHT, gridCellWidth, gridColumns, layoutList } from './listLayout';
import { useMeasuredPitches } from './useMeasuredPitches';

/** Padding, gap and two lines of name around a tile's icon, until a drawn tile is measured. */
const TILE_EXTRA = 58;

interface ListLayoutInput {
  area: RefObject<HTMLElement | null>;
  areaWidth: number;
  shown: FileEntry[];
  collapsed: ReadonlySet<string>;
  grid: boolean;
  iconSize: number;
}

export function useListLayout({ area, areaWidth, shown, collapsed, grid, iconSize }: ListLayoutInput) {
  const groupBy = useAppStore(selectGroupBy);
  const foldersFirst = useAppStore(selectFoldersFirst);
  const detailColumns = useAppStore(selectDetailColumns);
  const measured = useMeasuredPitches(area, grid, groupBy !== 'none', iconSize);

  const columns = grid ? gridColumns(areaWidth, gridCellWidth(iconSize)) : 1;
  const tilePitch = Math.max(measured.tileHeight, iconSize + TILE_EXTRA) + GRID_GAP;
  const groups = useMemo(() => groupFiles(shown, groupBy, foldersFirst), [shown, groupBy, foldersFirst]);
  const layout = useMemo(
    () =>
      layoutList({
        groups,
        collapsed,
        grid,
        columns,
        itemPitch: grid ? tilePitch : ROW_HEIGHT,
        headerPitch: measured.headerPitch,
      }),
    [groups, collapsed, grid, columns, tilePitch, measured.headerPitch],
  );
  const { keys: columnKeys, template } = useMemo(() => drawnColumns(detailColumns, areaWidth), [detailColumns, areaWidth]);

  return { layout, itemHeight: grid ? tilePitch - GRID_GAP : ROW_HEIGHT, columnKeys, template };
}
