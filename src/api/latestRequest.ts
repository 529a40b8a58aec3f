import { useEffect, useMemo } from 'react';

export interface Request {
  // False once a newer request began or the owner went away: its answer is
  // stale and must not be written anywhere.
  isCurrent(): boolean;
}

export interface LatestRequests {
  begin(): Request;
  cancelAll(): void;
}

// "Newest request wins": answers can come back in any order, and only the
// answer to the last request begun may be kept.
export function latestRequests(): LatestRequests {
  let newest = 0;
  return {
    begin() {
      const mine = ++newest;
      return { isCurrent: () => mine === newest };
    },
    cancelAll() {
      newest += 1;
    },
  };
}

// The same for one component: leaving it makes every request in flight
// stale, so nothing writes into a page that is gone.
export function useLatestRequest(): LatestRequests {
  const requests = useMemo(latestRequests, []);
  useEffect(() => () => requests.cancelAll(), [requests]);
  return requests;
}
