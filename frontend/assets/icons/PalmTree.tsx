// The palm that chases the mascot in the language block, on a 60 by 70 grid.

const TRUNK = '#8B5A2B';
const TRUNK_RING = '#6B4220';
const FROND = '#3FA350';
const FROND_DARK = '#2F8A3E';
const COCONUT = '#5A3A1A';

const FROND_ANGLES = [-165, -120, -90, -60, -15];
const CROWN_X = 32;
const CROWN_Y = 28;

export function PalmTree({ width, sway }: { width: number; sway: number }) {
  return (
    <svg width={width} height={(width * 70) / 60} viewBox="0 0 60 70" aria-hidden="true">
      <path d="M27 70 Q25 48 32 28 L35 29 Q30 48 33 70 Z" fill={TRUNK} />
      <g stroke={TRUNK_RING} strokeWidth={1}>
        <line x1={26} y1={60} x2={33} y2={60} />
        <line x1={26} y1={49} x2={32} y2={49} />
        <line x1={27} y1={39} x2={33} y2={39} />
      </g>
      <g transform={`rotate(${sway} ${CROWN_X} ${CROWN_Y})`}>
        {FROND_ANGLES.map((angle, i) => (
          <path
            key={angle}
            d={`M${CROWN_X} ${CROWN_Y} q11 -4 22 1 q-11 3.5 -22 -1 Z`}
            transform={`rotate(${angle} ${CROWN_X} ${CROWN_Y})`}
            fill={i % 2 === 0 ? FROND : FROND_DARK}
            stroke={FROND_DARK}
            strokeWidth={0.6}
          />
        ))}
        <circle cx={30} cy={31} r={2.6} fill={COCONUT} />
        <circle cx={35} cy={31.5} r={2.6} fill={COCONUT} />
      </g>
    </svg>
  );
}
