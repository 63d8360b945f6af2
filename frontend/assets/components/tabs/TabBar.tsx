import { Fragment } from 'react';
import { ChevronLeft, ChevronRight, Folder, Plus } from 'lucide-react';
import { useTranslator } from '../../i18n';
import { useAppStore } from '../../store';
import { selectTabCloseButton, selectTabCloseHover } from '../../store/configSlice';
import { selectActiveTabId, selectTabGroups, selectTabs } from '../../store/tabsSlice';
import type { TabEntry } from '../../store/types';
import { ConfirmPopup } from './ConfirmPopup';
import { TabGroupLabel } from './TabGroupLabel';
import { TabItem } from './TabItem';
import { GroupMenu, TabMenu } from './TabMenus';
import { groupEdges, scrollingItems, tabLabel } from './tabStrip';
import { WindowCaption } from './WindowCaption';
import { useStripScroll } from './useStripScroll';
import { useTabMenus } from './useTabMenus';
import { useTabPresses } from './useTabPresses';
import { useTabQuestions } from './useTabQuestions';
import { useTabRenaming } from './useTabRenaming';

/** The top row of the window: tabs, tab groups, the new-tab button and the window's own caption. */
export function TabBar() {
  const t = useTranslator();
  const tabs = useAppStore(selectTabs);
  const groups = useAppStore(selectTabGroups);
  const activeTabId = useAppStore(selectActiveTabId);
  const tabCloseButton = useAppStore(selectTabCloseButton);
  const tabCloseHover = useAppStore(selectTabCloseHover);
  const store = useAppStore.getState;

  const questions = useTabQuestions();
  const renaming = useTabRenaming();
  const presses = useTabPresses(tabs, activeTabId, renaming.active);
  const { drag, selection } = presses;
  const menus = useTabMenus({ tabs, groups, selection, clearSelection: presses.clearSelection, renaming, ask: questions.ask });
  const strip = useStripScroll(tabs, groups, activeTabId);

  const groupById = new Map(groups.map((group) => [group.id, group]));
  const edges = groupEdges(tabs);
  const activeTab = tabs.find((tab) => tab.id === activeTabId);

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
        rename={renaming.renameFor('tab', tab.id)}
        onMouseDown={presses.onTabMouseDown}
        onClick={presses.onTabClick}
        onDoubleClick={menus.renameTab}
        onContextMenu={menus.openTabMenu}
        onClose={presses.onTabClose}
      />
    );
  };

  const pinned = tabs.filter((tab) => tab.pinned);
  const { scroll } = strip;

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
          onClick={() => strip.scrollBy(-1)}
        >
          <ChevronLeft size={14} />
          {scroll.hiddenLeft > 0 && <span className="tab-scroll-badge">{scroll.hiddenLeft}</span>}
        </button>
      )}
      <div className="tab-bar-scroll" ref={strip.area} onScroll={strip.onScroll}>
        {scrollingItems(tabs, groups).map((item) =>
          item.kind === 'tab' ? (
            drawTab(item.tab)
          ) : (
            <Fragment key={item.group.id}>
              <TabGroupLabel
                group={item.group}
                dragging={drag.draggedGroup === item.group.id}
                rename={renaming.renameFor('group', item.group.id)}
                onMouseDown={presses.onGroupMouseDown}
                onClick={presses.onGroupClick}
                onContextMenu={menus.openGroupMenu}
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
          onClick={() => strip.scrollBy(1)}
        >
          {scroll.hiddenRight > 0 && <span className="tab-scroll-badge">{scroll.hiddenRight}</span>}
          <ChevronRight size={14} />
        </button>
      )}
      <button type="button" className="tab-add" title="Ctrl+T" onClick={() => store().addTab(activeTab?.path ?? '')}>
        <Plus size={16} />
      </button>
      <WindowCaption />
      {menus.tabMenu && <TabMenu {...menus.tabMenu} groups={groups} />}
      {menus.groupMenu && <GroupMenu {...menus.groupMenu} />}
      {questions.question && <ConfirmPopup request={questions.question} onClose={questions.dismiss} />}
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
