import { describe, expect, it } from 'vitest';
import { timeAgo } from './time';

describe('timeAgo', () => {
  const now = 1_800_000_000_000;
  it.each([
    [59, 'just now'],
    [60, '1m ago'],
    [59 * 60 + 59, '59m ago'],
    [61 * 60, '1h ago'],
    [23 * 3600 + 3599, '23h ago'],
    [49 * 3600, '2d ago'],
    [-3600, 'just now'],
  ])('%i seconds ago reads %s', (seconds, text) => {
    expect(timeAgo(now / 1000 - seconds, now)).toBe(text);
  });

  it('a missing stamp is not read as 1970', () => {
    expect(timeAgo(Number.NaN, now)).toBe('—');
  });
});
