// Shapes shared by the classic drawings and the themed packs, all on a 24 by 24 grid.

export const SHEET_PATH = 'M6 2H14L20 8V22H6A2 2 0 0 1 4 20V4A2 2 0 0 1 6 2Z';
export const SHEET_FOLD_PATH = 'M14 2L20 8H14Z';
export const FOLDER_BACK_PATH = 'M4 4H9L11 6H20A2 2 0 0 1 22 8V18A2 2 0 0 1 20 20H4A2 2 0 0 1 2 18V6A2 2 0 0 1 4 4Z';
export const FOLDER_FRONT_PATH = 'M2 8H22V18A2 2 0 0 1 20 20H4A2 2 0 0 1 2 18Z';

export const THIN_OUTLINE = 0.5;

export interface SheetColours {
  fill: string;
  outline: string;
  fold: string;
}

/** A page with a folded corner, in its colours, with `children` drawn on it. */
export function Sheet({ fill, outline, fold, children }: SheetColours & { children?: React.ReactNode }) {
  return (
    <>
      <path d={SHEET_PATH} fill={fill} stroke={outline} strokeWidth={THIN_OUTLINE} strokeLinejoin="round" />
      <path d={SHEET_FOLD_PATH} fill={fold} stroke={outline} strokeWidth={THIN_OUTLINE} strokeLinejoin="round" />
      {children}
    </>
  );
}

interface TextLinesProps {
  color: string;
  width: number;
  opacity?: number;
}

/** Three lines of "text" on a sheet, shortening downwards. */
export function TextLines({ color, width, opacity }: TextLinesProps) {
  return (
    <g stroke={color} strokeWidth={width} strokeLinecap="round" opacity={opacity}>
      <line x1={7} y1={11} x2={17} y2={11} />
      <line x1={7} y1={14} x2={15} y2={14} />
      <line x1={7} y1={17} x2={13} y2={17} />
    </g>
  );
}

interface SvgFrameProps {
  size: number;
  children: React.ReactNode;
}

/** The square picture at `size` pixels drawn from the 24 by 24 grid. */
export function IconSvg({ size, children }: SvgFrameProps) {
  return (
    <svg width={size} height={size} viewBox="0 0 24 24" fill="none" aria-hidden="true">
      {children}
    </svg>
  );
}
