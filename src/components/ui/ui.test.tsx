// @vitest-environment jsdom
import { describe, expect, it } from 'vitest';
import { describeThrown } from '../ErrorBoundary';
import { placeTooltip } from './tooltipPlacement';

describe('placeTooltip', () => {
  const view = { width: 1400, height: 900 };
  const size = { width: 320, height: 40 };
  it.each([
    ['bottom centre', { top: 10, left: 600, width: 40, height: 30 }, 'bottom', 'center', { top: 48, left: 460 }],
    ['top start', { top: 100, left: 600, width: 40, height: 30 }, 'top', 'start', { top: 52, left: 600 }],
    ['right end', { top: 100, left: 600, width: 40, height: 30 }, 'right', 'end', { top: 90, left: 648 }],
    ['left centre', { top: 100, left: 600, width: 40, height: 30 }, 'left', 'center', { top: 95, left: 272 }],
    // The privilege chip at the right end of the top bar: kept 8 px inside.
    ['against the right edge', { top: 12, left: 1330, width: 60, height: 30 }, 'bottom', 'center', { top: 50, left: 1072 }],
    ['against the left edge', { top: 12, left: 2, width: 20, height: 30 }, 'bottom', 'center', { top: 50, left: 8 }],
    ['against the bottom edge', { top: 870, left: 600, width: 40, height: 20 }, 'bottom', 'center', { top: 852, left: 460 }],
  ] as const)('%s', (_name, trigger, side, align, expected) => {
    expect(placeTooltip(trigger, size, side, align, view)).toEqual(expected);
  });
});

describe('describeThrown', () => {
  const hostile = new Proxy(
    {},
    {
      get() {
        throw new Error('trap');
      },
    },
  );
  it.each([
    ['an Error', new Error('bad render'), 'bad render'],
    ['a text', 'plain', 'plain'],
    ['a number', 42, '42'],
    ['null', null, 'null'],
    ['an object', { code: 7 }, '{"code":7}'],
    ['an object without a prototype', Object.create(null), '{}'],
    ['a proxy that throws on every read', hostile, 'An unreadable value was thrown'],
  ])('%s', (_name, value, text) => {
    expect(describeThrown(value)).toBe(text);
  });
});

describe('Tooltip while disabled', () => {
  it('stays hidden, and an open tip closes when its trigger becomes disabled', async () => {
    const { act, fireEvent, render, screen } = await import('@testing-library/react');
    const { default: Tooltip } = await import('./Tooltip');
    const view = (disabled: boolean) => (
      <Tooltip content="Notifications" delay={0} disabled={disabled}>
        <button type="button">Bell</button>
      </Tooltip>
    );
    const { rerender } = render(view(false));
    fireEvent.mouseEnter(screen.getByRole('button', { name: 'Bell' }).parentElement!);
    await act(() => new Promise((r) => setTimeout(r, 10)));
    expect(screen.queryByRole('tooltip')).not.toBeNull();
    rerender(view(true));
    expect(screen.queryByRole('tooltip')).toBeNull();
    fireEvent.mouseLeave(screen.getByRole('button', { name: 'Bell' }).parentElement!);
    fireEvent.mouseEnter(screen.getByRole('button', { name: 'Bell' }).parentElement!);
    await act(() => new Promise((r) => setTimeout(r, 10)));
    expect(screen.queryByRole('tooltip')).toBeNull();
  });
});
