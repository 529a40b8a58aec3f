// @vitest-environment jsdom
import { act, cleanup, render, screen } from '@testing-library/react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import SplashScreen from './SplashScreen';

// Frames are drawn when the test says so.
let frames: FrameRequestCallback[] = [];
function drawFrame() {
  const due = frames;
  frames = [];
  act(() => due.forEach((f) => f(performance.now())));
}

beforeEach(() => {
  vi.useFakeTimers();
  frames = [];
  vi.stubGlobal('requestAnimationFrame', (f: FrameRequestCallback) => frames.push(f));
  vi.stubGlobal('cancelAnimationFrame', () => {});
});
afterEach(() => {
  cleanup();
  vi.unstubAllGlobals();
  vi.useRealTimers();
});

// The timeline starts once the first frame is on screen.
function renderOnScreen(onComplete: () => void) {
  const view = render(<SplashScreen onComplete={onComplete} />);
  drawFrame();
  drawFrame();
  return view;
}

function states() {
  return screen.getAllByRole('listitem').map((li) => li.getAttribute('data-state'));
}

describe('SplashScreen', () => {
  it('walks the five steps and completes exactly once at 3.8 s', () => {
    const onComplete = vi.fn();
    const { rerender } = renderOnScreen(onComplete);
    expect(screen.getByTestId('splash-progress').textContent).toBe('0%');
    expect(states()).toEqual(['current', 'waiting', 'waiting', 'waiting', 'waiting']);

    act(() => vi.advanceTimersByTime(600));
    expect(states()).toEqual(['done', 'current', 'waiting', 'waiting', 'waiting']);

    act(() => vi.advanceTimersByTime(1800));
    expect(states()).toEqual(['done', 'done', 'done', 'done', 'current']);

    // A new handler from a re-render neither restarts nor doubles the timeline.
    const laterHandler = vi.fn();
    rerender(<SplashScreen onComplete={laterHandler} />);

    act(() => vi.advanceTimersByTime(600));
    expect(screen.getByTestId('splash-progress').textContent).toBe('100%');
    expect(states()[4]).toBe('current');

    act(() => vi.advanceTimersByTime(300));
    expect(states()).toEqual(['done', 'done', 'done', 'done', 'done']);
    expect(laterHandler).not.toHaveBeenCalled();

    act(() => vi.advanceTimersByTime(499));
    expect(laterHandler).not.toHaveBeenCalled();
    act(() => vi.advanceTimersByTime(1));
    expect(laterHandler).toHaveBeenCalledTimes(1);
    expect(onComplete).not.toHaveBeenCalled();

    act(() => vi.advanceTimersByTime(10000));
    expect(laterHandler).toHaveBeenCalledTimes(1);
    expect(screen.getByTestId('splash-progress').textContent).toBe('100%');
  });

  it('stops its timers when unmounted', () => {
    const onComplete = vi.fn();
    const { unmount } = renderOnScreen(onComplete);
    act(() => vi.advanceTimersByTime(3100));
    unmount();
    act(() => vi.advanceTimersByTime(5000));
    expect(onComplete).not.toHaveBeenCalled();
  });

  it('counts from the first frame drawn, or from its time limit when none is', () => {
    const onComplete = vi.fn();
    render(<SplashScreen onComplete={onComplete} />);
    // Mounted but not yet drawn: steps would pass unseen.
    act(() => vi.advanceTimersByTime(1500));
    expect(screen.getByTestId('splash-progress').textContent).toBe('0%');
    drawFrame();
    act(() => vi.advanceTimersByTime(300));
    expect(screen.getByTestId('splash-progress').textContent).toBe('0%');
    drawFrame();
    act(() => vi.advanceTimersByTime(300));
    expect(screen.getByTestId('splash-progress').textContent).toBe('10%');
    // The limit that has passed meanwhile starts no second timeline.
    act(() => vi.advanceTimersByTime(3500));
    expect(onComplete).toHaveBeenCalledTimes(1);
    act(() => vi.advanceTimersByTime(10000));
    expect(onComplete).toHaveBeenCalledTimes(1);

    cleanup();
    const never = vi.fn();
    render(<SplashScreen onComplete={never} />);
    act(() => vi.advanceTimersByTime(2000 + 3800 - 1));
    expect(never).not.toHaveBeenCalled();
    act(() => vi.advanceTimersByTime(1));
    expect(never).toHaveBeenCalledTimes(1);
  });
});
