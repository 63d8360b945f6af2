// Which folders dragged items may be dropped into, and which element under the pointer is
// the drop target.
import { isSameOrInside } from '../../lib/paths';

/** Whether items at `dragged` may move into `destination`: never into one of them or below it. */
export function canDropInto(destination: string, dragged: readonly string[]): boolean {
  return destination !== '' && !dragged.some((source) => isSameOrInside(destination, source));
}

export type DropTarget =
  | { kind: 'tab'; element: Element; tabId: string }
  | { kind: 'folder'; element: Element; path: string };

/** The first drop target among `elements` (topmost first), each looked up through its ancestors. */
export function findDropTarget(elements: readonly Element[], dragged: readonly string[]): DropTarget | null {
  for (const element of elements) {
    const tab = element.closest('[data-tab-id]');
    if (tab) return { kind: 'tab', element: tab, tabId: tab.getAttribute('data-tab-id') ?? '' };
    const folder = element.closest('[data-file-path][data-is-dir]');
    const folderPath = folder?.getAttribute('data-file-path');
    if (folder && folderPath && canDropInto(folderPath, dragged)) return { kind: 'folder', element: folder, path: folderPath };
    const zone = element.closest('[data-drop-path]');
    const zonePath = zone?.getAttribute('data-drop-path');
    if (zone && zonePath && canDropInto(zonePath, dragged)) return { kind: 'folder', element: zone, path: zonePath };
  }
  return null;
}
