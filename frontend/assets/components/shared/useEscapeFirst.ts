// Escape for an open dialog or menu is taken before every other key handler and goes no
// further. With several open, the one opened last takes it, as a menu over a dialog closes first.
import { useEffect, useRef, type MutableRefObject } from 'react';

const openOnes: MutableRefObject<() => void>[] = [];

function onKeyDown(event: KeyboardEvent) {
  if (event.key !== 'Escape' || openOnes.length === 0) return;
  event.preventDefault();
  event.stopImmediatePropagation();
  openOnes[openOnes.length - 1].current();
}

export function useEscapeFirst(onEscape: () => void, active = true) {
  const latest = useRef(onEscape);
  latest.current = onEscape;
  useEffect(() => {
    if (!active) return;
    if (openOnes.length === 0) window.addEventListener('keydown', onKeyDown, true);
    openOnes.push(latest);
    return () => {
      openOnes.splice(openOnes.indexOf(latest), 1);
      if (openOnes.length === 0) window.removeEventListener('keydown', onKeyDown, true);
    };
  }, [active]);
}
