import type { CSSProperties, ReactNode } from 'react';

// The scrolling backdrop of the update scene: hills, trees and grass, each an endless strip.

interface ScrollingLayerProps {
  style: CSSProperties;
  seconds: number;
  children: ReactNode;
}

/** Draws `children` twice side by side and slides the pair left by one copy per cycle. */
function ScrollingLayer({ style, seconds, children }: ScrollingLayerProps) {
  return (
    <div style={{ position: 'absolute', left: 0, width: '100%', overflow: 'visible', ...style }}>
      <div style={{ display: 'flex', width: '200%', height: '100%', animation: `gcScrollX ${seconds}s linear infinite` }}>
        <div style={{ width: '50%', height: '100%', position: 'relative' }}>{children}</div>
        <div style={{ width: '50%', height: '100%', position: 'relative' }}>{children}</div>
      </div>
    </div>
  );
}

export function FarHills() {
  // Both silhouettes start and end at the same height, so two copies join without a seam.
  return (
    <ScrollingLayer style={{ top: 70, height: 120 }} seconds={40}>
      <svg width="100%" height="100%" viewBox="0 0 400 120" preserveAspectRatio="none" aria-hidden="true">
        <path d="M0 40 C50 10 90 15 140 35 C190 55 230 5 290 20 C340 32 370 50 400 40 V120 H0 Z" fill="#2a3552" />
        <path d="M0 62 C40 45 80 50 120 62 C170 78 210 38 260 50 C310 62 350 72 400 62 V120 H0 Z" fill="#1f2842" />
      </svg>
    </ScrollingLayer>
  );
}

const TREE_DARK = '#141d2e';
const TREE_SHADE = '#1b263b';

function Pine() {
  return (
    <svg width="100%" height="100%" viewBox="0 0 100 160" aria-hidden="true">
      <rect x={45} y={130} width={10} height={30} fill={TREE_DARK} />
      <path d="M50 0 L80 60 H62 L90 105 H68 L98 140 H2 L32 105 H10 L38 60 H20 Z" fill={TREE_SHADE} />
    </svg>
  );
}

function BroadLeaf() {
  return (
    <svg width="100%" height="100%" viewBox="0 0 100 160" aria-hidden="true">
      <rect x={44} y={90} width={12} height={70} fill={TREE_DARK} />
      <circle cx={50} cy={62} r={42} fill={TREE_SHADE} />
      <circle cx={30} cy={82} r={24} fill={TREE_SHADE} />
      <circle cx={72} cy={80} r={26} fill={TREE_SHADE} />
    </svg>
  );
}

const TREE_SCALES = [0.5, 0.45, 0.55, 0.48, 0.52, 0.46];

export function TreeRow() {
  return (
    <ScrollingLayer style={{ bottom: 0, height: 90 }} seconds={14}>
      <div style={{ display: 'flex', justifyContent: 'space-around', alignItems: 'flex-end', height: '100%' }}>
        {TREE_SCALES.map((scale, i) => (
          <div key={i} style={{ width: 100 * scale, height: 160 * scale }}>
            {i % 2 === 0 ? <Pine /> : <BroadLeaf />}
          </div>
        ))}
      </div>
    </ScrollingLayer>
  );
}

export function Ground() {
  return (
    <div
      style={{
        position: 'absolute', left: 0, right: 0, bottom: 0, height: 50,
        background: 'linear-gradient(180deg, #1a2218, #0E1320)',
      }}
    />
  );
}

const TUFTS = 22;

export function GrassRow() {
  return (
    <ScrollingLayer style={{ bottom: 30, height: 20 }} seconds={6}>
      <div style={{ display: 'flex', justifyContent: 'space-around', alignItems: 'flex-end', height: '100%' }}>
        {Array.from({ length: TUFTS }, (_, i) => (
          <svg key={i} width={10} height={i % 3 === 0 ? 12 : 9} viewBox="0 0 10 12" preserveAspectRatio="none" aria-hidden="true">
            <path d="M1 12 Q2 5 0 1 Q4 6 4 12 Z M4 12 Q5 3 6 0 Q7 6 7 12 Z M6 12 Q8 6 10 3 Q9 8 9 12 Z" fill="#2c4a2a" />
          </svg>
        ))}
      </div>
    </ScrollingLayer>
  );
}
