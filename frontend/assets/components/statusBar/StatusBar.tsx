import { useEffect, useRef, useState } from 'react';
import { useTranslator, type Translator } from '../../i18n';
import { formatSize } from '../../lib/formatSize';
import type { FileEntry } from '../../lib/records';
import { useAppStore, type FileOpState } from '../../store';
import { selectFileOp } from '../../store/fileOpsSlice';
import { selectFiles } from '../../store/listingSlice';
import { selectSearchLimit, selectSearchResults, selectSelectedFiles } from '../../store/selectionSlice';
import { selectActivePath, selectOnSettingsPage } from '../../store/tabsSlice';
import { folderSize } from '../../store/itemContent';

function filesSize(entries: readonly FileEntry[]): number {
  let total = 0;
  for (const entry of entries) if (!entry.is_dir) total += entry.size;
  return total;
}

// In a right-to-left language the numbers, sizes and names in a status text would otherwise join the
// neighbouring words' run and be reordered with them ("2 1 | items Б"). Each such piece is a <bdi>, and
// each text takes its own direction from its words (dir="auto" looks past the <bdi> pieces).

/** What a running operation shows: its kind, the current item and, for transfers, the count. */
export function operationParts(op: FileOpState, t: Translator): { kind: string; item: string; count: string | null } {
  const kind = op.isArchive ? 'fileop.archiving' : op.isDownload ? 'fileop.downloading' : op.isMove ? 'fileop.moving' : 'fileop.copying';
  const counted = !op.isArchive && !op.isDownload && op.files_total > 0;
  return { kind: t(kind), item: op.current || '…', count: counted ? `(${op.files_done}/${op.files_total})` : null };
}

/** Width of the progress fill in percent, 0 to 100. */
export function progressPercent(op: FileOpState): number {
  if (op.bytes_total <= 0) return 0;
  return Math.min(100, Math.round((op.bytes_done / op.bytes_total) * 100));
}

function OperationProgress({ op }: { op: FileOpState }) {
  const t = useTranslator();
  const { kind, item, count } = operationParts(op, t);
  return (
    <div className="status-progress">
      <span className="status-progress-label" dir="auto">
        {kind}: <bdi>{item}</bdi>
        {count !== null && (
          <>
            {' '}
            <bdi>{count}</bdi>
          </>
        )}
      </span>
      <div className="status-progress-track">
        <div className="status-progress-fill" style={{ width: `${progressPercent(op)}%` }} />
      </div>
      <button
        type="button"
        className="status-progress-cancel"
        data-tip={t('common.cancel')}
        onClick={() => useAppStore.getState().cancelTransfer()}
      >
        ✕
      </button>
    </div>
  );
}

/** The folder's size on request; forgotten whenever the active tab's folder changes. */
function FolderSize() {
  const t = useTranslator();
  const path = useAppStore(selectActivePath);
  const [size, setSize] = useState<number | null>(null);
  const [computing, setComputing] = useState(false);
  const running = useRef(false);
  const currentPath = useRef(path);
  currentPath.current = path;

  useEffect(() => setSize(null), [path]);

  const compute = () => {
    if (path === '' || running.current) return;
    running.current = true;
    setComputing(true);
    const asked = path;
    folderSize(asked)
      .then(
        (bytes) => {
          if (currentPath.current === asked) setSize(bytes);
        },
        (error) => console.error('Folder size error:', error),
      )
      .finally(() => {
        running.current = false;
        setComputing(false);
      });
  };

  if (size !== null) {
    return (
      <span dir="auto">
        {t('status.folderSize')}: <bdi>{formatSize(size)}</bdi>
      </span>
    );
  }
  return (
    <span className="status-bar-calc" dir="auto" onClick={compute}>
      {computing ? t('status.calculating') : `${t('status.folderSize')}: ${t('status.calculate')}`}
    </span>
  );
}

/** "list cut, showing the first: 200". */
function SearchLimit({ limit }: { limit: number }) {
  const t = useTranslator();
  return (
    <span className="status-search-limit" data-testid="status-search-limit">
      {' — '}
      {t('status.searchLimit')}: <bdi>{limit}</bdi>
    </span>
  );
}

/** How many items the list shows, their size, and whether a search was cut at its limit. */
function ListedItems({ listed, searching, limit }: { listed: readonly FileEntry[]; searching: boolean; limit: number | null }) {
  const t = useTranslator();
  const listedSize = filesSize(listed);
  return (
    <>
      <bdi>{listed.length}</bdi> {t('status.items')}
      {searching && (
        <>
          {' '}
          <bdi>(search)</bdi>
        </>
      )}
      {limit !== null && <SearchLimit limit={limit} />}
      {listedSize > 0 && (
        <>
          {' | '}
          <bdi>{formatSize(listedSize)}</bdi>
        </>
      )}
    </>
  );
}

/** The line at the bottom of the window. */
export function StatusBar() {
  const t = useTranslator();
  const files = useAppStore(selectFiles);
  const searchResults = useAppStore(selectSearchResults);
  const searchLimit = useAppStore(selectSearchLimit);
  const selected = useAppStore(selectSelectedFiles);
  const fileOp = useAppStore(selectFileOp);
  // The settings page lists nothing; the files kept from the last folder are not shown there.
  const onSettings = useAppStore(selectOnSettingsPage);

  return (
    <div className="status-bar" data-testid="status-bar">
      <span data-testid="status-items" dir="auto">
        {!onSettings && <ListedItems listed={searchResults ?? files} searching={searchResults !== null} limit={searchLimit} />}
      </span>
      <span className="status-bar-center">{fileOp ? <OperationProgress op={fileOp} /> : !onSettings && <FolderSize />}</span>
      <span data-testid="status-selected" dir="auto">
        {selected.length > 0 && (
          <>
            {t('status.selected')}: <bdi>{selected.length}</bdi>
            {' | '}
            <bdi>{formatSize(filesSize(selected))}</bdi>
          </>
        )}
      </span>
    </div>
  );
}
