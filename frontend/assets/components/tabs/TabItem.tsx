import type { MouseEvent } from 'react';
import { Folder, Pin, Settings, X } from 'lucide-react';
import { SETTINGS_PATH } from '../../store/defaults';
import type { TabEntry, TabGroup } from '../../store/types';
import { RenameField } from './RenameField';

export interface TabRename {
  text: string;
  onChange(text: string): void;
  onCommit(): void;
  onCancel(): void;
}

interface TabItemProps {
  tab: TabEntry;
  label: string;
  group: TabGroup | undefined;
  classes: string[];
  showClose: boolean;
  /** Set while this tab is being renamed. */
  rename: TabRename | null;
  onMouseDown(event: MouseEvent, tab: TabEntry): void;
  onClick(event: MouseEvent, tab: TabEntry): void;
  onDoubleClick(tab: TabEntry): void;
  onContextMenu(event: MouseEvent, tab: TabEntry): void;
  onClose(tab: TabEntry): void;
}

function TabIcon({ tab }: { tab: TabEntry }) {
  if (tab.pinned) return <Pin size={14} style={{ transform: 'rotate(45deg)' }} />;
  if (tab.path === SETTINGS_PATH) return <Settings size={14} />;
  return <Folder size={14} />;
}

/** One tab of the strip. A pinned tab shows only its icon, and its edit field while it is renamed. */
export function TabItem(props: TabItemProps) {
  const { tab, label, group, rename } = props;
  return (
    <div
      className={['tab', ...props.classes].join(' ')}
      data-tab-id={tab.id}
      title={tab.pinned ? label : undefined}
      onMouseDown={(event) => props.onMouseDown(event, tab)}
      onClick={(event) => props.onClick(event, tab)}
      onDoubleClick={() => props.onDoubleClick(tab)}
      onContextMenu={(event) => props.onContextMenu(event, tab)}
    >
      {tab.color && <div className="tab-color-bar" style={{ background: tab.color }} />}
      {group && <div className="tab-group-line" style={{ background: group.color }} />}
      <TabIcon tab={tab} />
      {rename ? (
        <RenameField
          className="tab-rename-input"
          value={rename.text}
          onChange={rename.onChange}
          onCommit={rename.onCommit}
          onCancel={rename.onCancel}
        />
      ) : (
        !tab.pinned && <span className="tab-title">{label}</span>
      )}
      {props.showClose && !tab.pinned && !rename && (
        <span
          className="tab-close"
          onMouseDown={(event) => event.stopPropagation()}
          onClick={(event) => {
            event.stopPropagation();
            props.onClose(tab);
          }}
        >
          <X size={14} />
        </span>
      )}
    </div>
  );
}
