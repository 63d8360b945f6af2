// Renaming one item of the list in place: begun by F2 or a 'start-rename' event, ended by its field.
import { useCallback, useEffect, useState } from 'react';
import type { FileEntry } from '../../lib/records';
import { onWindowEvent } from '../../lib/windowEvents';
import { useAppStore } from '../../store';

export function useInPlaceRename() {
  const [renaming, setRenaming] = useState<FileEntry | null>(null);
  const start = useCallback((entry: FileEntry) => setRenaming(entry), []);

  useEffect(
    () =>
      onWindowEvent('start-rename', (entry) => {
        if (entry) setRenaming(entry);
      }),
    [],
  );

  const finish = useCallback((newName: string | null) => {
    setRenaming((entry) => {
      if (entry && newName !== null) void useAppStore.getState().renameFile(entry, newName);
      return null;
    });
  }, []);

  return {
    renaming,
    start,
    /** What the item's field calls when it is done; set only for the item being renamed. */
    doneFor: (entry: FileEntry) => (renaming?.path === entry.path ? finish : undefined),
  };
}
