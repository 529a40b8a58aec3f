import { describe, expect, it } from 'vitest';
import { appendCapped, clockLabel } from './history';

describe('appendCapped', () => {
  it('keeps the newest points, oldest first, dropping the first when one too many arrives', () => {
    let list: number[] = [];
    for (let i = 1; i <= 31; i += 1) list = appendCapped(list, i, 30);
    expect(list).toHaveLength(30);
    expect(list[0]).toBe(2);
    expect(list[29]).toBe(31);
  });

  it('never changes the list it was given', () => {
    const list = Object.freeze([1, 2, 3]);
    expect(appendCapped(list, 4, 3)).toEqual([2, 3, 4]);
    expect(list).toEqual([1, 2, 3]);
  });
});

describe('clockLabel', () => {
  it('gives two-digit fields, seconds only when asked', () => {
    const at = new Date(2024, 0, 2, 7, 5, 9);
    expect(clockLabel(at)).toMatch(/07.05/);
    expect(clockLabel(at)).not.toMatch(/09/);
    expect(clockLabel(at, true)).toMatch(/07.05.09/);
  });
});
