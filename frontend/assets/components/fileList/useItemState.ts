// Each drawn item follows only its own selected and cut state, so a selection change redraws
// just the items whose state changed.
import { useAppStore } from '../../store';
import { selectIsCut } from '../../store/fileOpsSlice';
import { selectIsSelected } from '../../store/selectionSlice';

export function useItemState(path: string): string {
  const selected = useAppStore(selectIsSelected(path));
  const cut = useAppStore(selectIsCut(path));
  return `${selected ? ' selected' : ''}${cut ? ' cut' : ''}`;
}
