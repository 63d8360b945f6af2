import type { ReactNode } from 'react';
import type { FileKind } from './file_kind';
import { FOLDER_BACK_PATH, FOLDER_FRONT_PATH, IconSvg, Sheet, TextLines, THIN_OUTLINE, type SheetColours } from './shapes';

// Filled drawings in the manner of the classic desktop file manager.

function SheetLabel({ text, color, size, y = 17, serif = false }: {
  text: string; color: string; size: number; y?: number; serif?: boolean;
}) {
  return (
    <text
      x={12} y={y} fill={color} fontSize={size} fontWeight="bold" textAnchor="middle" dominantBaseline="central"
      fontFamily={serif ? 'Georgia, "DejaVu Serif", serif' : 'Arial, "DejaVu Sans", sans-serif'}
    >
      {text}
    </text>
  );
}

type SheetKind = Exclude<FileKind, 'folder' | 'executable' | 'web' | 'database'>;

const SHEETS: Record<SheetKind, SheetColours & { mark?: ReactNode }> = {
  file: { fill: '#F0F0F0', outline: '#B0B0B0', fold: '#D8D8D8' },
  image: {
    fill: '#E8F0FE', outline: '#4A90D9', fold: '#A8C8F0',
    mark: (
      <>
        <path d="M5.5 20L10 13.5L13 17L15 14.5L18.5 20Z" fill="#4A90D9" opacity={0.6} />
        <circle cx={9} cy={9} r={2} fill="#FFD700" />
      </>
    ),
  },
  video: {
    fill: '#F0E8F8', outline: '#7B5EA7', fold: '#C8B0E0',
    mark: <path d="M9 10L9 18L17 14Z" fill="#7B5EA7" opacity={0.7} />,
  },
  audio: {
    fill: '#FEF0E8', outline: '#E8573A', fold: '#F0C0A8',
    mark: (
      <g fill="#E8573A" opacity={0.6}>
        <circle cx={10} cy={15} r={3} />
        <path d="M12 15V7H17V9.5L13.4 9.5V15Z" />
      </g>
    ),
  },
  pdf: { fill: '#FFE8E8', outline: '#D4271B', fold: '#F0A0A0', mark: <SheetLabel text="PDF" color="#D4271B" size={7} /> },
  word: { fill: '#E8F0FF', outline: '#2B579A', fold: '#A0C0F0', mark: <SheetLabel text="W" color="#2B579A" size={6} /> },
  excel: { fill: '#E8FFE8', outline: '#217346', fold: '#A0D8A0', mark: <SheetLabel text="X" color="#217346" size={6} /> },
  powerpoint: {
    fill: '#FFF0E8', outline: '#D24726', fold: '#F0B8A0', mark: <SheetLabel text="P" color="#D24726" size={6} />,
  },
  code: { fill: '#E8F4FF', outline: '#3B86CE', fold: '#A0C8F0', mark: <SheetLabel text="</>" color="#3B86CE" size={7} /> },
  text: { fill: '#F8F8F8', outline: '#909090', fold: '#D0D0D0', mark: <TextLines color="#A0A0A0" width={0.8} /> },
  config: {
    fill: '#F0F4F0', outline: '#6D8086', fold: '#C0C8C0',
    mark: (
      <>
        <circle cx={12} cy={14} r={4} stroke="#6D8086" strokeWidth={1.2} />
        <circle cx={12} cy={14} r={1.5} fill="#6D8086" />
      </>
    ),
  },
  archive: {
    fill: '#FFFFF0', outline: '#C8A800', fold: '#E8D880',
    mark: (
      <g fill="#C8A800" opacity={0.5}>
        <rect x={10} y={10} width={4} height={2} />
        <rect x={10} y={13} width={4} height={2} />
        <rect x={10} y={16} width={4} height={2} />
      </g>
    ),
  },
  font: {
    fill: '#F0E8FF', outline: '#6A5ACD', fold: '#C8B0F0', mark: <SheetLabel text="A" color="#6A5ACD" size={11} y={18} serif />,
  },
};

function ClassicFolder() {
  return (
    <>
      <path d={FOLDER_BACK_PATH} fill="#FFC528" stroke="#E5A800" strokeWidth={THIN_OUTLINE} />
      <path d={FOLDER_FRONT_PATH} fill="#FFD970" stroke="#E5A800" strokeWidth={THIN_OUTLINE} />
    </>
  );
}

function ClassicExecutable() {
  return (
    <>
      <rect x={3} y={3} width={18} height={18} rx={3} fill="#3F6EB5" stroke="#2A4E85" strokeWidth={THIN_OUTLINE} />
      <rect x={5} y={5} width={14} height={10} fill="#E8F0FF" />
      <rect x={9} y={17} width={6} height={2} fill="#2A4E85" />
    </>
  );
}

function ClassicGlobe() {
  return (
    <>
      <circle cx={12} cy={12} r={9} fill="#E8F0FF" stroke="#2196F3" strokeWidth={1} />
      <g stroke="#2196F3" strokeWidth={THIN_OUTLINE * 1.6}>
        <ellipse cx={12} cy={12} rx={4} ry={9} />
        <line x1={3} y1={12} x2={21} y2={12} />
        <line x1={4.5} y1={7} x2={19.5} y2={7} />
        <line x1={4.5} y1={17} x2={19.5} y2={17} />
      </g>
    </>
  );
}

function ClassicDatabase() {
  return (
    <g stroke="#C8A030" strokeWidth={THIN_OUTLINE}>
      <path d="M4 6V18A8 3 0 0 0 20 18V6Z" fill="#FFE080" />
      <path d="M4 12A8 3 0 0 0 20 12" />
      <path d="M4 18A8 3 0 0 0 20 18" />
      <ellipse cx={12} cy={6} rx={8} ry={3} fill="#F0C860" />
    </g>
  );
}

function classicDrawing(kind: FileKind): ReactNode {
  switch (kind) {
    case 'folder': return <ClassicFolder />;
    case 'executable': return <ClassicExecutable />;
    case 'web': return <ClassicGlobe />;
    case 'database': return <ClassicDatabase />;
    default: {
      const { mark, ...colours } = SHEETS[kind] ?? SHEETS.file;
      return <Sheet {...colours}>{mark}</Sheet>;
    }
  }
}

/** The classic drawing of a kind at `size` pixels. */
export function ClassicIcon({ kind, size }: { kind: FileKind; size: number }) {
  return <IconSvg size={size}>{classicDrawing(kind)}</IconSvg>;
}
