import { availableParallelism } from 'node:os';
import { resolve } from 'node:path';
import { defineConfig } from 'vitest/config';
import react from '@vitejs/plugin-react';

// The seed of every randomised check: fixed, so that one tree has one verdict; another is drawn
// with FM_TEST_SEED=<number>.
const randomSeed = Number(process.env.FM_TEST_SEED ?? 1);

// Two pages: the application window and the drag ghost. The build goes to dist/, from which
// the back end's build compresses every file into the program.
export default defineConfig(({ mode }) => {
  if (mode === 'test') console.log(`randomised checks draw from seed ${randomSeed} (FM_TEST_SEED)`);
  return {
    plugins: [react()],
    base: '/',
    build: {
      outDir: 'dist',
      emptyOutDir: true,
      assetsInlineLimit: 0,
      // The web view preloads modules itself: a polyfill would be one more request before the start.
      modulePreload: { polyfill: false },
      rollupOptions: {
        input: {
          index: resolve(import.meta.dirname, 'index.html'),
          ghost: resolve(import.meta.dirname, 'ghost.html'),
        },
      },
    },
    test: {
      globals: true,
      environment: 'jsdom',
      include: ['assets/**/*.test.{ts,tsx}'],
      // A limit for a test that waits, not a measure: a busy machine takes many times as long.
      testTimeout: 60_000,
      hookTimeout: 60_000,
      setupFiles: ['./randomSeed.setup.ts', './translations.setup.ts', './deferredViews.setup.ts'],
      // One worker per core but one, and two at the least: on two cores the runner's own process
      // mostly waits, and one worker left a core idle.
      maxWorkers: Math.max(availableParallelism() - 1, 2),
      provide: { randomSeed },
    },
  };
});
