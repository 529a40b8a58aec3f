// jsdom has no ResizeObserver; chart containers ask for one. This stand-in
// never reports a size, so charts draw nothing, while the page around them
// renders as it would.
class StillResizeObserver {
  observe(): void {}
  unobserve(): void {}
  disconnect(): void {}
}

if (typeof globalThis.ResizeObserver === 'undefined') {
  (globalThis as { ResizeObserver?: unknown }).ResizeObserver = StillResizeObserver;
}
