// @vitest-environment jsdom
import { act, configure, fireEvent, screen, waitFor, within } from '@testing-library/react';
import { afterEach, beforeAll, describe, expect, it, vi } from 'vitest';
import { renderPage } from '../../tests/unit/support/renderPage';
import { NOT_AVAILABLE_REASON } from '../features/tweaks/tweakRules';
import { drawBenchmark, historyChange } from './performance/benchmark';

// Load the page's chunk once up front and give replies time to land, so a
// busy machine does not fail these tests on timing alone.
configure({ asyncUtilTimeout: 5000 });
beforeAll(() => import('./Performance'), 30_000);
afterEach(() => {
  vi.restoreAllMocks();
});

async function open(options: Parameters<typeof renderPage>[1] = {}) {
  const page = await renderPage('/performance', options);
  // The metrics and profiles have loaded once the cards are drawn.
  await screen.findAllByTestId('metric-card');
  return page;
}
const tab = (name: string) => fireEvent.click(screen.getByRole('tab', { name }));

describe('Performance: pure parts', () => {
  it.each([
    [0, { score: 8000, cpuScore: 2000, memoryScore: 2000, diskScore: 2000, latencyScore: 2000 }],
    [0.5, { score: 9000, cpuScore: 2250, memoryScore: 2250, diskScore: 2250, latencyScore: 2250 }],
    [0.9999999999, { score: 9999, cpuScore: 2499, memoryScore: 2499, diskScore: 2499, latencyScore: 2499 }],
    // A generator that ever answered 1 still stays inside the ranges.
    [1, { score: 9999, cpuScore: 2499, memoryScore: 2499, diskScore: 2499, latencyScore: 2499 }],
  ])('benchmark scores for random() = %s', (r, expected) => {
    expect(drawBenchmark(() => r, 42)).toEqual({ ...expected, timestamp: 42 });
  });

  it.each([
    [9847, 8923, { text: '+924', rise: true }],
    [8923, 9156, { text: '-233', rise: false }],
    [9000, 9000, { text: '0', rise: false }],
    [9156, undefined, null],
  ])('history change %i after %s', (score, older, expected) => {
    expect(historyChange(score, older)).toEqual(expected);
  });
});

describe('Performance: profiles', () => {
  it('a profile with no catalogue tweak is not available and sends nothing; one with some runs only those', async () => {
    const page = await open();
    tab('Profiles');
    await waitFor(() => expect(screen.getAllByText('Not available')).toHaveLength(3));
    for (const name of ['Maximum Performance', 'Balanced', 'Power Saver']) {
      expect((screen.getByRole('button', { name: `Apply Profile ${name}` }) as HTMLButtonElement).disabled).toBe(true);
    }
    const competitive = screen.getByRole('button', { name: 'Apply Profile Competitive Gaming' });
    fireEvent.click(competitive);
    fireEvent.click(competitive);
    await waitFor(() => expect(page.notifications()).toHaveLength(1));
    expect(page.bridge.callsOf('apply_tweak')).toEqual([{ tweakId: 'network-throttling' }]);
    expect(page.notifications()[0]).toMatchObject({
      type: 'info',
      message: 'Competitive Gaming: Applied 1 of 6 tweaks; 5 skipped (not available in this version).',
    });
  });

  it('a read-back mismatch stops the run, with the command text', async () => {
    const page = await open({
      bridge: (b) =>
        b.answer('apply_tweak', (args: Record<string, unknown>) =>
          args.tweakId === 'network-throttling'
            ? { success: false, message: "Tweak 'Disable Network Throttling' written but verification read a different value" }
            : { success: true, message: 'ok' },
        ),
    });
    tab('Profiles');
    const button = screen.getByRole('button', { name: 'Apply Profile Competitive Gaming' }) as HTMLButtonElement;
    await waitFor(() => expect(button.disabled).toBe(false));
    fireEvent.click(button);
    await waitFor(() => expect(page.notifications()).toHaveLength(1));
    expect(page.notifications()[0].message).toBe(
      "Applied 0 of 6 tweaks; 5 skipped (not available in this version); 1 failed. Failed: Disable Network Throttling (Tweak 'Disable Network Throttling' written but verification read a different value).",
    );
  });

  it('without administrator rights every profile and every tweak row is locked', async () => {
    await open({ bridge: (b) => b.answer('check_admin', false) });
    tab('Profiles');
    // Rights would make only the one profile with a catalogue tweak work;
    // the other three say what no version can do.
    await waitFor(() => expect(screen.getAllByText('Requires administrator privileges')).toHaveLength(1));
    expect(screen.getAllByText(NOT_AVAILABLE_REASON)).toHaveLength(3);
    for (const b of screen.getAllByRole('button', { name: /^Apply Profile/ })) expect((b as HTMLButtonElement).disabled).toBe(true);
    tab('Individual Tweaks');
    await screen.findByTestId('applied-count');
    const rowButtons = screen.getAllByTestId(/^tweak-row-/).map((r) => within(r).getByRole('button') as HTMLButtonElement);
    expect(rowButtons).toHaveLength(9);
    expect(rowButtons.every((b) => b.disabled)).toBe(true);
  });
});

describe('Performance: metrics, tweaks and the simulated benchmark', () => {
  it('labels the fixed metrics as samples and fills each bar to value over target', async () => {
    await open();
    await waitFor(() => expect(screen.getAllByTestId('metric-card')).toHaveLength(6));
    expect(screen.getByTestId('sample-note').textContent).toMatch(/not measured on this PC/);
    const bars = screen.getAllByRole('progressbar');
    expect(bars.map((b) => b.getAttribute('aria-valuenow'))).toEqual(['88', '91', '85', '95', '71', '87']);
  });

  it('reads the nine tweaks live: only the catalogue one can be applied, the rest say they are not available', async () => {
    const page = await open();
    tab('Individual Tweaks');
    await screen.findByTestId('applied-count');
    expect(screen.getByTestId('applied-count').textContent).toBe('0 of 1 applied');
    const scheduler = within(screen.getByTestId('tweak-row-scheduler')).getByRole('button') as HTMLButtonElement;
    expect([scheduler.textContent, scheduler.disabled]).toEqual(['Not available', true]);
    fireEvent.click(screen.getByRole('button', { name: 'Apply Disable Network Throttling' }));
    await waitFor(() => expect(page.notifications()).toHaveLength(1));
    expect(page.notifications().map((n) => [n.type, n.title, n.message])).toEqual([['success', 'Applied', 'Disable Network Throttling']]);
    expect(page.bridge.callsOf('apply_tweak')).toEqual([{ tweakId: 'network-throttling' }]);
    expect(screen.getByTestId('applied-count').textContent).toBe('1 of 1 applied');
  });

  it('runs one benchmark at a time, hides old results meanwhile, and says the scores are simulated', async () => {
    vi.spyOn(Math, 'random').mockReturnValue(0.5);
    const page = await open();
    tab('Benchmarks');
    expect(screen.getAllByTestId('sample-note').map((n) => n.textContent)).toEqual([
      'Simulated benchmark: nothing is measured; the scores are random numbers.',
      'Sample history: these rows are examples, not runs on this PC.',
    ]);
    expect(screen.getAllByTestId('history-change').map((c) => c.textContent)).toEqual(['+924', '-233', 'Baseline']);

    fireEvent.click(screen.getByRole('button', { name: /Start Benchmark/ }));
    expect((screen.getByRole('button', { name: /Running\.\.\./ }) as HTMLButtonElement).disabled).toBe(true);
    expect((screen.getByRole('button', { name: /Running Benchmark/ }) as HTMLButtonElement).disabled).toBe(true);
    await page.advance(3000);
    expect(screen.getByTestId('score-Overall Score').textContent).toBe('9000');
    expect(screen.getByTestId('score-Latency').textContent).toBe('2250');

    // A run started here goes on in another tab; its start hides the old results.
    fireEvent.click(screen.getByRole('button', { name: 'Run Benchmark' }));
    expect(screen.queryByTestId('benchmark-results')).toBeNull();
    tab('Live Metrics');
    await page.advance(3000);
    tab('Benchmarks');
    expect(screen.getByTestId('benchmark-results')).toBeTruthy();
    expect(page.notifications().map((n) => [n.title, n.message])).toEqual([
      ['Benchmark Started', 'Running performance benchmark...'],
      ['Benchmark Complete', 'Score: 9000 (simulated)'],
      ['Benchmark Started', 'Running performance benchmark...'],
      ['Benchmark Complete', 'Score: 9000 (simulated)'],
    ]);
  });

  it('leaving the page during a run adds no late notice', async () => {
    const page = await open();
    fireEvent.click(screen.getByRole('button', { name: 'Run Benchmark' }));
    act(() => page.unmount());
    await page.advance(5000);
    expect(page.notifications().map((n) => n.title)).toEqual(['Benchmark Started']);
  });
});
