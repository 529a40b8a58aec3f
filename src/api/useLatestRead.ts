import { useCallback, useEffect, useRef, useState } from 'react';
import { errorText } from '../lib/bridge';
import { useLatestRequest } from './latestRequest';

export interface LatestRead<T> {
  // The newest good answer; `initial` until there is one. A failed read
  // leaves it as it was.
  value: T;
  // From the start of a read to its answer, and before the first answer.
  loading: boolean;
  // Why the newest read failed; null after a good one.
  error: string | null;
  // Reads again; the answer replaces whatever an older read brings.
  reload: () => Promise<void>;
}

// A component's read of one thing: on mount and on every reload, with only
// the newest answer kept and nothing written once the component is gone.
export function useLatestRead<T>(read: () => Promise<T>, initial: T): LatestRead<T> {
  const requests = useLatestRequest();
  // The newest `read` is used, so a caller need not keep it stable.
  const reader = useRef(read);
  reader.current = read;
  const [value, setValue] = useState<T>(initial);
  const [loading, setLoading] = useState(true);
  const [error, setError] = useState<string | null>(null);

  const reload = useCallback(async () => {
    const request = requests.begin();
    setLoading(true);
    try {
      const next = await reader.current();
      if (!request.isCurrent()) return;
      setValue(next);
      setError(null);
    } catch (err) {
      if (!request.isCurrent()) return;
      setError(errorText(err));
    }
    setLoading(false);
  }, [requests]);

  useEffect(() => {
    void reload();
  }, [reload]);

  return { value, loading, error, reload };
}
