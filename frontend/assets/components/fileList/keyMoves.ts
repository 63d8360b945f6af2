// Where the list's keys move the selection to, as positions in the shown list.

/** The target of a move by `step` from `current` (-1: nothing selected); null in an empty list. */
export function stepTarget(current: number, step: number, length: number): number | null {
  if (length === 0) return null;
  if (current === -1) return step > 0 ? 0 : length - 1;
  return Math.min(length - 1, Math.max(0, current + step));
}

/** Items per page: the lines that fit in the area, less one, times the items per line. */
export function pageStep(areaHeight: number, itemHeight: number, columns: number): number {
  const height = itemHeight > 0 ? itemHeight : 24;
  return Math.max(1, Math.floor(areaHeight / height) - 1) * columns;
}

export type ListKeyAction =
  | { kind: 'move'; step: number }
  | { kind: 'edge'; last: boolean }
  | { kind: 'open' }
  | { kind: 'type'; character: string };

/** What a key does in the list, or null when it does nothing there. */
export function listKeyAction(
  key: string,
  repeat: boolean,
  grid: boolean,
  columns: number,
  page: number,
): ListKeyAction | null {
  switch (key) {
    case 'ArrowDown':
      return { kind: 'move', step: columns };
    case 'ArrowUp':
      return { kind: 'move', step: -columns };
    case 'ArrowRight':
      return grid ? { kind: 'move', step: 1 } : null;
    case 'ArrowLeft':
      return grid ? { kind: 'move', step: -1 } : null;
    case 'PageDown':
      return { kind: 'move', step: page };
    case 'PageUp':
      return { kind: 'move', step: -page };
    case 'Home':
      return { kind: 'edge', last: false };
    case 'End':
      return { kind: 'edge', last: true };
    case 'Enter':
      return { kind: 'open' };
    default:
      return [...key].length === 1 && key !== ' ' && !repeat ? { kind: 'type', character: key } : null;
  }
}
