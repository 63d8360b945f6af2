// Group headers and tiles are measured once drawn; the layout then uses their real heights.
import { useLayoutEffect, useState, type RefObject } from 'react';
import { GROUP_HEADER_PITCH } from './listLayout';

export interface MeasuredPitches {
  /** A group header's height and its margin above. */
  headerPitch: number;
  /** The tallest tile drawn at the current icon size, 0 before one is. */
  tileHeight: number;
}

export function useMeasuredPitches(area: RefObject<HTMLElement | null>, grid: boolean, grouped: boolean, iconSize: number): MeasuredPitches {
  const [measured, setMeasured] = useState({ header: GROUP_HEADER_PITCH, tile: 0, tileIconSize: 0 });

  // After every drawing: what is drawn may have changed without anything the list is told of.
  // eslint-disable-next-line react-hooks/exhaustive-deps -- sets state only when a height changed
  useLayoutEffect(() => {
    const element = area.current;
    if (!element || (!grid && !grouped)) return;
    const header = grouped ? element.querySelector<HTMLElement>(':scope > .file-group-header') : null;
    const headerPitch = header ? header.offsetHeight + parseFloat(getComputedStyle(header).marginTop || '0') : 0;
    let tileHeight = 0;
    if (grid) {
      element.querySelectorAll<HTMLElement>('.file-tile').forEach((tile) => {
        tileHeight = Math.max(tileHeight, tile.offsetHeight);
      });
    }
    setMeasured((old) => {
      // A tile grows with its icon: heights measured at another size no longer count.
      const previousTile = old.tileIconSize === iconSize ? old.tile : 0;
      const next = {
        header: headerPitch > 0 ? headerPitch : old.header,
        tile: Math.max(previousTile, tileHeight),
        tileIconSize: iconSize,
      };
      return next.header === old.header && next.tile === old.tile && next.tileIconSize === old.tileIconSize ? old : next;
    });
  });

  return { headerPitch: measured.header, tileHeight: measured.tileIconSize === iconSize ? measured.tile : 0 };
}
