// Each drawn item follows only its own selected and cut state, so a selection change redraws
// just the items whose state changed.
import { pathSet } from '../../lib/pathSet';
import { useAppStore } from '../../store';
import { selectIsSelected } from '../../store/selectionSlice';

export function useItemState(path: string): string {
  const selected = useAppStore(selectIsSelected(path));
  const cut = useAppStore((state) => state.clipboard.operation === 'cut' && pathSet(state.clipboard.items).has(path));
  return `${selected ? ' selected' : ''}${cut ? ' cut' : ''}`;
}
