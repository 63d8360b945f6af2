import { memo } from 'react';
import { FileIcon } from '../../icons/FileIcon';
import type { FileEntry } from '../../lib/records';
import { displayName } from './displayName';
import { useItemState } from './useItemState';
import { RenameInput } from './RenameInput';

export interface FileTileProps {
  entry: FileEntry;
  iconSize: number;
  showExtensions: boolean;
  onRenameDone?: (newName: string | null) => void;
}

/** One tile of the grid views: the icon with the name below it. */
export const FileTile = memo(function FileTile({ entry, iconSize, showExtensions, onRenameDone }: FileTileProps) {
  const state = useItemState(entry.path);
  return (
    <div
      className={`file-tile${state}`}
      data-file-path={entry.path}
      data-is-dir={entry.is_dir ? '1' : undefined}
      data-not-answering={entry.not_answering ? '1' : undefined}
      data-testid="entry"
      data-path={entry.path}
    >
      <FileIcon file={entry} size={iconSize} />
      {onRenameDone ? (
        <RenameInput entry={entry} onDone={onRenameDone} />
      ) : (
        <span className="tile-name">{displayName(entry, showExtensions)}</span>
      )}
    </div>
  );
});
