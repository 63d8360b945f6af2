import { memo } from 'react';

export interface GroupHeaderProps {
  label: string;
  count: number;
  collapsed: boolean;
  grid: boolean;
  onToggle: (label: string) => void;
}

/** The header of one group: chevron, label and item count; a click folds the group. */
export const GroupHeader = memo(function GroupHeader({ label, count, collapsed, grid, onToggle }: GroupHeaderProps) {
  return (
    <div
      className={`file-group-header${grid ? ' tiles' : ''}${collapsed ? ' collapsed' : ''}`}
      data-group-header={label}
      onClick={(event) => {
        event.stopPropagation();
        onToggle(label);
      }}
    >
      <span className={`file-group-chevron${collapsed ? ' collapsed' : ''}`}>›</span>
      <span>{label}</span> <span className="file-group-count">{count}</span>
    </div>
  );
});
