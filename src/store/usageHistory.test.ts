import { describe, expect, it } from 'vitest';
import { reply } from '../../tests/unit/support/fakeBridge';
import type { SystemInfo } from '../api/types';
import { everyStep, sampleInto, withinSpan, type UsagePoint } from './usageHistory';

const info = reply<SystemInfo>('get_system_info');
const at = (list: UsagePoint[]) => list.map((p) => p.at);

describe('usage history sampler', () => {
  it.each([
    ['the first tick takes one point', [], 10_000, 60_000, [10_000]],
    ['a tick on time adds one', [9_000], 10_000, 60_000, [9_000, 10_000]],
    ['a tick early adds none', [9_500], 10_000, 60_000, [9_500]],
    ['a tick 3 s late fills the missed seconds', [7_000], 10_000, 60_000, [7_000, 8_000, 9_000, 10_000]],
    ['a late tick keeps the second grid', [9_000], 10_200, 60_000, [9_000, 10_000]],
    ['an early tick after a late one still counts its second', [9_000, 10_000], 11_100, 60_000, [9_000, 10_000, 11_000]],
    ['a long sleep fills no more than the span', [0], 1_000_000, 3_000, [998_000, 999_000, 1_000_000]],
    ['points older than the span fall out', [1_000, 2_000, 3_000], 4_000, 2_000, [3_000, 4_000]],
  ])('%s', (_name, before, now, span, expected) => {
    const points = before.map((t) => ({ at: t, cpu: 1, ram: 1 }));
    expect(at(sampleInto(points, info, now, span))).toEqual(expected);
  });

  it('keeps only the span asked for, newest last', () => {
    const points = [1, 2, 3, 4, 5].map((s) => ({ at: s * 1000, cpu: s, ram: s }));
    expect(at(withinSpan(points, 5000, 2000))).toEqual([4000, 5000]);
    expect(withinSpan(points, 50_000, 2000)).toEqual([]);
  });
});

describe('a slower view of the history', () => {
  it('keeps the same grid points while the newest second moves on', () => {
    const points = (from: number, to: number) =>
      Array.from({ length: to - from + 1 }, (_, i) => ({ at: (from + i) * 1000 + 250, cpu: 0, ram: 0 }));
    expect(at(everyStep(points(1, 12), 5000))).toEqual([5250, 10_250]);
    // One second later the view has not changed; five later it has one more.
    expect(at(everyStep(points(2, 13), 5000))).toEqual([5250, 10_250]);
    expect(at(everyStep(points(6, 17), 5000))).toEqual([10_250, 15_250]);
    expect(at(everyStep(points(1, 3), 1000))).toEqual([1250, 2250, 3250]);
  });
});
