// @vitest-environment jsdom
import { act, cleanup, fireEvent, render, screen } from '@testing-library/react';
import { afterEach, describe, expect, it, vi } from 'vitest';
import DetailRow from './DetailRow';
import RetryCard from './RetryCard';

afterEach(() => {
  cleanup();
  vi.useRealTimers();
  Reflect.deleteProperty(navigator, 'clipboard');
});

function clipboard(write: (text: string) => Promise<void>) {
  const writeText = vi.fn(write);
  Object.defineProperty(navigator, 'clipboard', { value: { writeText }, configurable: true });
  return writeText;
}

describe('DetailRow', () => {
  it('copies the whole value and shows on the button what the clipboard did, for a while', async () => {
    vi.useFakeTimers();
    let accept = true;
    const writes = clipboard(async () => {
      if (!accept) throw new DOMException('Document is not focused', 'NotAllowedError');
    });
    // jsdom has no copy command either: a refused write stays refused.
    document.execCommand = vi.fn(() => false);
    const long = 'AMD Ryzen 7 7800X3D 8-Core Processor with a very long name indeed';
    render(<DetailRow label="Name" value={long} copyable />);
    const button = screen.getByRole('button');
    expect(button.title).toBe('Copy to clipboard');

    await act(async () => fireEvent.click(button));
    expect(writes).toHaveBeenLastCalledWith(long);
    expect(button.dataset.copyState).toBe('copied');
    await act(async () => vi.advanceTimersByTime(2000));
    expect(button.dataset.copyState).toBe('idle');

    accept = false;
    await act(async () => fireEvent.click(button));
    expect(button.dataset.copyState).toBe('refused');
    expect(button.title).toBe('The clipboard refused the text');
  });

  it.each([
    [false, 'truncate'],
    [true, 'break-words'],
  ])('wrap=%s lays a long value out with %s, and has no copy button unless asked', (wrap, cls) => {
    render(<DetailRow label="Motherboard" value="ASUSTeK COMPUTER INC. TUF GAMING B650-PLUS WIFI" wrap={wrap} />);
    expect(screen.getByTestId('row-value').className).toContain(cls);
    expect(screen.getByTestId('row-value').title).toBe('ASUSTeK COMPUTER INC. TUF GAMING B650-PLUS WIFI');
    expect(screen.queryByRole('button')).toBeNull();
  });
});

describe('RetryCard', () => {
  it.each([
    ['with a heading', 'Failed to load system info'],
    ['without one', undefined],
  ])('%s shows the failure text and Retry asks again', (_name, heading) => {
    const onRetry = vi.fn();
    render(<RetryCard heading={heading} message="Could not read live system information." onRetry={onRetry} />);
    expect(screen.getByRole('alert').textContent).toContain('Could not read live system information.');
    if (heading) expect(screen.getByRole('heading', { name: heading })).toBeTruthy();
    fireEvent.click(screen.getByRole('button', { name: 'Retry' }));
    expect(onRetry).toHaveBeenCalledTimes(1);
  });
});
