// What the entries of the tab menu do to their targets: the clicked tab, or the
// multi-selection that holds it.
import { useAppStore } from '../../store';
import type { TabEntry } from '../../store/types';
import type { ConfirmRequest } from './ConfirmPopup';
import type { MenuPlace, TabMenuActions } from './TabMenus';
import { TAB_COLORS, groupsEmptiedBy, menuTargets } from './tabStrip';

interface TabMenuContext {
  tab: TabEntry;
  place: MenuPlace;
  selection: string[];
  t(key: string): string;
  /** Closes the menu and empties the multi-selection. */
  done(): void;
  startRenaming(tab: TabEntry): void;
  ask(question: ConfirmRequest): void;
}

export function tabMenuActions({ tab, place, selection, t, done, startRenaming, ask }: TabMenuContext): {
  targets: string[];
  actions: TabMenuActions;
} {
  const store = useAppStore.getState;
  const targets = menuTargets(selection, tab.id);
  const each = (action: (id: string) => void) => () => {
    targets.forEach(action);
    done();
  };
  return {
    targets,
    actions: {
      pin: each((id) => store().pinTab(id)),
      rename: () => {
        done();
        startRenaming(tab);
      },
      color: (color) => each((id) => store().setTabColor(id, color))(),
      newGroup: () => {
        const color = TAB_COLORS[Math.floor(Math.random() * TAB_COLORS.length)];
        const groupId = store().createTabGroup(t('tab.newGroup'), color);
        each((id) => store().addTabToGroup(id, groupId))();
      },
      toGroup: (groupId) => each((id) => store().addTabToGroup(id, groupId))(),
      removeFromGroup: each((id) => store().removeTabFromGroup(id)),
      close: () => {
        done();
        // Closing every tab of a group would leave it empty: ask, then delete it as well.
        const emptied = groupsEmptiedBy(targets, store().tabs, store().tabGroups);
        const closeTargets = () => targets.forEach((id) => store().closeTab(id));
        if (emptied.length === 0) {
          closeTargets();
          return;
        }
        ask({
          ...place,
          message: `${t('tab.close')}: ${t('tab.deleteGroup')} «${emptied.map((g) => g.name).join(', ')}»`,
          onYes: () => {
            closeTargets();
            emptied.forEach((group) => store().deleteTabGroup(group.id));
          },
        });
      },
    },
  };
}
