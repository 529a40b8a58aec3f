// @vitest-environment jsdom
import { fireEvent, screen, within } from '@testing-library/react';
import { describe, expect, it } from 'vitest';
import { renderPage } from '../../tests/unit/support/renderPage';
// Loaded up front, so the route's lazy import finds it ready.
import './WindowsDebloat';
import { DEBLOAT_PRESETS, REMOVAL_NOT_AVAILABLE, SCAN_WAIT_MS, bloatwareList } from './WindowsDebloat.data';
import { applyPreset, canToggle, selectVisible, totalMegabytes } from './WindowsDebloat.logic';

const ticked = (list: { id: string; selected: boolean }[]) => list.filter((a) => a.selected).map((a) => a.id);
const preset = (id: string) => DEBLOAT_PRESETS.find((p) => p.id === id)!;

describe('debloat selection', () => {
  it.each([
    ['the high-risk filter ticks nothing unsafe', { search: '', category: 'all', risk: 'high' }, []],
    ['a search narrows the ticks', { search: 'zune', category: 'all', risk: 'all' }, ['movies', 'music']],
    ['a category narrows the ticks', { search: 'x', category: 'xbox', risk: 'all' }, ['xbox', 'xboxapp', 'xboxidentity', 'xboxspeech']],
    ['medium risk holds only apps unsafe to remove', { search: '', category: 'all', risk: 'medium' }, []],
  ])('"Select All Visible": %s', (_name, filters, expected) => {
    const list = selectVisible(bloatwareList(), filters, true);
    expect(ticked(list)).toEqual(expected);
    // Unticking clears what it ticked, and only that.
    const withMaps = list.map((a) => (a.id === 'maps' ? { ...a, selected: true } : a));
    expect(ticked(selectVisible(withMaps, filters, false))).toEqual(filters.search === '' && filters.risk === 'all' ? [] : ['maps']);
  });

  // Each preset ticks what its card says: the minimal one keeps Store, Edge,
  // Calculator and Photos; the maximum one takes them too.
  it('presets tick what their cards name, and a preset replaces the last one', () => {
    const max = applyPreset(bloatwareList(), preset('maximum'));
    expect(ticked(max)).toHaveLength(30);
    for (const id of ['store', 'edge', 'photos', 'calculator']) {
      expect(ticked(max)).toContain(id);
      expect(ticked(applyPreset(bloatwareList(), preset('minimal')))).not.toContain(id);
    }
    // A tick a preset gave an app not safe to remove can be taken back, not given by hand.
    const store = max.find((a) => a.id === 'store')!;
    expect([canToggle(store), canToggle({ ...store, selected: false })]).toEqual([true, false]);
    expect(ticked(selectVisible(max, { search: '', category: 'all', risk: 'all' }, false))).toEqual([]);
    const gaming = applyPreset(applyPreset(bloatwareList(), preset('minimal')), preset('gaming'));
    expect(ticked(gaming)).toHaveLength(22);
    expect(ticked(gaming).some((id) => id.startsWith('xbox'))).toBe(false);
  });

  it('adds up the sizes of the ticked apps', () => {
    const list = bloatwareList().map((a) => ({ ...a, selected: a.id === 'maps' || a.id === 'solitaire' }));
    expect(totalMegabytes(list)).toBe(300);
    expect(totalMegabytes([{ ...list[0], size: 'unknown', selected: true }])).toBe(0);
  });
});

async function scanned(options: Parameters<typeof renderPage>[1] = {}) {
  const view = await renderPage('/windows-debloat', options);
  await view.advance(SCAN_WAIT_MS);
  return view;
}

describe('Windows debloat page', { timeout: 20_000 }, () => {
  it('ticks through the rows, shows the total and selects only what the filters show', async () => {
    const view = await scanned();
    fireEvent.click(screen.getByLabelText('Select Maps'));
    fireEvent.click(screen.getByLabelText('Select Microsoft Solitaire Collection'));
    expect(screen.getByTestId('selection-summary').textContent).toBe('2 selected • ~300 MB');
    fireEvent.change(screen.getByLabelText('Risk'), { target: { value: 'high' } });
    const all = screen.getByLabelText('Select All Visible') as HTMLInputElement;
    expect(all.disabled).toBe(true);
    fireEvent.change(screen.getByLabelText('Risk'), { target: { value: 'all' } });
    fireEvent.change(screen.getByLabelText('Search apps'), { target: { value: 'xbox' } });
    fireEvent.click(screen.getByLabelText('Select All Visible'));
    expect(screen.getByTestId('selection-summary').textContent).toBe('6 selected • ~430 MB');
    await view.flush();
  });

  it('with no removal the catalogue can do, Remove Selected is disabled, says why and makes no restore point', async () => {
    const view = await scanned();
    fireEvent.click(screen.getByLabelText('Select Maps'));
    await view.flush();
    const button = screen.getByRole('button', { name: 'Remove Selected' }) as HTMLButtonElement;
    expect(button.disabled).toBe(true);
    expect(screen.getByTestId('remove-why').textContent).toBe(REMOVAL_NOT_AVAILABLE);
    fireEvent.click(button);
    await view.flush();
    expect(view.asked.confirm).toEqual([]);
    expect(view.bridge.commands().filter((c) => c === 'create_restore_point' || c === 'apply_tweak')).toEqual([]);
  });

  it.each<[string, boolean[], string | null, string[]]>([
    ['Cancel', [false], null, []],
    ['a refused restore point', [true], 'Snapshot failed: disk full', ['create_restore_point']],
    ['OK', [true], null, ['create_restore_point', 'apply_tweak']],
  ])('removal the catalogue can do, after %s; a double click runs it once', async (_name, confirm, pointError, sent) => {
    const view = await scanned({
      dialogs: { confirm },
      bridge: (b) => {
        // Only the camera app has a removal the catalogue holds.
        b.addTweak('remove-app-camera');
        if (pointError) b.reject('create_restore_point', pointError);
      },
    });
    fireEvent.click(screen.getByLabelText('Select Maps'));
    fireEvent.click(screen.getByLabelText('Select Camera'));
    await view.flush();
    const button = screen.getByRole('button', { name: 'Remove Selected' });
    fireEvent.click(button);
    fireEvent.click(button);
    await view.flush();
    await view.flush();
    expect(view.asked.confirm).toEqual(['Remove 1 selected apps? This will create a restore point first.']);
    const calls = view.bridge.calls.filter((c) => c.cmd === 'create_restore_point' || c.cmd === 'apply_tweak');
    expect(calls.map((c) => c.cmd)).toEqual(sent);
    if (sent.includes('apply_tweak')) expect(view.bridge.callsOf('apply_tweak')).toEqual([{ tweakId: 'remove-app-camera' }]);
    const notes = view.notifications().map((n) => [n.type, n.title, n.message]);
    if (pointError) expect(notes).toEqual([['error', 'Removal Failed', `No restore point was made: ${pointError}`]]);
    else if (confirm[0]) expect(notes.map((n) => n[1])).toEqual(['Apps Removed']);
    else expect(notes).toEqual([]);
  });

  it('a preset card counts what it ticks, and using it shows the ticked list with a notice', async () => {
    const view = await scanned();
    fireEvent.click(screen.getByRole('tab', { name: 'Quick Presets' }));
    expect(DEBLOAT_PRESETS.map((p) => screen.getByTestId(`preset-count-${p.id}`).textContent)).toEqual([
      '26 apps selected',
      '22 apps selected',
      '30 apps selected',
      '6 apps selected',
    ]);
    fireEvent.click(within(screen.getByRole('region', { name: 'Maximum Debloat' })).getByRole('button', { name: 'Apply Preset' }));
    await view.flush();
    expect(screen.getByTestId('selection-summary').textContent).toMatch(/^30 selected/);
    const [note] = view.notifications();
    expect([note.title, note.message]).toEqual(['Preset Selected', `Maximum Debloat: 30 apps selected (~1315 MB). ${REMOVAL_NOT_AVAILABLE}`]);
  });

  it('without administrator rights a preset still ticks apps, as it only ticks; the other tabs are labelled honestly', async () => {
    const view = await scanned({ bridge: (b) => b.answer('check_admin', false) });
    await view.flush();
    fireEvent.click(screen.getByLabelText('Select Maps'));
    expect((screen.getByRole('button', { name: 'Remove Selected' }) as HTMLButtonElement).disabled).toBe(true);
    fireEvent.click(screen.getByRole('tab', { name: 'Quick Presets' }));
    const presets = screen.getAllByRole('button', { name: 'Apply Preset' }) as HTMLButtonElement[];
    expect(presets.map((b) => b.disabled)).toEqual([false, false, false, false]);
    expect(screen.queryByText('Requires administrator privileges')).toBeNull();
    fireEvent.click(screen.getByRole('tab', { name: 'Removal History' }));
    expect(screen.getByText('No Removals Recorded')).toBeTruthy();
    expect(screen.queryByText(/Freed/)).toBeNull();
  });
});
