// The menus of a tab and of a group label: one open at a time, closed by a click elsewhere or Escape.
import { useCallback, useEffect, useState, type MouseEvent } from 'react';
import { useTranslator } from '../../i18n';
import { useAppStore } from '../../store';
import type { TabEntry, TabGroup } from '../../store/types';
import type { ConfirmRequest } from './ConfirmPopup';
import type { MenuPlace } from './TabMenus';
import { tabMenuActions } from './tabMenuActions';
import type { TabRenaming } from './useTabRenaming';
import { useEscapeFirst } from '../shared/useEscapeFirst';

interface TabMenusInput {
  tabs: TabEntry[];
  groups: TabGroup[];
  /** The multi-selection: the tab menu acts on it when it holds the clicked tab. */
  selection: string[];
  clearSelection(): void;
  renaming: TabRenaming;
  ask(question: ConfirmRequest): void;
}

export function useTabMenus({ tabs, groups, selection, clearSelection, renaming, ask }: TabMenusInput) {
  const t = useTranslator();
  const store = useAppStore.getState;
  const [tabMenu, setTabMenu] = useState<(MenuPlace & { tabId: string }) | null>(null);
  const [groupMenu, setGroupMenu] = useState<(MenuPlace & { groupId: string }) | null>(null);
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

  const renameTab = (tab: TabEntry) => {
    setTabMenu(null);
    renaming.startTab(tab);
  };

  const openTabMenu = (event: MouseEvent, tab: TabEntry) => {
    event.preventDefault();
    setGroupMenu(null);
    setTabMenu({ x: event.clientX, y: event.clientY, tabId: tab.id });
  };

  const openGroupMenu = (event: MouseEvent, group: TabGroup) => {
    event.preventDefault();
    setTabMenu(null);
    setGroupMenu({ x: event.clientX, y: event.clientY, groupId: group.id });
  };

  const menuTab = tabMenu ? tabs.find((tab) => tab.id === tabMenu.tabId) : undefined;
  const menu =
    menuTab && tabMenu
      ? tabMenuActions({
          tab: menuTab,
          place: tabMenu,
          selection,
          t,
          done: () => {
            setTabMenu(null);
            clearSelection();
          },
          startRenaming: renameTab,
          ask,
        })
      : null;
  const shownTabMenu =
    menu && menuTab && tabMenu ? { place: tabMenu, tab: menuTab, count: menu.targets.length, actions: menu.actions } : null;

  const menuGroup = groupMenu ? groups.find((group) => group.id === groupMenu.groupId) : undefined;
  const shownGroupMenu =
    menuGroup && groupMenu
      ? {
          place: groupMenu,
          group: menuGroup,
          onRename: () => {
            setGroupMenu(null);
            renaming.startGroup(menuGroup);
          },
          onColor: (color: string) => {
            setGroupMenu(null);
            store().setTabGroupColor(menuGroup.id, color);
          },
          onDelete: () => {
            setGroupMenu(null);
            ask({
              ...groupMenu,
              message: `${t('tab.deleteGroup')} «${menuGroup.name}»?`,
              onYes: () => store().deleteTabGroup(menuGroup.id),
            });
          },
        }
      : null;

  return { tabMenu: shownTabMenu, groupMenu: shownGroupMenu, openTabMenu, openGroupMenu, renameTab };
}
