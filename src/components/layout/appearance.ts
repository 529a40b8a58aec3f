import { useSyncExternalStore } from 'react';
import { useAppStore, type Theme } from '../../store/appStore';

export type Look = 'dark' | 'light';

const DARK_QUERY = '(prefers-color-scheme: dark)';

export function lookFor(theme: Theme, systemPrefersDark: boolean): Look {
  if (theme === 'system') return systemPrefersDark ? 'dark' : 'light';
  return theme;
}

function systemQuery(): MediaQueryList | null {
  try {
    return typeof window.matchMedia === 'function' ? window.matchMedia(DARK_QUERY) : null;
  } catch {
    return null;
  }
}

// Puts the chosen look and the motion switch on the document element, where
// the stylesheet's custom properties and the no-motion rule key off them.
function apply(root: HTMLElement, look: Look, animations: boolean) {
  root.dataset.theme = look;
  root.style.colorScheme = look;
  if (animations) delete root.dataset.motion;
  else root.dataset.motion = 'off';
}

// Applies the store's theme and animation choice now (before the first
// drawing, so no other look flashes by) and on every change after, with
// "System" following the system's preference while the window is open.
export function followAppearance(store: typeof useAppStore, root: HTMLElement = document.documentElement): () => void {
  const query = systemQuery();
  const update = () => {
    const { theme, animations } = store.getState();
    // Without the query (an old engine), the design's own dark look stands.
    apply(root, lookFor(theme, query ? query.matches : true), animations);
  };
  update();
  const unsubscribe = store.subscribe((s, prev) => {
    if (s.theme !== prev.theme || s.animations !== prev.animations) update();
  });
  query?.addEventListener('change', update);
  return () => {
    unsubscribe();
    query?.removeEventListener('change', update);
  };
}

function subscribeSystem(onChange: () => void): () => void {
  const query = systemQuery();
  query?.addEventListener('change', onChange);
  return () => query?.removeEventListener('change', onChange);
}

const systemPrefersDark = () => systemQuery()?.matches ?? true;

// The look `theme` shows now, redrawn when the system's preference changes.
export function useShownLook(theme: Theme): Look {
  const dark = useSyncExternalStore(subscribeSystem, systemPrefersDark, () => true);
  return lookFor(theme, dark);
}
