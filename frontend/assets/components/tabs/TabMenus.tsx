import { Pin, PinOff, Plus, X } from 'lucide-react';
import type { ReactNode } from 'react';
import { useTranslator } from '../../i18n';
import type { TabEntry, TabGroup } from '../../store/types';
import { TAB_COLORS, withCount } from './tabStrip';

export interface MenuPlace {
  x: number;
  y: number;
}

function MenuItem({ icon, label, danger, onClick }: { icon?: ReactNode; label: ReactNode; danger?: boolean; onClick(): void }) {
  return (
    <div className={danger ? 'context-menu-item danger' : 'context-menu-item'} onClick={onClick}>
      {icon}
      {label}
    </div>
  );
}

function ColorRow({ current, withReset, onPick }: { current: string | null; withReset: boolean; onPick(color: string | null): void }) {
  return (
    <div className="color-picker-row">
      {TAB_COLORS.map((color) => (
        <div
          key={color}
          className={color === current ? 'color-dot active' : 'color-dot'}
          style={{ background: color }}
          data-color={color}
          onClick={() => onPick(color)}
        />
      ))}
      {withReset && (
        <div className={current === null ? 'color-dot reset active' : 'color-dot reset'} data-color="" onClick={() => onPick(null)}>
          ✕
        </div>
      )}
    </div>
  );
}

export interface TabMenuActions {
  pin(): void;
  rename(): void;
  color(color: string | null): void;
  newGroup(): void;
  toGroup(groupId: string): void;
  removeFromGroup(): void;
  close(): void;
}

/** The menu of one tab, or of the multi-selection it belongs to. */
export function TabMenu({ place, tab, count, groups, actions }: {
  place: MenuPlace;
  tab: TabEntry;
  count: number;
  groups: TabGroup[];
  actions: TabMenuActions;
}) {
  const t = useTranslator();
  return (
    <div className="context-menu" style={{ left: Math.min(place.x, window.innerWidth - 240), top: place.y }} onClick={(e) => e.stopPropagation()}>
      <MenuItem
        icon={tab.pinned ? <PinOff size={14} /> : <Pin size={14} />}
        label={withCount(t(tab.pinned ? 'tab.unpin' : 'tab.pin'), count)}
        onClick={actions.pin}
      />
      {count === 1 && <MenuItem label={t('tab.rename')} onClick={actions.rename} />}
      <div className="context-menu-divider" />
      <ColorRow current={tab.color} withReset onPick={actions.color} />
      <div className="context-menu-divider" />
      <MenuItem icon={<Plus size={14} />} label={withCount(t('tab.newGroup'), count)} onClick={actions.newGroup} />
      {groups.map((group) => (
        <MenuItem
          key={group.id}
          icon={<span className="color-dot small" style={{ background: group.color }} />}
          label={group.name}
          onClick={() => actions.toGroup(group.id)}
        />
      ))}
      {tab.groupId && <MenuItem label={t('tab.removeFromGroup')} onClick={actions.removeFromGroup} />}
      <div className="context-menu-divider" />
      <MenuItem icon={<X size={14} />} label={withCount(t('tab.close'), count)} danger onClick={actions.close} />
    </div>
  );
}

/** The menu of a group label. */
export function GroupMenu({ place, group, onRename, onColor, onDelete }: {
  place: MenuPlace;
  group: TabGroup;
  onRename(): void;
  onColor(color: string): void;
  onDelete(): void;
}) {
  const t = useTranslator();
  return (
    <div className="context-menu" style={{ left: place.x, top: place.y }} onClick={(e) => e.stopPropagation()}>
      <MenuItem label={t('tab.renameGroup')} onClick={onRename} />
      <div className="context-menu-divider" />
      <ColorRow current={group.color} withReset={false} onPick={(color) => color && onColor(color)} />
      <div className="context-menu-divider" />
      <MenuItem label={t('tab.deleteGroup')} danger onClick={onDelete} />
    </div>
  );
}
