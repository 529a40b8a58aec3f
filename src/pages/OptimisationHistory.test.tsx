// @vitest-environment jsdom
import { fireEvent, screen, waitFor, within } from '@testing-library/react';
import { afterEach, beforeAll, describe, expect, it, vi } from 'vitest';
import type { FakeBridge } from '../../tests/unit/support/fakeBridge';
import { historyAnswer, historyRow } from '../../tests/unit/support/historyRow';
import { renderPage } from '../../tests/unit/support/renderPage';
import type { OptimisationRecord } from '../api/types';
import { valueToString } from '../features/history/HistoryRow';

// Each case renders the whole app; on a machine busy with builds that can
// take seconds, which is slowness, not a fault. The page's chunk is loaded
// once up front, so the first case does not wait past the loading screen.
vi.setConfig({ testTimeout: 20_000 });
beforeAll(() => import('./OptimisationHistory'), 30_000);

afterEach(() => vi.unstubAllGlobals());

const nowSeconds = () => Math.floor(Date.now() / 1000);

const row = (over: Partial<OptimisationRecord>) => historyRow({ timestamp: nowSeconds() - 20, ...over });

const rows = () => [
  row({ id: 'a' }),
  row({ id: 'b', tweak_id: 'game-mode', name: 'Game Mode', category: 'gaming', success: 1, rolled_back: 1, timestamp: nowSeconds() - 61 * 60 }),
  row({
    id: 'c',
    tweak_id: 'telemetry-level',
    name: 'Telemetry',
    category: 'privacy',
    success: 0,
    error_message: 'Access is denied.',
    previous_value: null as unknown as string,
    timestamp: nowSeconds() - 49 * 3600,
  }),
];

async function openHistory(setup?: (b: FakeBridge) => void) {
  const page = await renderPage('/optimisation-history', { bridge: setup ?? ((b) => b.answer('get_optimisation_history', historyAnswer(rows()))) });
  await page.flush();
  return page;
}

const counter = (label: string) => within(screen.getByTestId(`counter-${label}`)).getByText(/^\d+$/).textContent;
const shownTweaks = () => screen.queryAllByTestId('history-row').map((r) => r.dataset.tweak);

describe('optimisation history', () => {
  it('counts, relative times, values and statuses', async () => {
    await openHistory();
    expect(['Total Changes', 'Successful', 'Failed', 'Rolled Back'].map(counter)).toEqual(['3', '1', '1', '1']);
    expect(screen.getAllByTestId('time-ago').map((t) => t.textContent)).toEqual(['just now', '1h ago', '2d ago']);
    const [, rolled, failed] = screen.getAllByTestId('history-row');
    expect(within(rolled).getByTestId('history-status').textContent).toBe('Rolled Back');
    const status = within(failed).getByTestId('history-status');
    expect([status.textContent, status.getAttribute('title')]).toEqual(['Failed', 'Access is denied.']);
    expect(failed.textContent).toContain('—→0');
    expect(screen.getByTestId('transparency')).toBeTruthy();
  });

  it.each([
    ['a tweak id', 'game-mode', ['game-mode']],
    ['a name in other case', 'TELEMETRY', ['telemetry-level']],
    ['a category, which is not searched', 'privacy', []],
  ])('search by %s', async (_name, query, expected) => {
    await openHistory();
    fireEvent.change(screen.getByRole('searchbox', { name: 'Search history' }), { target: { value: query } });
    expect(shownTweaks()).toEqual(expected);
    if (expected.length === 0) expect(screen.getByText('No Records Found')).toBeTruthy();
  });

  it('filters by status and category', async () => {
    await openHistory();
    fireEvent.change(screen.getByRole('combobox', { name: 'Status' }), { target: { value: 'success' } });
    expect(shownTweaks()).toEqual(['menu-show-delay']);
    fireEvent.change(screen.getByRole('combobox', { name: 'Status' }), { target: { value: 'all' } });
    fireEvent.change(screen.getByRole('combobox', { name: 'Category' }), { target: { value: 'gaming' } });
    expect(shownTweaks()).toEqual(['game-mode']);
  });

  it('an empty history: zero counters, no export, no transparency card', async () => {
    await openHistory((b) => b.answer('get_optimisation_history', historyAnswer([])));
    expect(counter('Total Changes')).toBe('0');
    expect(screen.getByText('No Records Found')).toBeTruthy();
    expect((screen.getByRole('button', { name: 'Export JSON' }) as HTMLButtonElement).disabled).toBe(true);
    expect(screen.queryByTestId('transparency')).toBeNull();
  });

  it('Refresh reloads and says how many; a failure keeps the rows and gives the command text', async () => {
    const page = await openHistory();
    page.bridge.answer('get_optimisation_history', historyAnswer([]));
    fireEvent.click(screen.getByRole('button', { name: 'Refresh' }));
    await waitFor(() => expect(page.notifications()).toHaveLength(1));
    expect(page.notifications()[0]).toMatchObject({ type: 'info', title: 'History Refreshed', message: '0 records loaded' });
    expect(shownTweaks()).toEqual([]);

    page.bridge.answer('get_optimisation_history', historyAnswer(rows()));
    fireEvent.click(screen.getByRole('button', { name: 'Refresh' }));
    await waitFor(() => expect(shownTweaks()).toHaveLength(3));
    page.bridge.reject('get_optimisation_history', 'database disk image is malformed');
    fireEvent.click(screen.getByRole('button', { name: 'Refresh' }));
    await waitFor(() => expect(page.notifications()).toHaveLength(3));
    expect(page.notifications()[2]).toMatchObject({ type: 'error', title: 'Refresh Failed', message: 'database disk image is malformed' });
    expect(shownTweaks()).toHaveLength(3);
  });

  it('a first read that fails says the history could not be read, with Retry; no empty history, no counters', async () => {
    const page = await openHistory((b) => b.reject('get_optimisation_history', 'database is locked'));
    const alert = screen.getByRole('alert');
    expect(alert.textContent).toContain('History could not be read');
    expect(alert.textContent).toContain('database is locked');
    expect(screen.queryByText('No Records Found')).toBeNull();
    expect(screen.queryByTestId('counter-Total Changes')).toBeNull();
    page.bridge.answer('get_optimisation_history', historyAnswer(rows()));
    fireEvent.click(within(alert).getByRole('button', { name: 'Retry' }));
    await waitFor(() => expect(shownTweaks()).toHaveLength(3));
    expect(counter('Total Changes')).toBe('3');
  });

  it('counts the whole history, shows the newest 200 and says so until the older are shown', async () => {
    const many = Array.from({ length: 223 }, (_, i) => row({ id: `r${i}`, rolled_back: i % 2, timestamp: nowSeconds() - i }));
    const page = await openHistory((b) => b.answer('get_optimisation_history', historyAnswer(many)));
    expect(['Total Changes', 'Successful', 'Rolled Back'].map(counter)).toEqual(['223', '112', '111']);
    expect(shownTweaks()).toHaveLength(200);
    expect(screen.getByTestId('older-rows').textContent).toContain('Showing the newest 200 of 223 changes; 23 older are not shown.');
    fireEvent.click(screen.getByRole('button', { name: 'Show older' }));
    await waitFor(() => expect(shownTweaks()).toHaveLength(223));
    expect(screen.queryByTestId('older-rows')).toBeNull();
    expect(page.bridge.callsOf('get_optimisation_history')).toEqual([{}, { counts: true }, { offset: 200 }]);
  });

  it('older rows that come after a refresh has answered are not added to its first page', async () => {
    const many = Array.from({ length: 223 }, (_, i) => row({ id: `r${i}`, timestamp: nowSeconds() - i }));
    const page = await openHistory((b) => b.answer('get_optimisation_history', historyAnswer(many)));
    const olderPage = page.bridge.defer('get_optimisation_history');
    fireEvent.click(screen.getByRole('button', { name: 'Show older' }));
    const asked = await olderPage.invoked;
    // A change lands meanwhile, and the refresh reads it first.
    page.bridge.answer('get_optimisation_history', historyAnswer([row({ id: 'new', timestamp: nowSeconds() }), ...many]));
    fireEvent.click(screen.getByRole('button', { name: 'Refresh' }));
    await waitFor(() => expect(counter('Total Changes')).toBe('224'));
    olderPage.resolve(historyAnswer(many)(asked));
    await page.flush();
    expect(shownTweaks()).toHaveLength(200);
    expect(screen.getByTestId('older-rows').textContent).toContain('Showing the newest 200 of 224 changes; 24 older are not shown.');
  });

  it('Export JSON copies every row and says what the clipboard did', async () => {
    const page = await openHistory();
    const writeText = vi.fn().mockResolvedValueOnce(undefined).mockRejectedValueOnce(new Error('denied'));
    vi.stubGlobal('navigator', { ...navigator, clipboard: { writeText } });
    fireEvent.change(screen.getByRole('searchbox', { name: 'Search history' }), { target: { value: 'game' } });
    fireEvent.click(screen.getByRole('button', { name: 'Export JSON' }));
    await waitFor(() => expect(page.notifications()).toHaveLength(1));
    expect(JSON.parse(writeText.mock.calls[0][0]).map((r: OptimisationRecord) => r.id)).toEqual(['a', 'b', 'c']);
    expect(writeText.mock.calls[0][0]).toContain('\n  {');
    fireEvent.click(screen.getByRole('button', { name: 'Export JSON' }));
    await waitFor(() => expect(page.notifications()).toHaveLength(2));
    expect(page.notifications().map((n) => [n.type, n.title])).toEqual([
      ['success', 'Exported'],
      ['error', 'Export Failed'],
    ]);
  });
});

describe('valueToString', () => {
  it.each([
    [null, '—'],
    [undefined, '—'],
    ['NotSet', 'NotSet'],
    [0, '0'],
    [{ a: [1, 2] }, '{"a":[1,2]}'],
  ])('%j reads %s', (value, text) => {
    expect(valueToString(value)).toBe(text);
  });
});
