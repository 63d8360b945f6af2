// What the pointer does on the strip's tabs and group labels: the middle button closes a tab, a
// left press may become a drag, and a click switches tabs, or with Shift or Ctrl picks them for
// the multi-selection that the tab menu acts on.
import { useState, type MouseEvent } from 'react';
import { useAppStore } from '../../store';
import type { TabEntry, TabGroup } from '../../store/types';
import { shiftSelect, toggleSelect } from './tabStrip';
import { useTabDrag } from './useTabDrag';

export function useTabPresses(tabs: TabEntry[], activeTabId: string, renaming: boolean) {
  const store = useAppStore.getState;
  const [selection, setSelection] = useState<string[]>([]);
  const drag = useTabDrag();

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

  const onGroupMouseDown = (event: MouseEvent, group: TabGroup) => {
    if (event.button === 0 && !renaming) drag.startGroupDrag(event, group);
  };

  const onGroupClick = (group: TabGroup) => {
    if (drag.swallowClick()) return;
    store().toggleTabGroupCollapse(group.id);
  };

  return {
    selection,
    clearSelection: () => setSelection([]),
    drag,
    onTabMouseDown,
    onTabClick,
    onTabClose: (tab: TabEntry) => store().closeTab(tab.id),
    onGroupMouseDown,
    onGroupClick,
  };
}
