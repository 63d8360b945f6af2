import { resolve } from 'node:path';
import { defineConfig } from 'vitest/config';
import react from '@vitejs/plugin-react';

// Two pages: the application window and the drag ghost. The build goes to dist/, from which
// the back end's build compresses every file into the program.
export default defineConfig({
  plugins: [react()],
  base: '/',
  build: {
    outDir: 'dist',
    emptyOutDir: true,
    assetsInlineLimit: 0,
    rollupOptions: {
      input: {
        index: resolve(__dirname, 'index.html'),
        ghost: resolve(__dirname, 'ghost.html'),
      },
    },
  },
  test: {
    globals: true,
    environment: 'jsdom',
    include: ['assets/**/*.test.{ts,tsx}'],
  },
});
