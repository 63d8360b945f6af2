import { FileIcon } from '../../icons/FileIcon';
import { shownText } from '../../lib/nameText';
import type { DragGhostState } from './useItemDrag';

const OFFSET = 12;

/** The pill that follows the pointer while items are dragged. */
export function DragGhost({ ghost }: { ghost: DragGhostState }) {
  return (
    <div className="drag-ghost" style={{ left: ghost.x + OFFSET, top: ghost.y + OFFSET }}>
      <FileIcon file={ghost.first} size={16} />
      <span>{shownText(ghost.first.name)}</span>
      {ghost.count > 1 && <span>{` +${ghost.count - 1}`}</span>}
    </div>
  );
}
