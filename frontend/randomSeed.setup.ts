// Every property test draws from the run's one seed (see vite.config.ts); a failure names it.
import fc from 'fast-check';
import { inject } from 'vitest';

declare module 'vitest' {
  export interface ProvidedContext {
    randomSeed: number;
  }
}

fc.configureGlobal({ seed: inject('randomSeed') });
