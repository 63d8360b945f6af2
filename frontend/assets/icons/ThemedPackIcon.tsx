import { useId, type ReactNode } from 'react';
import {
  FOLDER_BACK_PATH, FOLDER_FRONT_PATH, IconSvg, Sheet, SHEET_FOLD_PATH, SHEET_PATH, TextLines, THIN_OUTLINE,
} from './shapes';
import type { PackThemeId } from './themed_packs';

// Folder and file drawings of the decorative themes.

/** A sharp outline laid over a blurred copy of itself, so that it seems to glow. */
function GlowingPath({ d, fill, color, width, blur }: {
  d: string; fill: string; color: string; width: number; blur: number;
}) {
  const filterId = `glow${useId().replace(/:/g, '')}`;
  return (
    <>
      <defs>
        <filter id={filterId} x="-30%" y="-30%" width="160%" height="160%">
          <feGaussianBlur stdDeviation={blur} />
        </filter>
      </defs>
      <path d={d} fill="none" stroke={color} strokeWidth={width * 2} filter={`url(#${filterId})`} />
      <path d={d} fill={fill} stroke={color} strokeWidth={width} strokeLinejoin="round" />
    </>
  );
}

function StarFolderMark() {
  // A five-pointed star around (17, 13): outer radius 2.6, inner 1.05.
  const points = Array.from({ length: 10 }, (_, i) => {
    const radius = i % 2 === 0 ? 2.6 : 1.05;
    const angle = -Math.PI / 2 + (i * Math.PI) / 5;
    return `${(17 + radius * Math.cos(angle)).toFixed(2)},${(13 + radius * Math.sin(angle)).toFixed(2)}`;
  });
  return <polygon points={points.join(' ')} fill="#FFD700" opacity={0.6} />;
}

function PackFolder({ pack }: { pack: PackThemeId }) {
  switch (pack) {
    case 'zemrath':
      return (
        <>
          <path d={FOLDER_BACK_PATH} fill="#C88A28" stroke="#A06810" strokeWidth={THIN_OUTLINE} />
          <path d={FOLDER_FRONT_PATH} fill="#E8A838" stroke="#A06810" strokeWidth={THIN_OUTLINE} />
          <g fill="#A06810">
            <circle cx={7} cy={12} r={1.5} opacity={0.35} />
            <circle cx={12} cy={15} r={2} opacity={0.3} />
            <circle cx={17} cy={11} r={1.2} opacity={0.35} />
            <circle cx={15} cy={17} r={1} opacity={0.3} />
            <circle cx={9} cy={17} r={1.3} opacity={0.33} />
          </g>
        </>
      );
    case 'star-wars':
      return (
        <>
          <GlowingPath d={FOLDER_BACK_PATH} fill="#1a2040" color="#4dc9f6" width={0.7} blur={0.8} />
          <path d={FOLDER_FRONT_PATH} fill="#1e2850" opacity={0.9} />
          <line x1={4} y1={8} x2={20} y2={8} stroke="#4dc9f6" strokeWidth={0.4} opacity={0.6} />
        </>
      );
    case 'school-board':
      return (
        <>
          <path d={FOLDER_BACK_PATH} fill="#2a5038" />
          <path d={FOLDER_FRONT_PATH} fill="#305840" />
          <path d={FOLDER_BACK_PATH} stroke="#d4c89a" strokeWidth={0.8} strokeDasharray="2 1" opacity={0.9} />
          <line x1={4} y1={12} x2={20} y2={12} stroke="#d4c89a" strokeWidth={0.5} strokeDasharray="3 2" opacity={0.3} />
        </>
      );
    case 'stadium':
      return (
        <>
          <path d={FOLDER_BACK_PATH} fill="#2a6030" stroke="#1a4020" strokeWidth={THIN_OUTLINE} />
          <path d={FOLDER_FRONT_PATH} fill="#308838" stroke="#1a4020" strokeWidth={THIN_OUTLINE} />
          <line x1={12} y1={8} x2={12} y2={20} stroke="#ffffff" strokeWidth={0.6} opacity={0.5} />
          <circle cx={12} cy={14} r={3} stroke="#ffffff" strokeWidth={0.5} opacity={0.35} />
        </>
      );
    case 'cosmonaut':
      return (
        <>
          <path d={FOLDER_BACK_PATH} fill="#1a2050" stroke="#3040a0" strokeWidth={THIN_OUTLINE} />
          <path d={FOLDER_FRONT_PATH} fill="#202860" stroke="#3040a0" strokeWidth={THIN_OUTLINE} />
          <StarFolderMark />
        </>
      );
  }
}

/** Keeps a mark inside the sheet's rounded corners. */
function SheetClip({ children }: { children: ReactNode }) {
  const clipId = `sheet${useId().replace(/:/g, '')}`;
  return (
    <>
      <defs>
        <clipPath id={clipId}>
          <path d={SHEET_PATH} />
        </clipPath>
      </defs>
      <g clipPath={`url(#${clipId})`}>{children}</g>
    </>
  );
}

function PackFile({ pack }: { pack: PackThemeId }) {
  switch (pack) {
    case 'zemrath':
      return (
        <Sheet fill="#F0D8A8" outline="#C88A28" fold="#E8C080">
          <TextLines color="#C88A28" width={0.6} opacity={0.5} />
        </Sheet>
      );
    case 'star-wars':
      return (
        <>
          <GlowingPath d={SHEET_PATH} fill="#141830" color="#4dc9f6" width={THIN_OUTLINE} blur={0.5} />
          <path d={SHEET_FOLD_PATH} fill="#2a3060" stroke="#4dc9f6" strokeWidth={THIN_OUTLINE} strokeLinejoin="round" />
          <TextLines color="#4dc9f6" width={0.5} opacity={0.4} />
        </>
      );
    case 'school-board':
      return (
        <Sheet fill="#F5F0E0" outline="#C8C0A0" fold="#E8E0C8">
          <TextLines color="#506850" width={0.6} opacity={0.5} />
        </Sheet>
      );
    case 'stadium':
      return (
        <Sheet fill="#F0F8F0" outline="#308838" fold="#C0E0C0">
          <TextLines color="#308838" width={0.6} opacity={0.4} />
        </Sheet>
      );
    case 'cosmonaut':
      return (
        <Sheet fill="#D8D8E8" outline="#8080B0" fold="#B0B0D0">
          <SheetClip>
            <rect x={4} y={2} width={1.5} height={20} fill="#e63946" opacity={0.7} />
          </SheetClip>
          <TextLines color="#505080" width={0.5} opacity={0.4} />
        </Sheet>
      );
  }
}

/** A decorative theme's own folder or file drawing at `size` pixels. */
export function ThemedPackIcon({ pack, shape, size }: { pack: PackThemeId; shape: 'folder' | 'file'; size: number }) {
  return <IconSvg size={size}>{shape === 'folder' ? <PackFolder pack={pack} /> : <PackFile pack={pack} />}</IconSvg>;
}
