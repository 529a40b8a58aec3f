import { useCallback, useEffect, useRef, useState } from 'react';
import type { TweakStatus } from '../../api/types';
import { useQuillbright } from '../../store/QuillbrightContext';

export interface TweakStatuses {
  loading: boolean;
  // What each tweak read back; null where the read failed.
  statuses: Record<string, TweakStatus | null>;
  // A failed read counts as not applied.
  applied: Record<string, boolean>;
  reload: () => Promise<void>;
  // After a confirmed apply or restore, without reading everything again;
  // `current` is the value the command read back, when it sent one.
  setApplied: (tweakId: string, applied: boolean, current?: string) => void;
}

// Reads the status of every id at once when mounted (and on reload). Only
// the newest read may write, so a slow earlier reload cannot put back stale
// states.
export function useTweakStatuses(ids: readonly string[]): TweakStatuses {
  const { getTweakStatus } = useQuillbright();
  const key = ids.join('\u0000');
  const [loading, setLoading] = useState(true);
  const [statuses, setStatuses] = useState<Record<string, TweakStatus | null>>({});
  const [applied, setAppliedMap] = useState<Record<string, boolean>>({});
  const generation = useRef(0);

  const reload = useCallback(async () => {
    const mine = ++generation.current;
    const list = key === '' ? [] : key.split('\u0000');
    setLoading(true);
    const read = await Promise.all(
      list.map((id) =>
        getTweakStatus(id).then(
          (s) => s,
          () => null,
        ),
      ),
    );
    if (mine !== generation.current) return;
    const nextStatuses: Record<string, TweakStatus | null> = {};
    const nextApplied: Record<string, boolean> = {};
    list.forEach((id, i) => {
      nextStatuses[id] = read[i];
      nextApplied[id] = read[i]?.isApplied === true;
    });
    setStatuses(nextStatuses);
    setAppliedMap(nextApplied);
    setLoading(false);
  }, [key, getTweakStatus]);

  useEffect(() => {
    void reload();
    return () => {
      // Anything still in flight belongs to a page that is gone.
      generation.current += 1;
    };
  }, [reload]);

  const setApplied = useCallback((tweakId: string, value: boolean, current?: string) => {
    setAppliedMap((prev) => ({ ...prev, [tweakId]: value }));
    if (current !== undefined) {
      setStatuses((prev) => {
        const known = prev[tweakId];
        return known ? { ...prev, [tweakId]: { ...known, current, isApplied: value } } : prev;
      });
    }
  }, []);

  return { loading, statuses, applied, reload, setApplied };
}
