// An item revealed in its folder is scrolled into view, and the folder's remembered offset stays away.
import { useLayoutEffect, type RefObject } from 'react';
import { useAppStore } from '../../store';
import { selectItemToReveal } from '../../store/tabsSlice';
import { revealInArea, type ListLayout } from './listLayout';

export function useRevealItem(
  area: RefObject<HTMLElement | null>,
  layout: ListLayout,
  drawAt: (offset: number) => void,
  /** The list was placed on purpose: the folder's remembered offset must not replace it. */
  placed: () => void,
) {
  const itemToReveal = useAppStore(selectItemToReveal);
  useLayoutEffect(() => {
    const element = area.current;
    if (itemToReveal === null || !element) return;
    if (revealInArea(element, layout, itemToReveal)) {
      drawAt(element.scrollTop);
      placed();
    }
    useAppStore.getState().revealDone();
  }, [area, itemToReveal, layout, placed, drawAt]);
}
