// The page draws its own menus and drags: the browser's are switched off; the mouse's back
// and forward buttons move in the tab's history; any click closes the file menu.
import { useEffect } from 'react';
import { useAppStore } from '../store';

const BACK_BUTTON = 3;
const FORWARD_BUTTON = 4;

export function useWindowBehaviour() {
  useEffect(() => {
    const cancel = (event: Event) => event.preventDefault();
    const onMouseUp = (event: MouseEvent) => {
      if (event.button === BACK_BUTTON) {
        event.preventDefault();
        useAppStore.getState().goBack();
      } else if (event.button === FORWARD_BUTTON) {
        event.preventDefault();
        useAppStore.getState().goForward();
      }
    };
    const onClick = () => {
      if (useAppStore.getState().contextMenu) useAppStore.getState().hideContextMenu();
    };
    window.addEventListener('contextmenu', cancel);
    window.addEventListener('dragstart', cancel);
    window.addEventListener('mouseup', onMouseUp);
    window.addEventListener('click', onClick);
    return () => {
      window.removeEventListener('contextmenu', cancel);
      window.removeEventListener('dragstart', cancel);
      window.removeEventListener('mouseup', onMouseUp);
      window.removeEventListener('click', onClick);
    };
  }, []);
}
