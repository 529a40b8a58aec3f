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
    let second!: Promise<void>;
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

  it('a failure says why and keeps the last good value; the next good read clears it', async () => {
    const { read, pending } = readsByHand();
    const { result } = renderHook(() => useLatestRead(read, 'none'));
    await act(async () => pending[0].resolve('first'));
    let again!: Promise<void>;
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
});
