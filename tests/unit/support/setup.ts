// Runs before every test file: pages and the bridge see a window host (the
// fake one) from their first import on, with a working local storage.
import { fakeBridge } from './fakeBridge';
// Chart containers measure themselves with a ResizeObserver, which jsdom
// lacks; every page that draws a chart needs the stand-in.
import './resizeObserver';

if (typeof window !== 'undefined') {
  Object.defineProperty(window, '__QUILLBRIGHT__', { value: fakeBridge, configurable: true, writable: true });
}
