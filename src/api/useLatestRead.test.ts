// @vitest-environment jsdom
import { act, renderHook } from '@testing-library/react';
import { describe, expect, it } from 'vitest';
import { useLatestRead } from './useLatestRead';

// Reads answered by hand, in any order.
function readsByHand() {
  const pending: { resolve: (v: string) => void; reject: (e: unknown) => void }[] = [];
  const read = () => new Promise<string>((resolve, reject) => pending.push({ resolve, reject }));
  return { read, pending };
}

describe('a component read where the newest answer wins', () => {
  it('reads on mount and keeps only the newest answer, whatever order the answers come in', async () => {
    const { read, pending } = readsByHand();
    const { result } = renderHook(() => useLatestRead(read, 'none'));
    expect(result.current).toMatchObject({ value: 'none', loading: true, error: null });
    expect(pending).toHaveLength(1);
    let second!: Promise<string | null>;
    act(() => {
      second = result.current.reload();
    });
    await act(async () => {
      pending[1].resolve('new');
      await second;
    });
    expect(result.current).toMatchObject({ value: 'new', loading: false });
    await act(async () => pending[0].resolve('old'));
    expect(result.current.value).toBe('new');
  });

  it('a read again answers what it read, null when a newer one took over or it failed; a known change stands until the next answer', async () => {
    const { read, pending } = readsByHand();
    const { result } = renderHook(() => useLatestRead(read, 'none'));
    await act(async () => pending[0].resolve('first'));
    act(() => result.current.update((v) => `${v}, changed`));
    expect(result.current.value).toBe('first, changed');
    let older!: Promise<string | null>;
    let newer!: Promise<string | null>;
    act(() => {
      older = result.current.reload();
      newer = result.current.reload();
    });
    await act(async () => {
      pending[2].resolve('newest');
      pending[1].resolve('older');
    });
    expect([await older, await newer, result.current.value]).toEqual([null, 'newest', 'newest']);
    let failed!: Promise<string | null>;
    act(() => {
      failed = result.current.reload();
    });
    await act(async () => pending[3].reject('Access is denied.'));
    expect([await failed, result.current.value]).toEqual([null, 'newest']);
  });

  it('a failure says why and keeps the last good value; the next good read clears it', async () => {
    const { read, pending } = readsByHand();
    const { result } = renderHook(() => useLatestRead(read, 'none'));
    await act(async () => pending[0].resolve('first'));
    let again!: Promise<string | null>;
    act(() => {
      again = result.current.reload();
    });
    await act(async () => {
      pending[1].reject('Access is denied.');
      await again;
    });
    expect(result.current).toMatchObject({ value: 'first', loading: false, error: 'Access is denied.' });
    act(() => {
      again = result.current.reload();
    });
    await act(async () => {
      pending[2].resolve('second');
      await again;
    });
    expect(result.current).toMatchObject({ value: 'second', error: null });
  });

  it('tells each failure of the newest read once, never a stale one, and counts the page as read from the first answer on', async () => {
    const { read, pending } = readsByHand();
    const told: string[] = [];
    const { result } = renderHook(() => useLatestRead(read, 'none', { onError: (text) => told.push(text) }));
    expect(result.current.read).toBe(false);
    let newer!: Promise<string | null>;
    act(() => {
      newer = result.current.reload();
    });
    await act(async () => pending[0].reject('stale failure'));
    expect(told).toEqual([]);
    expect(result.current.read).toBe(false);
    await act(async () => {
      pending[1].reject('Access is denied.');
      await newer;
    });
    expect(told).toEqual(['Access is denied.']);
    expect(result.current.read).toBe(true);
    act(() => {
      newer = result.current.reload();
    });
    // A later read running leaves the page read.
    expect(result.current).toMatchObject({ read: true, loading: true });
    await act(async () => {
      pending[2].reject('Access is denied.');
      await newer;
    });
    expect(told).toEqual(['Access is denied.', 'Access is denied.']);
  });
});
