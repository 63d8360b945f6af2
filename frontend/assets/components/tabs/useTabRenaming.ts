// Renaming a tab or a group in place: at most one name is edited at a time.
import { useState } from 'react';
import { useAppStore } from '../../store';
import type { TabEntry, TabGroup } from '../../store/types';
import type { TabRename } from './TabItem';

interface Renaming {
  kind: 'tab' | 'group';
  id: string;
  text: string;
}

export function useTabRenaming() {
  const [renaming, setRenaming] = useState<Renaming | null>(null);

  /** The edit of this tab's or group's name, null unless it is the one being renamed. */
  const renameFor = (kind: Renaming['kind'], id: string): TabRename | null => {
    if (!renaming || renaming.kind !== kind || renaming.id !== id) return null;
    return {
      text: renaming.text,
      onChange: (text) => setRenaming({ ...renaming, text }),
      onCommit: () => {
        const name = renaming.text.trim();
        if (name) {
          if (kind === 'tab') useAppStore.getState().renameTab(id, name);
          else useAppStore.getState().renameTabGroup(id, name);
        }
        setRenaming(null);
      },
      onCancel: () => setRenaming(null),
    };
  };

  return {
    active: renaming !== null,
    renameFor,
    startTab: (tab: TabEntry) => setRenaming({ kind: 'tab', id: tab.id, text: tab.customTitle || tab.title }),
    startGroup: (group: TabGroup) => setRenaming({ kind: 'group', id: group.id, text: group.name }),
  };
}

export type TabRenaming = ReturnType<typeof useTabRenaming>;
