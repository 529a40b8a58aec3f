import { describe, expect, it } from 'vitest';
import { measured, textOr } from './reading';

describe('readings', () => {
  it.each([
    [4.2, true],
    [0, false],
    [null, false],
    [undefined, false],
    [Number.NaN, false],
  ])('%s is measured: %s', (n, expected) => {
    expect(measured(n)).toBe(expected);
  });

  it.each([
    ['Realtek', 'Realtek'],
    ['', 'N/A'],
    [null, 'N/A'],
  ])('%j reads %j', (value, shown) => {
    expect(textOr(value, 'N/A')).toBe(shown);
  });
});
