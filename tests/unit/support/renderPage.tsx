// Renders the real app at one route on the fake bridge, as a window would:
// provider (with its start-up sequence), shell and the lazily loaded page.
import { act, cleanup, render, screen, waitFor } from '@testing-library/react';
import { afterEach, vi } from 'vitest';
import { MemoryRouter, useLocation } from 'react-router-dom';
import App from '../../../src/App';
import { setDialogs } from '../../../src/lib/dialogs';
import { resetAppStore, useAppStore, type AppState } from '../../../src/store/appStore';
import { QuillbrightProvider } from '../../../src/store/QuillbrightContext';
import { resetSnapshotStore } from '../../../src/store/snapshotStore';
import { resetUsageHistory } from '../../../src/store/usageHistory';
import { resetTweakStore } from '../../../src/features/tweaks/tweakStore';
import { resetCategoryNames } from '../../../src/features/tweaks/categoryNames';
import { useAiModel } from '../../../src/store/aiModel';
import { fakeBridge, type FakeBridge } from './fakeBridge';

type Answers<T> = T[] | ((text: string) => T);

export interface RenderPageOptions {
  // Set up replies before the page starts (start-up commands included).
  bridge?: (bridge: FakeBridge) => void;
  // Store fields to start from, after the defaults.
  store?: Partial<AppState>;
  // Answers to confirmation and text questions, in order (or a function of
  // the question). A question with no answer left is cancelled.
  dialogs?: { confirm?: Answers<boolean>; prompt?: Answers<string | null> };
  // Fake timers that still follow real time (default on).
  fakeTimers?: boolean;
}

function answerer<T>(answers: Answers<T> | undefined, fallback: T, asked: string[]) {
  const queue = Array.isArray(answers) ? [...answers] : null;
  return (text: string): T => {
    asked.push(text);
    if (typeof answers === 'function') return answers(text);
    return queue && queue.length > 0 ? (queue.shift() as T) : fallback;
  };
}

let currentPath = '';
function LocationProbe() {
  currentPath = useLocation().pathname;
  return null;
}

export async function renderPage(route: string, options: RenderPageOptions = {}) {
  fakeBridge.reset();
  resetAppStore();
  resetSnapshotStore();
  resetUsageHistory();
  resetTweakStore();
  resetCategoryNames();
  useAiModel.setState({ loaded: null });
  options.bridge?.(fakeBridge);
  if (options.store) useAppStore.setState(options.store);
  const asked = { confirm: [] as string[], prompt: [] as string[] };
  setDialogs({
    yesNo: answerer(options.dialogs?.confirm, false, asked.confirm),
    text: answerer(options.dialogs?.prompt, null, asked.prompt),
  });
  if (options.fakeTimers !== false) vi.useFakeTimers({ shouldAdvanceTime: true });

  const utils = render(
    <MemoryRouter initialEntries={[route]} future={{ v7_startTransition: true, v7_relativeSplatPath: true }}>
      <QuillbrightProvider>
        <App />
        <LocationProbe />
      </QuillbrightProvider>
    </MemoryRouter>,
  );
  // The page's chunk loads asynchronously behind the loading screen; its
  // first import is compiled on the spot, which takes seconds on a busy
  // machine.
  await waitFor(
    () => {
      if (screen.queryByText('Loading...')) throw new Error('still loading');
    },
    { timeout: 15_000 },
  );
  return {
    ...utils,
    bridge: fakeBridge,
    asked,
    store: useAppStore,
    path: () => currentPath,
    notifications: () => useAppStore.getState().notifications,
    // Moves fake time on and lets every reply and render that follows settle.
    advance: (ms: number) => act(() => vi.advanceTimersByTimeAsync(ms)),
    // Lets pending replies land without moving time.
    flush: () => act(() => vi.advanceTimersByTimeAsync(0)),
  };
}

afterEach(() => {
  cleanup();
  setDialogs(null);
  vi.useRealTimers();
});
