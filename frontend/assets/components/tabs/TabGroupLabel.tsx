import type { MouseEvent } from 'react';
import type { TabGroup } from '../../store/types';
import { RenameField } from './RenameField';
import type { TabRename } from './TabItem';

interface TabGroupLabelProps {
  group: TabGroup;
  dragging: boolean;
  rename: TabRename | null;
  onMouseDown(event: MouseEvent, group: TabGroup): void;
  onClick(group: TabGroup): void;
  onContextMenu(event: MouseEvent, group: TabGroup): void;
}

/** The label at the head of a group's block: its name in the group colour, or its edit field. */
export function TabGroupLabel({ group, dragging, rename, ...handlers }: TabGroupLabelProps) {
  if (rename) {
    return (
      <RenameField
        className="tab-group-rename"
        style={{ borderColor: group.color }}
        value={rename.text}
        onChange={rename.onChange}
        onCommit={rename.onCommit}
        onCancel={rename.onCancel}
      />
    );
  }
  return (
    <div
      className={dragging ? 'tab-group-label dragging' : 'tab-group-label'}
      data-drop-group={group.id}
      style={{ color: group.color, background: `${group.color}30` }}
      onMouseDown={(event) => handlers.onMouseDown(event, group)}
      onClick={() => handlers.onClick(group)}
      onContextMenu={(event) => handlers.onContextMenu(event, group)}
    >
      {group.name}
      <div className="tab-group-line" style={{ background: group.color }} />
    </div>
  );
}
