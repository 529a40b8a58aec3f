import { availableParallelism } from 'node:os';
import { defineConfig } from 'vite';
import react from '@vitejs/plugin-react';

// Which shared chunk a dependency goes into: the page framework and state
// store load with the first screen, animation separately, and the charting
// library only with the two pages that draw charts.
const chunkGroups: [string, RegExp][] = [
  ['motion', /[\\/]node_modules[\\/](framer-motion|motion-dom|motion-utils)[\\/]/],
  [
    'charts',
    /[\\/]node_modules[\\/](recharts|recharts-scale|victory-vendor|d3-[a-z-]+|internmap|lodash|react-smooth|fast-equals|decimal\.js-light|eventemitter3|tiny-invariant|react-is|prop-types)[\\/]/,
  ],
  [
    'vendor',
    /[\\/]node_modules[\\/](react|react-dom|scheduler|react-router|react-router-dom|@remix-run|zustand|use-sync-external-store|react-hot-toast|goober|clsx)[\\/]/,
  ],
];

// The native program embeds dist/ (scripts/embed-assets.mjs runs after the
// build). Development pages come from the server on port 1420, the address
// a development build of the native program loads.
export default defineConfig({
  plugins: [react()],
  clearScreen: false,
  server: {
    host: 'localhost',
    port: 1420,
    strictPort: true,
  },
  build: {
    outDir: 'dist',
    emptyOutDir: true,
    sourcemap: true,
    target: 'es2021',
    chunkSizeWarningLimit: 600,
    rollupOptions: {
      output: {
        manualChunks(id) {
          for (const [name, pattern] of chunkGroups) if (pattern.test(id)) return name;
          return undefined;
        },
      },
    },
  },
  test: {
    include: ['src/**/*.test.{ts,tsx}', 'tests/unit/**/*.test.ts'],
    environment: 'node',
    setupFiles: ['tests/unit/support/setup.ts'],
    // Page tests render the whole app; a busy machine must not fail them.
    testTimeout: 20_000,
    // A worker per core. Vitest keeps one core for itself by default, which
    // on a two-core machine halves the work done at once; its own process
    // is mostly idle while the workers run.
    maxWorkers: availableParallelism(),
    minWorkers: availableParallelism(),
  },
});
