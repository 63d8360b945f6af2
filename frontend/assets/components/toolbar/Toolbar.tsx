import { Fragment, useEffect, useRef, useState, type CSSProperties, type MouseEvent, type ReactNode } from 'react';
import { useShallow } from 'zustand/react/shallow';
import {
  ArrowDownWideNarrow, ArrowUpNarrowWide, Bookmark, ChevronDown, ClipboardPaste, Columns2, Copy, Eye, EyeOff, Filter, FolderPlus,
  LayoutGrid, List, PanelLeft, PanelLeftClose, PanelRight, PenLine, Scissors, Settings, Trash2,
} from 'lucide-react';
import { useTranslator } from '../../i18n';
import { onWindowEvent, sendWindowEvent } from '../../lib/windowEvents';
import { useAppStore } from '../../store';
import { SETTINGS_PATH } from '../../store/defaults';
import { activeTab } from '../../store/helpers';
import type { AppStore } from '../../store/types';
import { ACCENT_TEXT } from '../shared/accent';
import { deferredView } from '../shared/deferredView';
import { firstUnder, setDragCursor, trackDrag } from '../shared/pointerDrag';
import { LEFT_ITEMS, createItem, filterName, toolbarGroups, type DialogKind } from './toolbarLogic';
import { tooltip } from '../shared/tooltip';
import { useEscapeFirst } from '../shared/useEscapeFirst';

type DropdownKey = 'create' | 'sort' | 'view' | 'filter';

interface DialogRequest {
  kind: DialogKind;
  defaultName: string;
}

const REORDER_THRESHOLD_PX = 8;

// The dialog and the menus are drawn only once asked for.
const CreateDialog = deferredView(() => import('../dialogs/CreateDialog').then((module) => module.CreateDialog));
const menus = () => import('./ToolbarMenus');
const CreateMenu = deferredView(() => menus().then((module) => module.CreateMenu));
const FilterMenu = deferredView(() => menus().then((module) => module.FilterMenu));
const SortMenu = deferredView(() => menus().then((module) => module.SortMenu));
const ViewMenu = deferredView(() => menus().then((module) => module.ViewMenu));

function pickToolbarState(state: AppStore) {
  return {
    toolbarOrder: state.toolbarOrder,
    toolbarConfig: state.toolbarConfig,
    selectedFiles: state.selectedFiles,
    clipboard: state.clipboard,
    sortAsc: state.sortAsc,
    iconSize: state.iconSize,
    filter: state.filter,
    showHidden: state.showHidden,
    dualPane: state.dualPane,
    showPreview: state.showPreview,
    sidebarCollapsed: state.sidebarCollapsed,
    tab: activeTab(state),
  };
}

function ToolButton({ icon, label, tip, tipHidden, disabled, style, onClick }: {
  icon: ReactNode;
  label?: ReactNode;
  tip?: string;
  /** Set while the button's drop-down is open: the tip would cover its first entry. */
  tipHidden?: boolean;
  disabled?: boolean;
  style?: CSSProperties;
  onClick(): void;
}) {
  return (
    <button
      type="button"
      className="toolbar-btn"
      {...tooltip(tip)}
      data-tip={tipHidden ? undefined : tip}
      disabled={disabled}
      style={style}
      onClick={onClick}
    >
      {icon}
      {label}
    </button>
  );
}

/** The row of configurable tools under the navigation bar, and the create dialog it opens. */
export function Toolbar() {
  const t = useTranslator();
  const s = useAppStore(useShallow(pickToolbarState));
  const store = useAppStore.getState;
  const [open, setOpen] = useState<DropdownKey | null>(null);
  const [dialog, setDialog] = useState<DialogRequest | null>(null);
  const [dragged, setDragged] = useState<string | null>(null);
  const [target, setTarget] = useState<string | null>(null);
  const openWrapper = useRef<HTMLDivElement>(null);

  // The focus goes back to the drop-down's button, also from the custom filter's field.
  useEscapeFirst(() => {
    openWrapper.current?.querySelector<HTMLElement>(':scope > button')?.focus();
    setOpen(null);
  }, open !== null);

  useEffect(() => {
    if (!open) return;
    const close = (event: globalThis.MouseEvent) => {
      // A click on another drop-down's button switches over there by itself.
      if ((event.target as Element | null)?.closest?.('[data-dropdown]')) return;
      setOpen(null);
    };
    window.addEventListener('click', close);
    return () => window.removeEventListener('click', close);
  }, [open]);

  useEffect(
    () =>
      onWindowEvent('show-create-dialog', (kind) => {
        const item = createItem(kind === 'folder' ? 'folder' : 'txt')!;
        setOpen(null);
        setDialog({ kind: item.dialog, defaultName: item.defaultName });
      }),
    [],
  );

  const startReorder = (event: MouseEvent, key: string) => {
    if (event.button !== 0) return;
    const pressed = event.target as Element;
    if (LEFT_ITEMS.includes(key) && (pressed.closest('.toolbar-dropdown') || pressed.closest('input'))) return;
    let over: string | null = null;
    trackDrag(event, {
      passed: (start, now) => Math.abs(now.x - start.x) > REORDER_THRESHOLD_PX,
      onStart() {
        setDragged(key);
        setDragCursor('grabbing');
      },
      onMove(now) {
        const element = firstUnder(now.x, now.y, '[data-toolbar-key]', (el) => el.getAttribute('data-toolbar-key') !== key);
        over = element?.getAttribute('data-toolbar-key') ?? null;
        setTarget(over);
      },
      onEnd(started) {
        if (started && over) store().reorderToolbar(key, over);
        setDragged(null);
        setTarget(null);
        setDragCursor('');
      },
    });
  };

  const selection = s.selectedFiles;
  const tab = s.tab;
  // The settings page lists no files: nothing to create there, nor to sort, view or filter.
  const onSettings = tab?.path === SETTINGS_PATH;

  // The tip names the drop-down where a narrow window shows its icon alone.
  const dropdown = (key: DropdownKey, icon: ReactNode, label: ReactNode, menu: ReactNode, tip = t(`toolbar.${key}`)) => (
    <div className="toolbar-dropdown-wrapper" data-dropdown={key} ref={open === key ? openWrapper : undefined}>
      <ToolButton
        icon={icon}
        label={
          <>
            <span className="toolbar-btn-label">{label}</span>
            <ChevronDown size={12} />
          </>
        }
        tip={tip}
        tipHidden={open === key}
        disabled={onSettings}
        onClick={() => setOpen(open === key ? null : key)}
      />
      {open === key && !onSettings && menu}
    </div>
  );

  const items: Record<string, ReactNode> = {
    create: dropdown(
      'create',
      <FolderPlus size={15} />,
      t('toolbar.create'),
      <CreateMenu
        onChoose={(item) => {
          setOpen(null);
          setDialog({ kind: item.dialog, defaultName: item.defaultName });
        }}
      />,
    ),
    clipboard: (
      <>
        <ToolButton icon={<Scissors size={15} />} tip={`${t('toolbar.cut')} (Ctrl+X)`} disabled={selection.length === 0} onClick={() => store().cutToClipboard()} />
        <ToolButton icon={<Copy size={15} />} tip={`${t('toolbar.copy')} (Ctrl+C)`} disabled={selection.length === 0} onClick={() => store().copyToClipboard()} />
        <ToolButton
          icon={<ClipboardPaste size={15} />}
          tip={`${t('toolbar.paste')} (Ctrl+V)`}
          disabled={s.clipboard.items.length === 0 || onSettings}
          onClick={() => void store().paste()}
        />
        <ToolButton
          icon={<PenLine size={15} />}
          tip={`${t('toolbar.rename')} (F2)`}
          disabled={selection.length !== 1}
          onClick={() => sendWindowEvent('start-rename', selection[0])}
        />
        <ToolButton icon={<Trash2 size={15} />} tip={`${t('toolbar.delete')} (Del)`} disabled={selection.length === 0} onClick={() => void store().deleteSelected(true)} />
      </>
    ),
    sort: dropdown(
      'sort',
      s.sortAsc ? <ArrowUpNarrowWide size={15} /> : <ArrowDownWideNarrow size={15} />,
      t('toolbar.sort'),
      <SortMenu />,
    ),
    view: dropdown(
      'view',
      s.iconSize > 31 ? <LayoutGrid size={15} /> : <List size={15} />,
      t('toolbar.view'),
      <ViewMenu />,
    ),
    filter: dropdown(
      'filter',
      <Filter size={15} />,
      s.filter === 'all' ? t('toolbar.filter') : <span style={ACCENT_TEXT}>{filterName(s.filter, t)}</span>,
      <FilterMenu onDone={() => setOpen(null)} />,
      s.filter === 'all' ? t('toolbar.filter') : `${t('toolbar.filter')}: ${filterName(s.filter, t)}`,
    ),
    bookmark: (
      <ToolButton
        icon={<Bookmark size={15} />}
        tip={t('toolbarCfg.bookmark')}
        onClick={() => {
          if (tab && tab.path && tab.path !== SETTINGS_PATH) store().addBookmark(tab.path, tab.title);
        }}
      />
    ),
    dualPane: (
      <ToolButton icon={<Columns2 size={15} />} tip={t('toolbarCfg.dualPane')} style={s.dualPane ? ACCENT_TEXT : undefined} onClick={() => store().toggleDualPane()} />
    ),
    preview: (
      <ToolButton icon={<PanelRight size={15} />} tip={t('toolbarCfg.preview')} style={s.showPreview ? ACCENT_TEXT : undefined} onClick={() => store().togglePreviewPanel()} />
    ),
    hidden: <ToolButton icon={s.showHidden ? <EyeOff size={15} /> : <Eye size={15} />} tip={t('toolbarCfg.hidden')} onClick={() => store().toggleHidden()} />,
    sidebar: (
      <ToolButton
        icon={s.sidebarCollapsed ? <PanelLeft size={15} /> : <PanelLeftClose size={15} />}
        tip={t('toolbarCfg.sidebar')}
        onClick={() => store().toggleSidebar()}
      />
    ),
  };

  const section = (key: string) => (
    <div
      key={key}
      className={['toolbar-section', dragged === key && 'dragging', target === key && 'drop-target'].filter(Boolean).join(' ')}
      data-toolbar-key={key}
      onMouseDown={(event) => startReorder(event, key)}
    >
      {items[key]}
    </div>
  );

  const { left, right } = toolbarGroups(s.toolbarOrder, s.toolbarConfig);
  return (
    <div className="toolbar">
      {left.map((key, i) => (
        <Fragment key={key}>
          {i > 0 && <div className="toolbar-divider" />}
          {section(key)}
        </Fragment>
      ))}
      <div className="toolbar-spacer" />
      {right.map(section)}
      <div className="toolbar-divider" />
      <ToolButton icon={<Settings size={15} />} tip={t('settings.title')} onClick={() => store().openSettings()} />
      {dialog && <CreateDialog kind={dialog.kind} defaultName={dialog.defaultName} onClose={() => setDialog(null)} />}
    </div>
  );
}
