import { ArrowUp, RefreshCw } from 'lucide-react';
import { useCallback, useEffect, useMemo, useState } from 'react';
import { useTranslator } from '../../i18n';
import { FileIcon } from '../../icons/FileIcon';
import { formatSize } from '../../lib/formatSize';
import { shownText } from '../../lib/nameText';
import type { FileEntry } from '../../lib/records';
import { useAppStore } from '../../store';
import { selectClickToOpen, selectSecondPanePath } from '../../store/configSlice';
import { selectFileChanges, selectOperationRuns } from '../../store/fileOpsSlice';
import { selectFoldersFirst, selectShowHidden } from '../../store/listingSlice';
import { selectActivePath } from '../../store/tabsSlice';
import { DirectoryReader } from '../../store/directoryReader';

const nameCollator = new Intl.Collator('ru', { sensitivity: 'base' });

/** The pane's order: folders first when asked, then by name; always ascending. */
export function sortPaneEntries(entries: readonly FileEntry[], foldersFirst: boolean): FileEntry[] {
  return [...entries].sort((a, b) => {
    if (foldersFirst && a.is_dir !== b.is_dir) return a.is_dir ? -1 : 1;
    return nameCollator.compare(a.name, b.name);
  });
}

/** A second, simpler list beside the main one, with a folder of its own. */
export function SecondPane() {
  const t = useTranslator();
  const storedPath = useAppStore(selectSecondPanePath);
  const activePath = useAppStore(selectActivePath);
  const showHidden = useAppStore(selectShowHidden);
  const foldersFirst = useAppStore(selectFoldersFirst);
  const clickToOpen = useAppStore(selectClickToOpen);
  const operationRuns = useAppStore(selectOperationRuns);
  // Every operation that has ended (an undo, a rename, a delete as much as a move) may have changed this folder.
  const fileChanges = useAppStore(selectFileChanges);
  // Without a folder of its own the pane starts on the tab's folder as it was when drawn.
  const [initialPath] = useState(activePath);
  const folder = storedPath || initialPath;

  const [listing, setListing] = useState<FileEntry[]>([]);
  const [error, setError] = useState<string | null>(null);
  // Every read, of another folder or of the same one again, makes the answers of earlier ones stale.
  const [reader] = useState(() => new DirectoryReader());

  const read = useCallback(() => {
    if (folder === '') return;
    void reader.read(folder, showHidden).then((answer) => {
      if (!answer) return;
      setListing(answer.files);
      setError(answer.error);
    });
  }, [reader, folder, showHidden]);

  useEffect(read, [read, operationRuns, fileChanges]);

  const rows = useMemo(() => sortPaneEntries(listing, foldersFirst), [listing, foldersFirst]);

  const goUp = () => useAppStore.getState().showParentInSecondPane(folder);
  const activate = (entry: FileEntry) => {
    if (entry.is_dir) useAppStore.getState().setSecondPanePath(entry.path);
    else void useAppStore.getState().openFile(entry);
  };

  return (
    <div className="second-pane" data-drop-path={folder} data-testid="second-pane">
      <div className="second-pane-header">
        <button type="button" className="nav-btn" data-tip={t('nav.up')} onClick={goUp}>
          <ArrowUp size={14} />
        </button>
        <button type="button" className="nav-btn" data-tip={t('nav.refresh')} onClick={read}>
          <RefreshCw size={14} />
        </button>
        <span className="second-pane-path" title={shownText(folder)}>
          {/* Cut at its start when long, yet read left to right: the slashes stay where they are. */}
          <bdi dir="ltr">{shownText(folder)}</bdi>
        </span>
      </div>
      {error && <div className="second-pane-error">{error}</div>}
      <div className="second-pane-list">
        {rows.map((entry) => (
          <div
            key={entry.path}
            className="file-row"
            style={clickToOpen === 'single' ? { cursor: 'pointer' } : undefined}
            data-file-path={entry.path}
            data-is-dir={entry.is_dir ? '1' : undefined}
            onClick={() => clickToOpen === 'single' && activate(entry)}
            onDoubleClick={() => activate(entry)}
          >
            <span className="file-cell">
              <FileIcon file={entry} size={16} />
              <span className="file-name">{shownText(entry.name)}</span>
            </span>
            <span className="file-cell secondary">{entry.is_dir ? '' : formatSize(entry.size)}</span>
          </div>
        ))}
      </div>
    </div>
  );
}
