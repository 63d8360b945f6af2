import { useCallback, useEffect, useLayoutEffect, useMemo, useRef, useState, type MouseEvent as ReactMouseEvent } from 'react';
import { markFirstRowsPainted } from '../../lib/paintMarks';
import type { FileEntry } from '../../lib/records';
import { onWindowEvent } from '../../lib/windowEvents';
import { useAppStore } from '../../store';
import { activeTab } from '../../store/helpers';
import { DragGhost } from './DragGhost';
import { FileAreaBackground } from './FileAreaBackground';
import { FileListHeader } from './FileListHeader';
import { FileRow } from './FileRow';
import { FileTile } from './FileTile';
import { drawnColumns } from './columnWidths';
import { groupFiles } from './grouping';
import {
  GRID_GAP,
  GROUP_HEADER_PITCH,
  ROW_HEIGHT,
  gridCellWidth,
  gridColumns,
  layoutList,
  linesBetween,
  revealInArea,
  visibleLines,
  type ListLayout,
} from './listLayout';
import { useAreaSize } from './useAreaSize';
import { useItemDrag } from './useItemDrag';
import { useListKeys } from './useListKeys';
import { startsBand, useRubberBand } from './useRubberBand';
import { useScrollMemory } from './useScrollMemory';
import { GroupHeader } from './GroupHeader';

/** Lines drawn beyond each edge of the visible part, so that fast scrolling shows no gap. */
const OVERSCAN = 8;
/** Padding, gap and two lines of name around a tile's icon, until a drawn tile is measured. */
const TILE_EXTRA = 58;

export interface FileListProps {
  shown: FileEntry[];
  collapsed: ReadonlySet<string>;
  onToggleGroup: (label: string) => void;
}

/** The listing as a details table or a grid of tiles; only the lines in sight are drawn. */
export function FileList({ shown, collapsed, onToggleGroup }: FileListProps) {
  const viewMode = useAppStore((state) => state.viewMode);
  const iconSize = useAppStore((state) => state.iconSize);
  const groupBy = useAppStore((state) => state.groupBy);
  const foldersFirst = useAppStore((state) => state.foldersFirst);
  const showExtensions = useAppStore((state) => state.showExtensions);
  const clickToOpen = useAppStore((state) => state.clickToOpen);
  const detailColumns = useAppStore((state) => state.detailColumns);
  const loading = useAppStore((state) => state.loading);
  const files = useAppStore((state) => state.files);
  const tabId = useAppStore((state) => state.activeTabId);
  const path = useAppStore((state) => activeTab(state)?.path ?? '');

  const area = useRef<HTMLDivElement>(null);
  const size = useAreaSize(area);
  const [scrollTop, setScrollTop] = useState(0);
  // The offset the list is drawn at or about to be: scroll events can come before the redraw.
  const drawnTop = useRef(0);
  const drawAt = useCallback((offset: number) => {
    drawnTop.current = offset;
    setScrollTop(offset);
  }, []);
  const [renaming, setRenaming] = useState<FileEntry | null>(null);
  const [measured, setMeasured] = useState({ header: GROUP_HEADER_PITCH, tile: 0, tileIconSize: 0 });

  const grid = viewMode !== 'details';
  const columns = grid ? gridColumns(size.width, gridCellWidth(iconSize)) : 1;
  const measuredTile = measured.tileIconSize === iconSize ? measured.tile : 0;
  const tilePitch = Math.max(measuredTile, iconSize + TILE_EXTRA) + GRID_GAP;
  const groups = useMemo(() => groupFiles(shown, groupBy, foldersFirst), [shown, groupBy, foldersFirst]);
  const layout = useMemo(
    () =>
      layoutList({
        groups,
        collapsed,
        grid,
        columns,
        itemPitch: grid ? tilePitch : ROW_HEIGHT,
        headerPitch: measured.header,
      }),
    [groups, collapsed, grid, columns, tilePitch, measured.header],
  );
  const { keys: columnKeys, template } = useMemo(() => drawnColumns(detailColumns, size.width), [detailColumns, size.width]);

  const layoutRef = useRef<ListLayout>(layout);
  layoutRef.current = layout;
  const shownRef = useRef(shown);
  shownRef.current = shown;

  const hasRows = shown.length > 0;
  useLayoutEffect(() => {
    if (hasRows) markFirstRowsPainted();
  }, [hasRows]);

  // Scrolls within the drawn lines are not recorded, so a new layout takes the real offset.
  useLayoutEffect(() => {
    if (area.current) drawAt(area.current.scrollTop);
  }, [layout, drawAt]);

  const band = useRubberBand(area, layoutRef);
  const drag = useItemDrag();
  const scrollMemory = useScrollMemory(area, `${tabId}|${path}`, path, files, loading);

  // An item revealed in its folder is scrolled into view, and the folder's remembered offset stays away.
  const itemToReveal = useAppStore((state) => state.itemToReveal);
  useLayoutEffect(() => {
    const element = area.current;
    if (itemToReveal === null || !element) return;
    if (revealInArea(element, layout, itemToReveal)) {
      drawAt(element.scrollTop);
      scrollMemory.placed();
    }
    useAppStore.getState().revealDone();
  }, [itemToReveal, layout, scrollMemory, drawAt]);

  const startRename = useCallback((entry: FileEntry) => setRenaming(entry), []);
  useListKeys({
    area,
    shown: shownRef,
    layout: layoutRef,
    itemHeight: grid ? tilePitch - GRID_GAP : ROW_HEIGHT,
    renaming: renaming !== null,
    startRename,
    placed: scrollMemory.placed,
  });

  useEffect(
    () =>
      onWindowEvent('start-rename', (entry) => {
        if (entry) setRenaming(entry);
      }),
    [],
  );

  const finishRename = useCallback((newName: string | null) => {
    setRenaming((entry) => {
      if (entry && newName !== null) void useAppStore.getState().renameFile(entry, newName);
      return null;
    });
  }, []);

  // Group headers and tiles are measured once drawn; the layout then uses their real heights.
  const grouped = groupBy !== 'none';
  // eslint-disable-next-line react-hooks/exhaustive-deps -- after every drawing; set only when a height changed
  useLayoutEffect(() => {
    const element = area.current;
    if (!element || (!grid && !grouped)) return;
    const header = grouped ? element.querySelector<HTMLElement>(':scope > .file-group-header') : null;
    const headerPitch = header ? header.offsetHeight + parseFloat(getComputedStyle(header).marginTop || '0') : 0;
    let tileHeight = 0;
    if (grid) {
      element.querySelectorAll<HTMLElement>('.file-tile').forEach((tile) => {
        tileHeight = Math.max(tileHeight, tile.offsetHeight);
      });
    }
    setMeasured((old) => {
      // A tile grows with its icon: heights measured at another size no longer count.
      const previousTile = old.tileIconSize === iconSize ? old.tile : 0;
      const next = {
        header: headerPitch > 0 ? headerPitch : old.header,
        tile: Math.max(previousTile, tileHeight),
        tileIconSize: iconSize,
      };
      return next.header === old.header && next.tile === old.tile && next.tileIconSize === old.tileIconSize ? old : next;
    });
  });

  const { first, end } = visibleLines(layout, scrollTop, size.height, OVERSCAN);
  const lines = linesBetween(layout, first, end);
  // Events can only come from drawn items, so only those need finding by path.
  const drawnByPath = new Map<string, FileEntry>();
  for (const line of lines) {
    if (line.kind === 'items') for (const entry of line.items) drawnByPath.set(entry.path, entry);
  }

  const entryAt = (target: EventTarget): FileEntry | undefined => {
    const item = (target as Element).closest?.('[data-file-path]');
    return item ? drawnByPath.get(item.getAttribute('data-file-path') ?? '') : undefined;
  };
  const isBackground = (target: EventTarget) =>
    target === area.current || (target as Element).hasAttribute?.('data-list-spacer');

  const onMouseDown = (event: ReactMouseEvent) => {
    if (event.button !== 0 || !area.current) return;
    const entry = entryAt(event.target);
    if (entry) drag.begin(entry, event);
    else if (startsBand(event.target as Element, area.current)) band.begin(event);
  };

  const onClick = (event: ReactMouseEvent) => {
    if (drag.justEnded()) return;
    const store = useAppStore.getState();
    const entry = entryAt(event.target);
    if (entry) {
      const modified = event.ctrlKey || event.metaKey || event.shiftKey;
      if (clickToOpen === 'single' && !modified) void store.openFile(entry);
      else store.selectFile(entry, event.ctrlKey || event.metaKey, event.shiftKey, shownRef.current);
      return;
    }
    if (isBackground(event.target) && !band.justEnded()) store.clearSelection();
  };

  const onDoubleClick = (event: ReactMouseEvent) => {
    const entry = entryAt(event.target);
    if (entry) void useAppStore.getState().openFile(entry);
  };

  const onContextMenu = (event: ReactMouseEvent) => {
    event.preventDefault();
    const store = useAppStore.getState();
    const entry = entryAt(event.target);
    if (entry) {
      if (!store.selectedFiles.some((file) => file.path === entry.path)) store.selectFile(entry, false, false, shownRef.current);
      store.showContextMenu({ x: event.clientX, y: event.clientY, file: entry });
    } else if (isBackground(event.target)) {
      store.showContextMenu({ x: event.clientX, y: event.clientY, file: null });
    }
  };

  const onScroll = () => {
    band.holdScroll();
    const element = area.current;
    if (!element) return;
    // Only a scroll that changes which lines are drawn needs drawing.
    const wanted = visibleLines(layout, element.scrollTop, size.height, OVERSCAN);
    const drawn = visibleLines(layout, drawnTop.current, size.height, OVERSCAN);
    if (wanted.first !== drawn.first || wanted.end !== drawn.end) drawAt(element.scrollTop);
    scrollMemory.save();
  };

  const topSpace = lines.length > 0 ? lines[0].top - layout.start : 0;
  const last = lines.length > 0 ? lines[lines.length - 1] : null;
  const bottomSpace = last ? layout.height - (last.top + last.height - layout.start) : 0;
  const cellWidth = gridCellWidth(iconSize);
  const rename = (entry: FileEntry) => (renaming?.path === entry.path ? finishRename : undefined);

  return (
    <>
    <div
      ref={area}
      className={`file-area${clickToOpen === 'single' ? ' single-click' : ''}${grid ? ' tiles' : ''}${viewMode === 'list' ? ' list' : ''}`}
      tabIndex={0}
      data-testid="entry-list"
      onMouseDown={onMouseDown}
      onClick={onClick}
      onDoubleClick={onDoubleClick}
      onContextMenu={onContextMenu}
      onScroll={onScroll}
    >
      <FileAreaBackground />
      {!grid && <FileListHeader columnKeys={columnKeys} template={template} areaWidth={size.width} />}
      <div data-list-spacer="" style={{ height: topSpace }} />
      {lines.map((line, offset) => {
        if (line.kind === 'header') {
          const label = line.group.label ?? '';
          return (
            <GroupHeader
              key={`group:${label}`}
              label={label}
              count={line.group.items.length}
              collapsed={collapsed.has(label)}
              grid={grid}
              onToggle={onToggleGroup}
            />
          );
        }
        if (!grid) {
          const entry = line.items[0];
          return (
            // Rows are keyed by their slot in the drawn window, so that a row scrolled in takes
            // over the elements of one scrolled out instead of building new ones. Tiles keep
            // their paths: a reused picture would show the old thumbnail until the new one loads.
            // So does the row being renamed: its field, with the text typed so far, must stay
            // when rows above it come or go.
            <FileRow
              key={renaming?.path === entry.path ? `renaming:${entry.path}` : `row:${(first + offset) % lines.length}`}
              entry={entry}
              columnKeys={columnKeys}
              template={template}
              showExtensions={showExtensions}
              onRenameDone={rename(entry)}
            />
          );
        }
        return (
          <div
            key={line.items[0].path}
            className="file-grid"
            style={{
              gridTemplateColumns: `repeat(auto-fill, minmax(${cellWidth}px, 1fr))`,
              height: line.height,
              paddingTop: 0,
              paddingBottom: GRID_GAP,
              alignItems: 'start',
            }}
          >
            {line.items.map((entry) => (
              <FileTile key={entry.path} entry={entry} iconSize={iconSize} showExtensions={showExtensions} onRenameDone={rename(entry)} />
            ))}
          </div>
        );
      })}
      <div data-list-spacer="" style={{ height: Math.max(0, bottomSpace) }} />
      {band.band && (
        <div
          className="rubber-band"
          style={{
            left: band.band.left,
            top: band.band.top,
            width: band.band.right - band.band.left,
            height: band.band.bottom - band.band.top,
          }}
        />
      )}
    </div>
    {drag.ghost && <DragGhost ghost={drag.ghost} />}
    </>
  );
}
