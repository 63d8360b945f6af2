import { useLayoutEffect, useRef } from 'react';
import { markFirstRowsPainted } from '../../lib/paintMarks';
import type { FileEntry } from '../../lib/records';
import { useAppStore } from '../../store';
import { selectClickToOpen } from '../../store/configSlice';
import { selectFiles, selectIconSize, selectLoading, selectShowExtensions, selectViewMode } from '../../store/listingSlice';
import { selectActivePath, selectActiveTabId } from '../../store/tabsSlice';
import { DragGhost } from './DragGhost';
import { FileAreaBackground } from './FileAreaBackground';
import { FileListHeader } from './FileListHeader';
import { FileRow } from './FileRow';
import { FileTile } from './FileTile';
import { GRID_GAP, gridCellWidth } from './listLayout';
import { useAreaSize } from './useAreaSize';
import { useDrawnLines } from './useDrawnLines';
import { useInPlaceRename } from './useInPlaceRename';
import { useListKeys } from './useListKeys';
import { useListLayout } from './useListLayout';
import { useListMouse } from './useListMouse';
import { useRevealItem } from './useRevealItem';
import { useScrollMemory } from './useScrollMemory';
import { GroupHeader } from './GroupHeader';

export interface FileListProps {
  shown: FileEntry[];
  collapsed: ReadonlySet<string>;
  onToggleGroup: (label: string) => void;
}

/** The listing as a details table or a grid of tiles; only the lines in sight are drawn. */
export function FileList({ shown, collapsed, onToggleGroup }: FileListProps) {
  const viewMode = useAppStore(selectViewMode);
  const iconSize = useAppStore(selectIconSize);
  const showExtensions = useAppStore(selectShowExtensions);
  const clickToOpen = useAppStore(selectClickToOpen);
  const loading = useAppStore(selectLoading);
  const files = useAppStore(selectFiles);
  const tabId = useAppStore(selectActiveTabId);
  const path = useAppStore(selectActivePath);

  const area = useRef<HTMLDivElement>(null);
  const size = useAreaSize(area, shown);
  const grid = viewMode !== 'details';
  const { layout, itemHeight, columnKeys, template } = useListLayout({ area, areaWidth: size.width, shown, collapsed, grid, iconSize });
  const drawn = useDrawnLines(area, layout, size.height);

  const layoutRef = useRef(layout);
  layoutRef.current = layout;
  const shownRef = useRef(shown);
  shownRef.current = shown;

  const hasRows = shown.length > 0;
  useLayoutEffect(() => {
    if (hasRows) markFirstRowsPainted();
  }, [hasRows]);

  const scrollMemory = useScrollMemory(area, `${tabId}|${path}`, path, files, loading);
  useRevealItem(area, layout, drawn.drawAt, scrollMemory.placed);
  const rename = useInPlaceRename();
  useListKeys({
    area,
    shown: shownRef,
    layout: layoutRef,
    itemHeight,
    renaming: rename.renaming !== null,
    startRename: rename.start,
    placed: scrollMemory.placed,
  });
  const mouse = useListMouse({ area, layout: layoutRef, lines: drawn.lines, shown: shownRef, clickToOpen });

  const onScroll = () => {
    mouse.holdBandScroll();
    drawn.followScroll();
    scrollMemory.save();
  };

  const { lines, first } = drawn;
  const cellWidth = gridCellWidth(iconSize);

  return (
    <>
    <div
      ref={area}
      className={`file-area${clickToOpen === 'single' ? ' single-click' : ''}${grid ? ' tiles' : ''}${viewMode === 'list' ? ' list' : ''}`}
      tabIndex={0}
      data-testid="entry-list"
      onMouseDown={mouse.onMouseDown}
      onClick={mouse.onClick}
      onDoubleClick={mouse.onDoubleClick}
      onContextMenu={mouse.onContextMenu}
      onScroll={onScroll}
    >
      <FileAreaBackground />
      {!grid && <FileListHeader columnKeys={columnKeys} template={template} areaWidth={size.width} />}
      <div data-list-spacer="" style={{ height: drawn.topSpace }} />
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
              key={rename.renaming?.path === entry.path ? `renaming:${entry.path}` : `row:${(first + offset) % lines.length}`}
              entry={entry}
              columnKeys={columnKeys}
              template={template}
              showExtensions={showExtensions}
              onRenameDone={rename.doneFor(entry)}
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
              <FileTile key={entry.path} entry={entry} iconSize={iconSize} showExtensions={showExtensions} onRenameDone={rename.doneFor(entry)} />
            ))}
          </div>
        );
      })}
      <div data-list-spacer="" style={{ height: drawn.bottomSpace }} />
      {mouse.band && (
        <div
          className="rubber-band"
          style={{
            left: mouse.band.left,
            top: mouse.band.top,
            width: mouse.band.right - mouse.band.left,
            height: mouse.band.bottom - mouse.band.top,
          }}
        />
      )}
    </div>
    {mouse.dragGhost && <DragGhost ghost={mouse.dragGhost} />}
    </>
  );
}
