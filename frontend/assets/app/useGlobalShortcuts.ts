import { useEffect, useRef } from 'react';
import { useAppStore } from '../store';
import { activeTab } from '../store/helpers';
import { isTypingTarget } from '../components/shared/keyTargets';
import { shortcutFor, type ShortcutAction } from './globalShortcuts';

function run(action: ShortcutAction, openDeleteForever: () => void) {
  const store = useAppStore.getState();
  switch (action) {
    case 'copy': return store.copyToClipboard();
    case 'cut': return store.cutToClipboard();
    case 'paste': return void store.paste();
    case 'selectAll': return store.selectAll();
    case 'undo': return void store.undo();
    case 'delete': return void store.deleteSelected(true);
    case 'deleteForever': return store.selectedFiles.length > 0 && openDeleteForever();
    case 'refresh': return store.refresh();
    case 'newTab': return store.addTab(activeTab(store)?.path);
    case 'closeTab': return store.closeTab(store.activeTabId);
    case 'back': return store.goBack();
    case 'forward': return store.goForward();
    case 'up': return void store.goUp();
  }
}

/** The window's shortcuts, on key-down anywhere outside fields. */
export function useGlobalShortcuts(openDeleteForever: () => void) {
  const latest = useRef(openDeleteForever);
  latest.current = openDeleteForever;
  useEffect(() => {
    const onKeyDown = (event: KeyboardEvent) => {
      if (isTypingTarget(event.target)) return;
      const shortcut = shortcutFor(event);
      if (!shortcut) return;
      if (shortcut.cancelDefault) event.preventDefault();
      run(shortcut.action, latest.current);
    };
    window.addEventListener('keydown', onKeyDown);
    return () => window.removeEventListener('keydown', onKeyDown);
  }, []);
}
