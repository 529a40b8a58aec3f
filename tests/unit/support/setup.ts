// Runs before every test file: pages and the bridge see a window host (the
// fake one) from their first import on, with a working local storage.
import { afterEach } from 'vitest';
import { fakeBridge } from './fakeBridge';
// Chart containers measure themselves with a ResizeObserver, which jsdom
// lacks; every page that draws a chart needs the stand-in.
import './resizeObserver';

if (typeof window !== 'undefined') {
  Object.defineProperty(window, '__QUILLBRIGHT__', { value: fakeBridge, configurable: true, writable: true });
}

// The worker reads vitest's answers to its progress reports only when its
// event loop comes round, and counts a report unanswered after 60 s. Tests
// that run synchronous work (child processes through spawnSync, say) pass
// from one to the next without the loop coming round, so on a busy machine
// a file of them fails the run with 'Timeout calling "onTaskUpdate"' though
// every test passed. One turn of the loop after each test reads the answers.
// The real setImmediate, taken before any test can replace it with a fake.
const { setImmediate: nextTurn } = globalThis;
afterEach(() => new Promise<void>((resolve) => nextTurn(() => resolve())));
