import { describe, expect, it } from 'vitest';
import { barWidth, percentOf } from './percent';
import { clockText, gbOfText, gbText, gigabytes, formatBytes, exportFileName, temperatureText } from './format';

describe('percentOf', () => {
  it.each([
    [50, 200, 25],
    [0, 100, 0],
    [5, 0, 0],
    [5, -10, 0],
    [5, Number.NaN, 0],
    [5, Number.POSITIVE_INFINITY, 0],
    [Number.NaN, 100, 0],
    [null, 100, 0],
    [5, undefined, 0],
  ])('%s of %s is %s %%', (part, total, expected) => {
    expect(percentOf(part as number, total as number)).toBe(expected);
  });

  it('bar widths stay inside 0..100', () => {
    expect([barWidth(-3), barWidth(42.5), barWidth(130), barWidth(Number.NaN)]).toEqual(['0%', '42.5%', '100%', '0%']);
  });
});

describe('sizes', () => {
  it.each([
    [0, '0.0', '0 B'],
    [1023, '0.0', '1023 B'],
    [1536, '0.0', '1.5 KB'],
    [17179869184, '16.0', '16.0 GB'],
    [Number.NaN, '0.0', '0 B'],
  ])('%s bytes', (bytes, gb, text) => {
    expect(gigabytes(bytes)).toBe(gb);
    expect(formatBytes(bytes)).toBe(text);
  });

  it('names exported files by kind and time', () => {
    expect(exportFileName('hardware', 1700000000123)).toBe('quillbright-hardware-1700000000123.json');
  });

  it.each([
    [3.594, '3.6 GHz', '4°C'],
    [45.5, '45.5 GHz', '46°C'],
    [0, null, null],
    [null, null, null],
    [Number.NaN, null, null],
  ])('a clock or temperature of %s reads %s / %s; one not measured is left to the view', (n, clock, heat) => {
    expect(clockText(n)).toBe(clock);
    expect(temperatureText(n)).toBe(heat);
  });

  it('writes memory sizes in GB alone and as a part of a whole', () => {
    expect(gbText(17_070_000_000)).toBe('15.9 GB');
    expect(gbText(undefined)).toBe('0.0 GB');
    expect(gbOfText(8 * 1024 ** 3, 16 * 1024 ** 3)).toBe('8.0 / 16.0 GB');
  });
});
