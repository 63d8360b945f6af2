import { ArrowDown, ArrowUp } from 'lucide-react';
import { useCallback, useState, type MouseEvent as ReactMouseEvent } from 'react';
import { useTranslator } from '../../i18n';
import { useAppStore, type SortKey } from '../../store';
import { selectSortAsc, selectSortBy } from '../../store/listingSlice';
import { ColumnMenu, HEADER_KEYS } from './ColumnMenu';
import { beginColumnResize, resizedWidths } from './columnWidths';

// Every column sorts by its own key.
/** The details view's header row: sorting, column borders and the column menu. */
export function FileListHeader({ columnKeys, template, areaWidth }: { columnKeys: readonly SortKey[]; template: string; areaWidth: number }) {
  const t = useTranslator();
  const sortBy = useAppStore(selectSortBy);
  const sortAsc = useAppStore(selectSortAsc);
  const [menu, setMenu] = useState<{ x: number; y: number } | null>(null);
  const closeMenu = useCallback(() => setMenu(null), []);

  const startResize = (key: SortKey, event: ReactMouseEvent) => {
    event.stopPropagation();
    event.preventDefault();
    const resize = beginColumnResize(useAppStore.getState().detailColumns, key, areaWidth);
    if (!resize) return;
    const startX = event.clientX;
    document.body.style.cursor = 'col-resize';
    const onMove = (move: MouseEvent) => {
      const store = useAppStore.getState();
      for (const [column, width] of Object.entries(resizedWidths(resize, move.clientX - startX)) as [SortKey, number][]) {
        store.setDetailColumnWidth(column, width);
      }
    };
    const onUp = () => {
      window.removeEventListener('mousemove', onMove);
      window.removeEventListener('mouseup', onUp);
      document.body.style.cursor = '';
      useAppStore.getState().saveDetailColumns();
    };
    window.addEventListener('mousemove', onMove);
    window.addEventListener('mouseup', onUp);
  };

  return (
    <>
      <div
        className="file-list-header"
        style={{ gridTemplateColumns: template }}
        onContextMenu={(event) => {
          event.preventDefault();
          event.stopPropagation();
          setMenu({ x: event.clientX, y: event.clientY });
        }}
      >
        {columnKeys.map((key) => (
          <div
            key={key}
            className="file-list-header-cell"
            data-column={key}
            onClick={(event) => {
              event.stopPropagation();
              useAppStore.getState().setSortBy(key);
            }}
          >
            {key !== 'name' && (
              <div
                className="col-resize-handle"
                data-tip={t('columns.resize')}
                onMouseDown={(event) => startResize(key, event)}
                onClick={(event) => event.stopPropagation()}
              />
            )}
            <span className="file-list-header-label">{t(key === 'name' ? 'file.name' : HEADER_KEYS[key] ?? key)}</span>
            {sortBy === key && (sortAsc ? <ArrowUp size={12} /> : <ArrowDown size={12} />)}
          </div>
        ))}
      </div>
      {menu && <ColumnMenu x={menu.x} y={menu.y} onClose={closeMenu} />}
    </>
  );
}
