import { Fragment, useCallback, useEffect, useLayoutEffect, useRef, useState, type MouseEvent } from 'react';
import { ChevronLeft, ChevronRight, Folder, Plus } from 'lucide-react';
import { translateKey } from '../../i18n';
import { onWindowEvent } from '../../lib/windowEvents';
import { useAppStore } from '../../store';
import { SETTINGS_PATH } from '../../store/defaults';
import type { TabEntry, TabGroup } from '../../store/types';
import { ConfirmPopup, type ConfirmRequest } from './ConfirmPopup';
import { TabGroupLabel } from './TabGroupLabel';
import { TabItem, type TabRename } from './TabItem';
import { GroupMenu, TabMenu, type MenuPlace } from './TabMenus';
import { tabMenuActions } from './tabMenuActions';
import { dropQuestion, groupEdges, scrollLeftShowing, scrollingItems, shiftSelect, tabLabel, toggleSelect } from './tabStrip';
import { WindowCaption } from './WindowCaption';
import { useEscapeFirst } from '../shared/useEscapeFirst';
import { useTabDrag } from './useTabDrag';

interface Renaming {
  kind: 'tab' | 'group';
  id: string;
  text: string;
}

interface ScrollState {
  canLeft: boolean;
  canRight: boolean;
  hiddenLeft: number;
  hiddenRight: number;
}

const NO_SCROLL: ScrollState = { canLeft: false, canRight: false, hiddenLeft: 0, hiddenRight: 0 };
const SCROLL_SLACK_PX = 5;

/** Where the strip can scroll, and how many tabs and group labels are cut off (wholly or partly) on each side. */
export function measureScroll(area: HTMLElement): ScrollState {
  const box = area.getBoundingClientRect();
  let hiddenLeft = 0;
  let hiddenRight = 0;
  for (const item of area.querySelectorAll('.tab, .tab-group-label')) {
    const rect = item.getBoundingClientRect();
    // A tab cut in half is as hidden as one out of sight: counting only the latter gave "0"
    // while the strip could still scroll to a tab.
    if (rect.left < box.left - SCROLL_SLACK_PX) hiddenLeft += 1;
    if (rect.right > box.right + SCROLL_SLACK_PX) hiddenRight += 1;
  }
  return {
    canLeft: area.scrollLeft > SCROLL_SLACK_PX,
    canRight: area.scrollWidth - area.clientWidth - area.scrollLeft > SCROLL_SLACK_PX,
    hiddenLeft,
    hiddenRight,
  };
}

/** The top row of the window: tabs, tab groups, the new-tab button and the window's own caption. */
export function TabBar() {
  const t = translateKey();
  const tabs = useAppStore((s) => s.tabs);
  const groups = useAppStore((s) => s.tabGroups);
  const activeTabId = useAppStore((s) => s.activeTabId);
  const tabCloseButton = useAppStore((s) => s.tabCloseButton);
  const tabCloseHover = useAppStore((s) => s.tabCloseHover);
  const store = useAppStore.getState;

  const [tabMenu, setTabMenu] = useState<(MenuPlace & { tabId: string }) | null>(null);
  const [groupMenu, setGroupMenu] = useState<(MenuPlace & { groupId: string }) | null>(null);
  const [renaming, setRenaming] = useState<Renaming | null>(null);
  const [selection, setSelection] = useState<string[]>([]);
  const [confirm, setConfirm] = useState<ConfirmRequest | null>(null);
  const [scroll, setScroll] = useState<ScrollState>(NO_SCROLL);
  const scrollArea = useRef<HTMLDivElement>(null);
  const drag = useTabDrag();
  const closeMenus = useCallback(() => {
    setTabMenu(null);
    setGroupMenu(null);
  }, []);

  useEffect(() => {
    if (!tabMenu && !groupMenu) return;
    window.addEventListener('click', closeMenus);
    return () => window.removeEventListener('click', closeMenus);
  }, [tabMenu, groupMenu, closeMenus]);
  useEscapeFirst(closeMenus, tabMenu !== null || groupMenu !== null);

  useEffect(
    () =>
      onWindowEvent('file-drop-on-tab', (detail) => {
        if (!detail || detail.tabPath === SETTINGS_PATH) return;
        setConfirm({
          x: window.innerWidth / 2 - 150,
          y: window.innerHeight / 2 - 50,
          message: dropQuestion(detail.paths, detail.tabTitle, t('common.move'), t('common.items')),
          onYes: () => void store().moveFilesToPath(detail.paths, detail.tabPath),
        });
      }),
    [t, store],
  );

  const updateScroll = useCallback(() => {
    if (scrollArea.current) setScroll(measureScroll(scrollArea.current));
  }, []);

  useLayoutEffect(updateScroll, [tabs, groups, updateScroll]);

  // A new or chosen tab is never left out of sight (Ctrl+T on a full strip, say), nor when the
  // strip narrows: the scroll buttons and their counts that an overflow brings take room too.
  const showActiveTab = useCallback(() => {
    const area = scrollArea.current;
    const active = area?.querySelector('.tab.active');
    if (!area || !active) return;
    area.scrollLeft = scrollLeftShowing(area.getBoundingClientRect(), active.getBoundingClientRect(), area.scrollLeft);
  }, []);
  useLayoutEffect(showActiveTab, [activeTabId, showActiveTab]);

  useEffect(() => {
    const area = scrollArea.current;
    if (!area) return;
    const onWheel = (event: WheelEvent) => {
      event.preventDefault();
      area.scrollLeft += event.deltaY;
    };
    area.addEventListener('wheel', onWheel, { passive: false });
    const onResize = () => {
      updateScroll();
      showActiveTab();
    };
    const observer = typeof ResizeObserver === 'function' ? new ResizeObserver(onResize) : null;
    observer?.observe(area);
    return () => {
      area.removeEventListener('wheel', onWheel);
      observer?.disconnect();
    };
  }, [updateScroll, showActiveTab]);

  const groupById = new Map(groups.map((group) => [group.id, group]));
  const edges = groupEdges(tabs);
  const activeTab = tabs.find((tab) => tab.id === activeTabId);

  const renameFor = (kind: Renaming['kind'], id: string): TabRename | null => {
    if (!renaming || renaming.kind !== kind || renaming.id !== id) return null;
    return {
      text: renaming.text,
      onChange: (text) => setRenaming({ ...renaming, text }),
      onCommit: () => {
        const name = renaming.text.trim();
        if (name) {
          if (kind === 'tab') store().renameTab(id, name);
          else store().renameTabGroup(id, name);
        }
        setRenaming(null);
      },
      onCancel: () => setRenaming(null),
    };
  };

  const startRenamingTab = (tab: TabEntry) => {
    setTabMenu(null);
    setRenaming({ kind: 'tab', id: tab.id, text: tab.customTitle || tab.title });
  };

  const onTabMouseDown = (event: MouseEvent, tab: TabEntry) => {
    if (event.button === 1) {
      event.preventDefault();
      store().closeTab(tab.id);
      return;
    }
    if (event.button === 0 && !renaming) drag.startTabDrag(event, tab);
  };

  const onTabClick = (event: MouseEvent, tab: TabEntry) => {
    if (drag.swallowClick()) return;
    if (event.shiftKey) setSelection(shiftSelect(tabs, selection, activeTabId, tab.id));
    else if (event.ctrlKey || event.metaKey) setSelection(toggleSelect(selection, activeTabId, tab.id));
    else {
      setSelection([]);
      store().switchTab(tab.id);
    }
  };

  const onTabContextMenu = (event: MouseEvent, tab: TabEntry) => {
    event.preventDefault();
    setGroupMenu(null);
    setTabMenu({ x: event.clientX, y: event.clientY, tabId: tab.id });
  };

  const onGroupMouseDown = (event: MouseEvent, group: TabGroup) => {
    if (event.button === 0 && !renaming) drag.startGroupDrag(event, group);
  };

  const onGroupClick = (group: TabGroup) => {
    if (drag.swallowClick()) return;
    store().toggleTabGroupCollapse(group.id);
  };

  const onGroupContextMenu = (event: MouseEvent, group: TabGroup) => {
    event.preventDefault();
    setTabMenu(null);
    setGroupMenu({ x: event.clientX, y: event.clientY, groupId: group.id });
  };

  const drawTab = (tab: TabEntry) => {
    const edge = edges.get(tab.id);
    const classes = [
      tab.id === activeTabId && 'active',
      tab.pinned && 'pinned',
      selection.includes(tab.id) && 'multi-selected',
      drag.dragged?.id === tab.id && 'dragging',
      drag.dragged?.over === tab.id && 'drag-over',
      edge?.first && 'group-first',
      edge?.last && 'group-last',
    ].filter((c): c is string => typeof c === 'string');
    const showClose = tabCloseButton === 'all' || (tabCloseButton === 'active' && tab.id === activeTabId);
    return (
      <TabItem
        key={tab.id}
        tab={tab}
        label={tabLabel(tab, t('settings.title'), t('tab.new'))}
        group={tab.groupId ? groupById.get(tab.groupId) : undefined}
        classes={classes}
        showClose={showClose}
        rename={renameFor('tab', tab.id)}
        onMouseDown={onTabMouseDown}
        onClick={onTabClick}
        onDoubleClick={startRenamingTab}
        onContextMenu={onTabContextMenu}
        onClose={(closing) => store().closeTab(closing.id)}
      />
    );
  };

  const pinned = tabs.filter((tab) => tab.pinned);
  const menuTab = tabMenu ? tabs.find((tab) => tab.id === tabMenu.tabId) : undefined;
  const menuGroup = groupMenu ? groupById.get(groupMenu.groupId) : undefined;

  const menu =
    menuTab && tabMenu
      ? tabMenuActions({
          tab: menuTab,
          place: tabMenu,
          selection,
          t,
          done: () => {
            setTabMenu(null);
            setSelection([]);
          },
          startRenaming: startRenamingTab,
          ask: setConfirm,
        })
      : null;

  return (
    <div
      className={tabCloseHover && tabCloseButton !== 'none' ? 'tab-bar close-hover' : 'tab-bar'}
      data-testid="title-bar"
    >
      {pinned.map(drawTab)}
      {pinned.length > 0 && <div className="tab-bar-sep" />}
      {(scroll.canLeft || scroll.canRight) && (
        <button
          type="button"
          className={scroll.canLeft ? 'tab-scroll-btn left' : 'tab-scroll-btn left disabled'}
          onClick={() => scrollArea.current?.scrollBy({ left: -200, behavior: 'smooth' })}
        >
          <ChevronLeft size={14} />
          {scroll.hiddenLeft > 0 && <span className="tab-scroll-badge">{scroll.hiddenLeft}</span>}
        </button>
      )}
      <div className="tab-bar-scroll" ref={scrollArea} onScroll={updateScroll}>
        {scrollingItems(tabs, groups).map((item) =>
          item.kind === 'tab' ? (
            drawTab(item.tab)
          ) : (
            <Fragment key={item.group.id}>
              <TabGroupLabel
                group={item.group}
                dragging={drag.draggedGroup === item.group.id}
                rename={renameFor('group', item.group.id)}
                onMouseDown={onGroupMouseDown}
                onClick={onGroupClick}
                onContextMenu={onGroupContextMenu}
              />
              {item.tabs.map(drawTab)}
            </Fragment>
          ),
        )}
      </div>
      {(scroll.canLeft || scroll.canRight) && (
        <button
          type="button"
          className={scroll.canRight ? 'tab-scroll-btn right' : 'tab-scroll-btn right disabled'}
          onClick={() => scrollArea.current?.scrollBy({ left: 200, behavior: 'smooth' })}
        >
          {scroll.hiddenRight > 0 && <span className="tab-scroll-badge">{scroll.hiddenRight}</span>}
          <ChevronRight size={14} />
        </button>
      )}
      <button type="button" className="tab-add" title="Ctrl+T" onClick={() => store().addTab(activeTab?.path ?? '')}>
        <Plus size={16} />
      </button>
      <WindowCaption />
      {menu && menuTab && tabMenu && (
        <TabMenu place={tabMenu} tab={menuTab} count={menu.targets.length} groups={groups} actions={menu.actions} />
      )}
      {menuGroup && groupMenu && (
        <GroupMenu
          place={groupMenu}
          group={menuGroup}
          onRename={() => {
            setGroupMenu(null);
            setRenaming({ kind: 'group', id: menuGroup.id, text: menuGroup.name });
          }}
          onColor={(color) => {
            setGroupMenu(null);
            store().setTabGroupColor(menuGroup.id, color);
          }}
          onDelete={() => {
            setGroupMenu(null);
            setConfirm({
              ...groupMenu,
              message: `${t('tab.deleteGroup')} «${menuGroup.name}»?`,
              onYes: () => store().deleteTabGroup(menuGroup.id),
            });
          }}
        />
      )}
      {confirm && <ConfirmPopup request={confirm} onClose={() => setConfirm(null)} />}
      {drag.floating && (
        <div
          className={drag.floating.detaching ? 'tab-drag-ghost detaching' : 'tab-drag-ghost'}
          style={{ left: drag.floating.x, top: drag.floating.y }}
        >
          <Folder size={14} />
          {drag.floating.title}
          {drag.floating.detaching && <span className="detach-badge">New window</span>}
        </div>
      )}
    </div>
  );
}
