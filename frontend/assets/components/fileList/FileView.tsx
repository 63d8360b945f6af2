import { FolderOpen } from 'lucide-react';
import { useCallback, useMemo, useState, type MouseEvent as ReactMouseEvent } from 'react';
import { useTranslator } from '../../i18n';
import { useAppStore } from '../../store';
import {
  selectFiles,
  selectFilter,
  selectFoldersFirst,
  selectListingError,
  selectLoading,
  selectSortAsc,
  selectSortBy,
} from '../../store/listingSlice';
import { selectSearching, selectSearchResults } from '../../store/selectionSlice';
import { selectOnSettingsPage } from '../../store/tabsSlice';
import { FileList } from './FileList';
import { deferredView } from '../shared/deferredView';

const SettingsPage = deferredView(
  () => import('../settings/SettingsPage').then((module) => module.SettingsPage),
  selectOnSettingsPage,
);

function EmptyFolder() {
  const t = useTranslator();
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
  const t = useTranslator();
  const isSettings = useAppStore(selectOnSettingsPage);
  const error = useAppStore(selectListingError);
  const loading = useAppStore(selectLoading);
  const searching = useAppStore(selectSearching);
  const searchResults = useAppStore(selectSearchResults);
  const files = useAppStore(selectFiles);
  const filter = useAppStore(selectFilter);
  const sortBy = useAppStore(selectSortBy);
  const sortAsc = useAppStore(selectSortAsc);
  const foldersFirst = useAppStore(selectFoldersFirst);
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
