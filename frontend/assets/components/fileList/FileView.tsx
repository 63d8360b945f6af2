import { FolderOpen } from 'lucide-react';
import { useCallback, useMemo, useState, type MouseEvent as ReactMouseEvent } from 'react';
import { translateKey } from '../../i18n';
import { useAppStore } from '../../store';
import { activeTabShows } from '../../store/helpers';
import { SETTINGS_PATH } from '../../store/defaults';
import { FileList } from './FileList';
import { SettingsPage } from '../settings/SettingsPage';

function EmptyFolder() {
  const t = translateKey();
  const onClick = () => useAppStore.getState().clearSelection();
  const onContextMenu = (event: ReactMouseEvent) => {
    event.preventDefault();
    useAppStore.getState().showContextMenu({ x: event.clientX, y: event.clientY, file: null });
  };
  return (
    <div className="empty-state" data-testid="entry-list" onClick={onClick} onContextMenu={onContextMenu}>
      <FolderOpen size={48} />
      <span>{t('file.folder')}</span>
    </div>
  );
}

/** The main area: the settings page, the listing's error or empty state, or the list. */
export function FileView() {
  const t = translateKey();
  const isSettings = useAppStore((state) => activeTabShows(state, SETTINGS_PATH));
  const error = useAppStore((state) => state.error);
  const loading = useAppStore((state) => state.loading);
  const searching = useAppStore((state) => state.searching);
  const searchResults = useAppStore((state) => state.searchResults);
  const files = useAppStore((state) => state.files);
  const filter = useAppStore((state) => state.filter);
  const sortBy = useAppStore((state) => state.sortBy);
  const sortAsc = useAppStore((state) => state.sortAsc);
  const foldersFirst = useAppStore((state) => state.foldersFirst);
  const [collapsed, setCollapsed] = useState<ReadonlySet<string>>(() => new Set());

  // The store's sorted list, made again only when one of its inputs changes.
  const shown = useMemo(
    () => searchResults ?? useAppStore.getState().getSortedFiles(),
    // eslint-disable-next-line react-hooks/exhaustive-deps -- the inputs getSortedFiles reads from the store
    [searchResults, files, filter, sortBy, sortAsc, foldersFirst],
  );

  const toggleGroup = useCallback((label: string) => {
    setCollapsed((old) => {
      const next = new Set(old);
      if (!next.delete(label)) next.add(label);
      return next;
    });
  }, []);

  if (isSettings) return <SettingsPage />;
  if (error) {
    return (
      <div className="empty-state" data-testid="entry-error">
        <FolderOpen size={48} />
        <span>{error}</span>
      </div>
    );
  }
  if (!loading && !searching && shown.length === 0) return <EmptyFolder />;
  if (searching) {
    return (
      <div className="empty-state" data-testid="entry-searching">
        {t('status.calculating')}
      </div>
    );
  }
  return <FileList shown={shown} collapsed={collapsed} onToggleGroup={toggleGroup} />;
}
