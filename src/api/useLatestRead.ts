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
  // True once any read has finished, good or failed; stays true while a
  // later read runs.
  read: boolean;
  // Reads again; the answer replaces whatever an older read brings. Answers
  // what it read, so a caller can act on it at once; null when the read
  // failed or a newer one took over (or the component is gone).
  reload: () => Promise<T | null>;
  // Writes what a change is known to have done, until the next answer
  // replaces it. A read in flight is not dropped for it.
  update: (change: (value: T) => T) => void;
}

export interface LatestReadOptions {
  // Told each failure of the newest read (a notice, say); a stale failure
  // is not told.
  onError?: (text: string) => void;
}

// A component's read of one thing: on mount and on every reload, with only
// the newest answer kept and nothing written once the component is gone.
export function useLatestRead<T>(read: () => Promise<T>, initial: T, options: LatestReadOptions = {}): LatestRead<T> {
  const requests = useLatestRequest();
  // The newest `read` and `onError` are used, so a caller need not keep
  // them stable.
  const reader = useRef(read);
  reader.current = read;
  const onError = useRef(options.onError);
  onError.current = options.onError;
  const [value, setValue] = useState<T>(initial);
  const [loading, setLoading] = useState(true);
  const [error, setError] = useState<string | null>(null);
  const [done, setDone] = useState(false);

  const reload = useCallback(async (): Promise<T | null> => {
    const request = requests.begin();
    setLoading(true);
    let answer: T | null = null;
    try {
      const next = await reader.current();
      if (!request.isCurrent()) return null;
      setValue(next);
      setError(null);
      answer = next;
    } catch (err) {
      if (!request.isCurrent()) return null;
      const text = errorText(err);
      setError(text);
      onError.current?.(text);
    }
    setLoading(false);
    setDone(true);
    return answer;
  }, [requests]);

  useEffect(() => {
    void reload();
  }, [reload]);

  return { value, loading, error, read: done, reload, update: setValue };
}
