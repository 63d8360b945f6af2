import { useId } from 'react';

// The program's mascot, running, drawn on a 200 by 170 grid facing right.

export interface StrideAmplitudes {
  /** Swing of the front legs, in degrees. */
  front: number;
  /** Swing of the hind legs, in degrees. */
  hind: number;
  /** Swing of the tail, in degrees. */
  tail: number;
  /** Bob of head and neck, in grid units. */
  bob: number;
}

export const FULL_STRIDE: StrideAmplitudes = { front: 38, hind: 32, tail: 14, bob: 2 };
export const SMALL_STRIDE: StrideAmplitudes = { front: 32, hind: 28, tail: 12, bob: 1.5 };

const BODY_TOP = '#F2A742';
const BODY_BOTTOM = '#E08A1F';
const BELLY = '#F8C275';
const SPOT = '#9C5311';
const DARK = '#3C2A1A';
const EYE = '#FFFFFF';
const PUPIL = '#0B0E1A';

const LEG_LENGTH = 38;
const TAIL_HANG = -160;

function Leg({ x, y, angle, fill }: { x: number; y: number; angle: number; fill: string }) {
  // Positive angles swing the hoof forward, which is to the right.
  return (
    <g transform={`rotate(${-angle} ${x} ${y})`}>
      <rect x={x - 5} y={y - 4} width={10} height={LEG_LENGTH} rx={5} fill={fill} />
      <rect x={x - 6} y={y + LEG_LENGTH - 8} width={12} height={8} rx={2.5} fill={DARK} />
    </g>
  );
}

export interface MascotProps {
  phase: number;
  width: number;
  stride?: StrideAmplitudes;
  chomping?: boolean;
}

export function Mascot({ phase, width, stride = FULL_STRIDE, chomping = false }: MascotProps) {
  const bodyFill = `mascot-body${useId().replace(/:/g, '')}`;
  const r = 2 * Math.PI * phase;
  const bob = Math.sin(2 * r) * stride.bob;
  // Rotation in the picture runs clockwise, the tail's angle counter-clockwise.
  const tailRotation = -(TAIL_HANG + Math.sin(2 * r) * stride.tail);

  return (
    <svg width={width} height={(width * 170) / 200} viewBox="0 0 200 170" aria-hidden="true">
      <defs>
        <linearGradient id={bodyFill} x1="0" y1="0" x2="0" y2="1">
          <stop offset="0" stopColor={BODY_TOP} />
          <stop offset="1" stopColor={BODY_BOTTOM} />
        </linearGradient>
      </defs>

      <Leg x={122} y={108} angle={Math.sin(r + Math.PI) * stride.front} fill={BODY_BOTTOM} />
      <Leg x={64} y={108} angle={Math.sin(r) * stride.hind} fill={BODY_BOTTOM} />

      <g transform={`rotate(${tailRotation} 42 86)`}>
        <path d="M42 86 Q56 90 70 86" stroke={BODY_BOTTOM} strokeWidth={4.5} strokeLinecap="round" fill="none" />
        <ellipse cx={73} cy={86} rx={6} ry={3.8} fill={DARK} />
      </g>

      <g transform={`translate(0 ${bob})`}>
        <path d="M116 84 C126 64 138 48 150 34 L172 42 C160 54 152 70 148 92 Z" fill={`url(#${bodyFill})`} />
        <path d="M160 26 Q153 12 163 3" stroke={BODY_TOP} strokeWidth={4} strokeLinecap="round" fill="none" />
        <circle cx={163} cy={4} r={4.2} fill={BELLY} />
        <ellipse cx={150} cy={27} rx={8} ry={3.6} transform="rotate(-30 150 27)" fill={BODY_BOTTOM} />
        <ellipse cx={167} cy={37} rx={21} ry={13} transform="rotate(14 167 37)" fill={BODY_TOP} />
        <ellipse cx={141} cy={60} rx={3.6} ry={2.6} fill={SPOT} opacity={0.85} />
        <ellipse cx={136} cy={72} rx={3} ry={2.2} fill={SPOT} opacity={0.85} />
        <circle cx={168} cy={32} r={4.6} fill={EYE} />
        <circle cx={169.6} cy={32.4} r={2.3} fill={PUPIL} />
        {chomping ? (
          <ellipse cx={180} cy={45} rx={5} ry={1.5} fill={DARK} />
        ) : (
          <path d="M174 44 Q180 49 186 42" stroke={DARK} strokeWidth={2} strokeLinecap="round" fill="none" />
        )}
      </g>

      <ellipse cx={92} cy={92} rx={56} ry={30} fill={`url(#${bodyFill})`} />
      <ellipse cx={90} cy={110} rx={36} ry={9} fill={BELLY} />
      <g fill={SPOT} opacity={0.85}>
        <ellipse cx={68} cy={80} rx={7} ry={5} />
        <ellipse cx={94} cy={75} rx={6} ry={4} />
        <ellipse cx={117} cy={88} rx={5} ry={4} />
        <ellipse cx={80} cy={97} rx={5} ry={3.5} />
        <ellipse cx={52} cy={95} rx={4} ry={3} />
      </g>

      <Leg x={130} y={110} angle={Math.sin(r) * stride.front} fill={BODY_TOP} />
      <Leg x={56} y={110} angle={Math.sin(r + Math.PI) * stride.hind} fill={BODY_TOP} />
    </svg>
  );
}
