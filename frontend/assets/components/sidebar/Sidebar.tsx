import { useEffect, useRef, useState, type CSSProperties, type MouseEvent, type ReactNode } from 'react';
import {
  ChevronDown, ChevronRight, Clock, Cloud, Copy, Download, ExternalLink, FileText, FolderOpen, GripVertical, HardDrive, Home,
  Image, Monitor, Music, Plus, Settings, Star, Trash, Video,
} from 'lucide-react';
import { useShallow } from 'zustand/react/shallow';
import { useTranslator } from '../../i18n';
import { shownText } from '../../lib/nameText';
import { copyTextToClipboard } from '../../store/shellApi';
import { useAppStore } from '../../store';
import { CLOUD_ROOT } from '../../store/defaults';
import { activeTab } from '../../store/helpers';
import type { AppStore } from '../../store/types';
import { firstUnder, setDragCursor, trackDrag } from '../shared/pointerDrag';
import { DRAG_THRESHOLD_PX } from '../tabs/tabStrip';
import { RECENT_SHOWN, itemMenuPosition, recentLabel, visibleSections, type SectionId } from './sidebarLogic';
import { useEscapeFirst } from '../shared/useEscapeFirst';

type ItemKind = 'folder' | 'gdrive' | 'bookmark' | 'recent';

interface ItemMenu {
  x: number;
  y: number;
  path: string;
  name: string;
  kind: ItemKind;
}

const QUICK_ICONS: Record<string, ReactNode> = {
  home: <Home size={16} />, desktop: <Monitor size={16} />, download: <Download size={16} />, documents: <FileText size={16} />,
  images: <Image size={16} />, video: <Video size={16} />, music: <Music size={16} />, bookmark: <Star size={16} />, cloud: <Cloud size={16} />,
};

function pickSidebarState(state: AppStore) {
  return {
    quickAccess: state.quickAccess,
    drives: state.drives,
    bookmarks: state.bookmarks,
    recentPaths: state.recentPaths,
    sidebarConfig: state.sidebarConfig,
    collapsed: state.sidebarCollapsed_sections,
    cloudConnected: state.googleDrive.connected,
    activePath: activeTab(state)?.path ?? null,
  };
}

interface QuickDrag {
  from: number;
  to: number | null;
  name: string;
  x: number;
  y: number;
}

/** The column of places at the left: quick access, the cloud drive, bookmarks, drives and recent folders. */
export function Sidebar({ style }: { style?: CSSProperties }) {
  const t = useTranslator();
  const s = useAppStore(useShallow(pickSidebarState));
  const store = useAppStore.getState;
  const [menu, setMenu] = useState<ItemMenu | null>(null);
  const [quickDrag, setQuickDrag] = useState<QuickDrag | null>(null);
  // A drag released over an item must not also open it.
  const justDragged = useRef(false);

  useEscapeFirst(() => setMenu(null), menu !== null);
  useEffect(() => {
    if (!menu) return;
    const close = () => setMenu(null);
    window.addEventListener('click', close);
    return () => window.removeEventListener('click', close);
  }, [menu]);

  const startQuickDrag = (event: MouseEvent, index: number, name: string) => {
    if (event.button !== 0) return;
    event.stopPropagation();
    let target: number | null = null;
    let started = false;
    trackDrag(event, {
      passed: (start, now) => Math.abs(now.y - start.y) > DRAG_THRESHOLD_PX,
      onStart() {
        started = true;
        setDragCursor('grabbing');
      },
      onMove(now) {
        const item = firstUnder(now.x, now.y, '.sidebar-item[data-quick-index]');
        target = item ? Number(item.getAttribute('data-quick-index')) : null;
        setQuickDrag({ from: index, to: target, name, x: now.x + 12, y: now.y - 10 });
      },
      onEnd() {
        if (started) {
          justDragged.current = true;
          setTimeout(() => {
            justDragged.current = false;
          }, 0);
        }
        if (started && target !== null) store().reorderQuickAccess(index, target);
        setQuickDrag(null);
        setDragCursor('');
      },
    });
  };

  const item = (props: {
    path: string;
    name: string;
    kind: ItemKind;
    icon: ReactNode;
    quickIndex?: number;
    grip?: ReactNode;
    title?: string;
  }) => {
    const classes = [
      'sidebar-item',
      props.path === s.activePath && 'active',
      quickDrag && quickDrag.from === props.quickIndex && 'dragging',
      quickDrag && quickDrag.to === props.quickIndex && props.quickIndex !== undefined && 'drop-target',
    ].filter(Boolean);
    return (
      <div
        key={`${props.kind}:${props.path}`}
        className={classes.join(' ')}
        title={props.title && shownText(props.title)}
        data-drop-path={props.kind === 'gdrive' ? undefined : props.path}
        data-quick-index={props.quickIndex}
        onClick={() => {
          if (!justDragged.current) void store().navigateTo(props.path);
        }}
        onMouseDown={(event) => {
          if (event.button !== 1) return;
          event.preventDefault();
          store().openInNewTab(props.path);
        }}
        onContextMenu={(event) => {
          event.preventDefault();
          setMenu({ x: event.clientX, y: event.clientY, path: props.path, name: props.name, kind: props.kind });
        }}
      >
        {props.grip}
        {props.icon}
        <span>{shownText(props.name)}</span>
      </div>
    );
  };

  const section = (id: SectionId, title: ReactNode, items: () => ReactNode, extra?: ReactNode) => {
    const collapsed = s.collapsed[id] === true;
    return (
      <div key={id} className="sidebar-section" data-section={id}>
        <div className="sidebar-section-title sidebar-section-toggle" onClick={() => store().toggleSidebarSection(id)}>
          <span className="sidebar-section-label">
            {collapsed ? <ChevronRight size={12} /> : <ChevronDown size={12} />}
            {title}
          </span>
          {extra}
        </div>
        {!collapsed && items()}
      </div>
    );
  };

  const sections: Record<SectionId, () => ReactNode> = {
    quickAccess: () =>
      section('quickAccess', t('sidebar.quickAccess'), () =>
        s.quickAccess.map((entry, index) =>
          item({
            path: entry.path,
            name: entry.name,
            kind: 'folder',
            icon: QUICK_ICONS[entry.icon] ?? <FolderOpen size={16} />,
            quickIndex: index,
            grip: (
              <span className="sidebar-grip" onMouseDown={(event) => startQuickDrag(event, index, entry.name)}>
                <GripVertical size={12} />
              </span>
            ),
          }),
        ),
      ),
    googleDrive: () =>
      section(
        'googleDrive',
        <>
          <Cloud size={12} /> {t('cloud.googleDrive')}
        </>,
        () =>
          s.cloudConnected ? (
            item({ path: CLOUD_ROOT, name: t('cloud.googleDrive'), kind: 'gdrive', icon: <Cloud size={16} />, title: t('cloud.googleDrive') })
          ) : (
            <div className="sidebar-item" style={{ opacity: 0.5 }} onClick={() => store().openSettings('cloud')}>
              <Cloud size={16} />
              <span>{t('cloud.notConnected')}</span>
            </div>
          ),
        <span
          className="sidebar-section-action"
          title={t('settings.cloudDrives')}
          aria-label={t('settings.cloudDrives')}
          data-testid="cloud-settings"
          onClick={(event) => {
            event.stopPropagation();
            store().openSettings('cloud');
          }}
        >
          <Settings size={12} />
        </span>,
      ),
    bookmarks: () =>
      section('bookmarks', t('sidebar.bookmarks'), () =>
        s.bookmarks.map((bookmark) => item({ path: bookmark.path, name: bookmark.name, kind: 'bookmark', icon: <Star size={16} /> })),
      ),
    drives: () =>
      section('drives', t('sidebar.drives'), () =>
        s.drives.map((drive) => item({ path: drive.path, name: drive.name, kind: 'folder', icon: <HardDrive size={16} /> })),
      ),
    recent: () =>
      section('recent', t('sidebar.recent'), () =>
        s.recentPaths
          .slice(0, RECENT_SHOWN)
          .map((path) => item({ path, name: recentLabel(path), kind: 'recent', icon: <Clock size={16} /> })),
      ),
  };

  const menuEntry = (icon: ReactNode, label: string, action: () => void, danger = false) => (
    <div
      className={danger ? 'context-menu-item danger' : 'context-menu-item'}
      onClick={() => {
        action();
        setMenu(null);
      }}
    >
      {icon}
      {label}
    </div>
  );

  return (
    <div className="sidebar" style={style}>
      {visibleSections(s.sidebarConfig, s.bookmarks.length, s.recentPaths.length).map((id) => sections[id]())}
      {quickDrag && (
        <div className="drag-ghost" style={{ left: quickDrag.x, top: quickDrag.y }}>
          <FolderOpen size={14} />
          {quickDrag.name}
        </div>
      )}
      {menu && (
        <div className="context-menu" style={itemMenuPosition(menu.x, menu.y, window.innerWidth, window.innerHeight)} onClick={(e) => e.stopPropagation()}>
          {menuEntry(<FolderOpen size={14} />, t('sidebar.open'), () => void store().navigateTo(menu.path))}
          {menuEntry(<Plus size={14} />, t('sidebar.openNewTab'), () => store().openInNewTab(menu.path))}
          {menuEntry(<ExternalLink size={14} />, t('sidebar.openNewWindow'), () => void store().openInNewWindow(menu.path))}
          {menu.kind !== 'gdrive' && (
            <>
              <div className="context-menu-divider" />
              {menuEntry(<Copy size={14} />, t('sidebar.copyPath'), () => void copyTextToClipboard(menu.path).catch(() => undefined))}
            </>
          )}
          {(menu.kind === 'bookmark' || menu.kind === 'recent') && <div className="context-menu-divider" />}
          {menu.kind === 'bookmark' && menuEntry(<Trash size={14} />, t('sidebar.removeBookmark'), () => store().removeBookmark(menu.path), true)}
          {menu.kind === 'recent' && menuEntry(<Trash size={14} />, t('sidebar.removeRecent'), () => store().removeRecentPath(menu.path), true)}
        </div>
      )}
    </div>
  );
}
