// Dangerous rows of the settings page act on a second click; the first only arms them.
import { useCallback, useState } from 'react';

export interface ArmedConfirmations {
  isArmed(id: string): boolean;
  /** Arms the row `id`, or runs `confirm` when it is armed already. */
  click(id: string, confirm: () => void): void;
  disarm(id: string): void;
}

/** Armed rows of one mounted settings page: none at mount, no time-out, all gone at unmount. */
export function useArmedConfirmations(): ArmedConfirmations {
  const [armed, setArmed] = useState<ReadonlySet<string>>(() => new Set());
  const disarm = useCallback((id: string) => {
    setArmed((old) => {
      if (!old.has(id)) return old;
      const next = new Set(old);
      next.delete(id);
      return next;
    });
  }, []);
  const click = useCallback(
    (id: string, confirm: () => void) => {
      if (armed.has(id)) confirm();
      else setArmed((old) => new Set(old).add(id));
    },
    [armed],
  );
  return { isArmed: (id) => armed.has(id), click, disarm };
}
