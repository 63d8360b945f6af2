import type { CSSProperties } from 'react';
import { FULL_STRIDE, Mascot } from './Mascot';
import { FarHills, GrassRow, Ground, TreeRow } from './scene_layers';
import { usePhase } from './use_phase';

// While an update downloads, the mascot runs across the night and eats a tree when it is done.

const STEP_MS = 55;
const STARS = 16;
const CRUMBS = 8;
const RUNNER_WIDTH = 110;
const PREY_WIDTH = 62;

export interface UpdateProgressSceneProps {
  progress?: number;
  height?: number;
  lang?: string;
}

/** Which moments of the story the progress has reached. */
function sceneMoments(p: number) {
  return {
    preyScared: p > 0.4 && p < 0.95,
    preyEaten: p > 0.93,
    chomping: p > 0.85 && p < 0.98,
    crumbsFlying: p > 0.92 && p < 0.99,
    done: p >= 1,
  };
}

function Stars() {
  return (
    <svg width={320} height={80} style={{ position: 'absolute', top: 0, left: 0 }} aria-hidden="true">
      {Array.from({ length: STARS }, (_, n) => (
        <circle
          key={n} cx={(53 * n + 23) % 320} cy={(37 * n + 11) % 80} r={n % 4 === 0 ? 1.2 : 0.7}
          fill="#ffffff" opacity={0.4 + 0.1 * (n % 5)}
        />
      ))}
    </svg>
  );
}

function Moon() {
  return (
    <div
      style={{
        position: 'absolute', top: 16, right: 28, width: 38, height: 38, borderRadius: '50%',
        background: 'radial-gradient(circle at 40% 40%, #fff7d6, #f5c668)',
        boxShadow: '0 0 18px 4px rgba(245, 198, 104, .35)',
      }}
    />
  );
}

function Prey({ centre, scared, eaten }: { centre: number; scared: boolean; eaten: boolean }) {
  return (
    <div
      style={{
        position: 'absolute', bottom: 26, left: `calc(${centre * 100}% - ${PREY_WIDTH / 2}px)`, width: PREY_WIDTH,
        opacity: eaten ? 0 : 1,
        transform: eaten ? 'translateY(20px) scale(.3)' : 'none',
        transformOrigin: '50% 100%',
        transition: 'opacity .25s, transform .4s',
      }}
    >
      <div style={{ transformOrigin: '50% 100%', animation: scared ? 'gcWobble .18s infinite' : undefined }}>
        <svg width={PREY_WIDTH} height={PREY_WIDTH * 1.25} viewBox="0 0 62 78" aria-hidden="true">
          <rect x={26} y={50} width={10} height={28} rx={2} fill="#6B4220" />
          <circle cx={31} cy={30} r={28} fill="#2F8A3E" />
          <circle cx={27} cy={26} r={22} fill="#3FA350" />
          <circle cx={22} cy={27} r={3.4} fill="#FFFFFF" />
          <circle cx={38} cy={27} r={3.4} fill="#FFFFFF" />
          <circle cx={22.6} cy={27.6} r={1.7} fill="#0B0E1A" />
          <circle cx={38.6} cy={27.6} r={1.7} fill="#0B0E1A" />
          {scared ? (
            <ellipse cx={30} cy={38} rx={3.5} ry={4.5} fill="#1B3A20" />
          ) : (
            <path d="M23 36 Q30 42 37 36" stroke="#1B3A20" strokeWidth={2} strokeLinecap="round" fill="none" />
          )}
        </svg>
      </div>
    </div>
  );
}

function Crumbs({ centre }: { centre: number }) {
  return (
    <>
      {Array.from({ length: CRUMBS }, (_, n) => (
        <span
          key={n}
          style={{
            position: 'absolute', bottom: 60, left: `calc(${centre * 100}% - 3px)`, width: 6, height: 6,
            borderRadius: '50%', background: n % 2 === 0 ? '#2F8A3E' : '#3FA350',
            animation: `gcCrumbFly .6s ease-out ${(0.04 * n).toFixed(2)}s both`,
            '--dx': `${(n - (CRUMBS - 1) / 2) * 5}px`,
          } as CSSProperties}
        />
      ))}
    </>
  );
}

function DoneBadge({ lang }: { lang: string }) {
  return (
    <div
      style={{
        position: 'absolute', top: 16, left: '50%', transform: 'translateX(-50%)', padding: '4px 12px',
        borderRadius: 999, border: '1px solid #4ADE80', background: 'rgba(74, 222, 128, .15)', color: '#4ADE80',
        fontSize: 11, fontWeight: 800, letterSpacing: '0.4px', whiteSpace: 'nowrap',
      }}
    >
      {lang === 'en' ? 'DONE · UPDATE DOWNLOADED' : 'ГОТОВО · ОБНОВЛЕНИЕ СКАЧАНО'}
    </div>
  );
}

export function UpdateProgressScene({ progress = 0, height = 170, lang = 'ru' }: UpdateProgressSceneProps) {
  const phase = usePhase(STEP_MS);
  const p = Math.min(1, Math.max(0, (Number.isFinite(progress) ? progress : 0) / 100));
  const moments = sceneMoments(p);
  const runnerCentre = 0.04 + 0.58 * p;
  const preyCentre = 0.78 - 0.06 * p;
  const lift = Math.abs(Math.sin(4 * Math.PI * phase)) * 3;

  return (
    <div
      style={{
        position: 'relative', width: '100%', height, overflow: 'hidden', borderRadius: 16,
        background: 'linear-gradient(180deg, #1a2540 0%, #2d3a5a 45%, #4a5573 80%, #6a6b7a 100%)',
      }}
    >
      <Moon />
      <Stars />
      <FarHills />
      <TreeRow />
      <Ground />
      <GrassRow />
      <Prey centre={preyCentre} scared={moments.preyScared} eaten={moments.preyEaten} />
      <div
        style={{
          position: 'absolute', bottom: 20, left: `${runnerCentre * 100}%`, width: 70, height: 8, borderRadius: '50%',
          background: 'radial-gradient(ellipse, rgba(210, 190, 160, .55), transparent 70%)',
          animation: 'gcDustPuff .32s infinite', transition: 'left .2s ease',
        }}
      />
      <div
        style={{
          position: 'absolute', bottom: 18, left: `calc(${runnerCentre * 100}% - ${RUNNER_WIDTH / 2}px)`,
          transform: `translateY(${-lift}px)`, transition: 'left .2s ease',
        }}
      >
        <Mascot phase={phase} width={RUNNER_WIDTH} stride={FULL_STRIDE} chomping={moments.chomping} />
      </div>
      {moments.crumbsFlying && <Crumbs centre={preyCentre} />}
      {moments.done && <DoneBadge lang={lang} />}
      <div
        style={{
          position: 'absolute', inset: 0, pointerEvents: 'none',
          background: 'radial-gradient(ellipse at center, transparent 55%, rgba(0, 0, 0, .4) 100%)',
        }}
      />
    </div>
  );
}
