import { Mascot, SMALL_STRIDE } from './Mascot';
import { PalmTree } from './PalmTree';
import { usePhase } from './use_phase';

const STEP_MS = 90;
const FROND_SWAY_DEGREES = 6;

/** The strip on top of the language block: the mascot and a palm chasing each other. */
export function LanguageRunners() {
  const phase = usePhase(STEP_MS);
  return (
    <div className="lang-runners">
      <div className="lang-runner-track">
        <div className="lang-runner palm">
          <PalmTree width={42} sway={Math.sin(2 * Math.PI * phase) * FROND_SWAY_DEGREES} />
        </div>
        <div className="lang-runner korvel">
          <Mascot phase={phase} width={46} stride={SMALL_STRIDE} />
        </div>
      </div>
    </div>
  );
}
