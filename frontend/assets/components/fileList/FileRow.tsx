import { memo } from 'react';
import { useTranslator } from '../../i18n';
import { FileIcon } from '../../icons/FileIcon';
import { describeFileType } from '../../lib/fileTypes';
import { formatSize } from '../../lib/formatSize';
import type { FileEntry } from '../../lib/records';
import { displayName } from './displayName';
import { useItemState } from './useItemState';
import { RenameInput } from './RenameInput';

export interface FileRowProps {
  entry: FileEntry;
  columnKeys: readonly string[];
  template: string;
  showExtensions: boolean;
  /** Set only on the row being renamed. */
  onRenameDone?: (newName: string | null) => void;
}

function cellText(entry: FileEntry, key: string, folderText: string): string {
  switch (key) {
    case 'modified':
      return entry.modified;
    case 'created':
      return entry.created;
    case 'type':
      return entry.is_dir ? folderText : describeFileType(entry.extension);
    case 'ext':
      return entry.is_dir || !entry.extension ? '' : `.${entry.extension}`;
    case 'size':
      return entry.is_dir ? '' : formatSize(entry.size);
    default:
      return '';
  }
}

/** One row of the details view. */
export const FileRow = memo(function FileRow({ entry, columnKeys, template, showExtensions, onRenameDone }: FileRowProps) {
  const t = useTranslator();
  const state = useItemState(entry.path);
  return (
    <div
      className={`file-row${state}`}
      style={{ gridTemplateColumns: template }}
      data-file-path={entry.path}
      data-is-dir={entry.is_dir ? '1' : undefined}
      data-not-answering={entry.not_answering ? '1' : undefined}
      data-testid="entry"
      data-path={entry.path}
    >
      {columnKeys.map((key) =>
        key === 'name' ? (
          <div key={key} className="file-cell">
            <FileIcon file={entry} size={16} />
            {onRenameDone ? (
              <RenameInput entry={entry} onDone={onRenameDone} />
            ) : (
              <span className="file-name">{displayName(entry, showExtensions)}</span>
            )}
          </div>
        ) : (
          <div key={key} className="file-cell secondary">
            {/* A flex box cuts its own bare text without an ellipsis: the text gets a box of its own. */}
            <span className="file-cell-text">{cellText(entry, key, t('file.folder'))}</span>
          </div>
        ),
      )}
    </div>
  );
});
