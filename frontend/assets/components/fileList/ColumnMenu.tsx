import { useEffect } from 'react';
import { useTranslator } from '../../i18n';
import { useAppStore } from '../../store';
import { selectDetailColumns } from '../../store/listingSlice';
import { useEscapeFirst } from '../shared/useEscapeFirst';

const MENU_WIDTH = 220;
const MENU_HEIGHT = 200;

/** Where the column menu opens for a right click at (x, y): moved in from the window's edges. */
export function columnMenuPosition(x: number, y: number, width: number, height: number) {
  return { x: Math.min(x, width - MENU_WIDTH), y: Math.min(y, height - MENU_HEIGHT) };
}

const HEADER_KEYS: Record<string, string> = {
  modified: 'file.modified',
  created: 'file.created',
  type: 'file.type',
  ext: 'file.extension',
  size: 'file.size',
};

/** The menu of the details header: which columns show, and the reset. */
export function ColumnMenu({ x, y, onClose }: { x: number; y: number; onClose: () => void }) {
  const t = useTranslator();
  const columns = useAppStore(selectDetailColumns);
  const store = useAppStore.getState;

  useEscapeFirst(onClose);
  useEffect(() => {
    window.addEventListener('click', onClose);
    return () => window.removeEventListener('click', onClose);
  }, [onClose]);

  const position = columnMenuPosition(x, y, window.innerWidth, window.innerHeight);
  return (
    <div className="context-menu" style={{ left: position.x, top: position.y }} onClick={(event) => event.stopPropagation()}>
      <div className="context-menu-label">{t('columns.show')}</div>
      {columns
        .filter((column) => column.key !== 'name')
        .map((column) => (
          <div key={column.key} className="context-menu-item" onClick={() => store().toggleDetailColumn(column.key)}>
            {column.visible ? '✓ ' : ''}
            {t(HEADER_KEYS[column.key] ?? column.key)}
          </div>
        ))}
      <div className="context-menu-divider" />
      <div
        className="context-menu-item"
        onClick={() => {
          store().resetDetailColumns();
          onClose();
        }}
      >
        {t('columns.reset')}
      </div>
    </div>
  );
}

export { HEADER_KEYS };
