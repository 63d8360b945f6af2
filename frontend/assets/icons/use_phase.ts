import { useEffect, useState } from 'react';

const STEPS_PER_STRIDE = 8;

/** A stride phase in [0, 1) that advances by one eighth every `intervalMs` while mounted. */
export function usePhase(intervalMs: number): number {
  const [step, setStep] = useState(0);
  useEffect(() => {
    const timer = window.setInterval(() => setStep((s) => (s + 1) % STEPS_PER_STRIDE), intervalMs);
    return () => window.clearInterval(timer);
  }, [intervalMs]);
  return step / STEPS_PER_STRIDE;
}
