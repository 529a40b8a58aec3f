import { useEffect } from 'react';
import { loadTweaks, useTweakStore, type TweakState } from './tweakStore';

// The live catalogue for a page: read afresh each time the page opens, so a
// page never shows a state from before a change made elsewhere.
export function useTweaks(): TweakState & { reload: () => Promise<void> } {
  useEffect(() => {
    void loadTweaks();
  }, []);
  const catalogue = useTweakStore((s) => s.catalogue);
  const loading = useTweakStore((s) => s.loading);
  const error = useTweakStore((s) => s.error);
  const read = useTweakStore((s) => s.read);
  return { catalogue, loading, error, read, reload: loadTweaks };
}
