// @vitest-environment jsdom
import { fireEvent, screen, within } from '@testing-library/react';
import { describe, expect, it } from 'vitest';
import { renderPage } from '../../tests/unit/support/renderPage';
import type { FakeBridge } from '../../tests/unit/support/fakeBridge';
// Loaded up front, so the route's lazy import finds it ready.
import './Privacy';
import { PRIVACY_CATEGORIES, PRIVACY_ENTRIES, type PrivacySetting } from './Privacy.data';
import { buildReport, escapeHtml, reportHtml } from './Privacy.report';

// The report reads ids, choices and names; the catalogue's settings carry no
// name of their own, so their ids stand in.
const PRIVACY_SETTINGS: PrivacySetting[] = PRIVACY_ENTRIES.map((e) => ({
  ...e,
  name: e.name ?? e.id,
  description: e.description ?? '',
  risk: e.risk ?? 'low',
  requiresAdmin: e.requiresAdmin === true,
}));

describe('privacy report', () => {
  it.each([
    ['plain', 'Advertising ID', 'Advertising ID'],
    ['ampersand', 'Inking & Typing Personalization', 'Inking &amp; Typing Personalization'],
    ['markup', '<script>alert("x")</script>', '&lt;script&gt;alert(&quot;x&quot;)&lt;/script&gt;'],
    ['an entity already written', '&amp;', '&amp;amp;'],
  ])('escapes %s', (_name, text, escaped) => {
    expect(escapeHtml(text)).toBe(escaped);
  });

  it('writes every applied name escaped inside its list item', () => {
    const html = reportHtml({ ...buildReport(PRIVACY_SETTINGS, () => true, (id) => id === 'ink-typing'), applied: ['Inking & Typing', '<b>"x"</b>'] });
    expect(html).toBe(
      '<html><head><title>Quillbright Privacy Report</title></head><body><h1>Privacy Report</h1><p>Score: 6%</p>' +
        '<p>26 of 26 settings can be read and changed here</p>' +
        '<ul><li>Inking &amp; Typing</li><li>&lt;b&gt;&quot;x&quot;&lt;/b&gt;</li></ul></body></html>',
    );
  });

  // The score and every count say what they cover: a setting that cannot be
  // read is never counted as done, and the categories are the page's own.
  it.each([
    {
      name: 'every setting readable, the recommended ones on',
      readable: () => true,
      score: 100,
      coverage: '26 of 26 settings can be read and changed here',
      recommended: '16/16 recommended applied',
      categories: { 'Telemetry & Diagnostics': '4/4 applied', 'Camera Privacy': '0/2 applied' },
    },
    {
      name: 'only the three catalogue settings readable',
      readable: (s: { id: string }) => ['telemetry-level', 'advertising-id', 'tailored-experiences'].includes(s.id),
      score: 100,
      coverage: '3 of 26 settings can be read and changed here',
      recommended: '3/3 recommended applied; 13 recommended cannot be read here',
      categories: {
        'Telemetry & Diagnostics': '1/1 applied; 3 of 4 cannot be read here',
        'Advertising & Personalization': '2/2 applied; 2 of 4 cannot be read here',
        'Camera Privacy': 'None of 2 can be read here',
      },
    },
    {
      name: 'nothing readable',
      readable: () => false,
      score: 0,
      coverage: '0 of 26 settings can be read and changed here',
      recommended: '0/0 recommended applied; 16 recommended cannot be read here',
      categories: { 'Error Reporting': 'None of 1 can be read here' },
    },
  ])('reports $name', ({ readable, score, coverage, recommended, categories }) => {
    const report = buildReport(PRIVACY_SETTINGS, readable, (id) => PRIVACY_SETTINGS.find((s) => s.id === id)!.recommended);
    expect(report.privacyScore).toBe(score);
    expect(report.coverage).toBe(coverage);
    expect(report.recommended).toBe(recommended);
    expect(report.categories).toMatchObject(categories);
    expect(Object.keys(report.categories)).toEqual(PRIVACY_CATEGORIES.map((c) => c.name));
  });
});

// The three catalogue settings read as given (on: the private value);
// every other id is unknown to the native side, as it is there.
function readsAs(bridge: FakeBridge, on: Record<string, boolean>) {
  const privateValue: Record<string, string> = { 'telemetry-level': '0', 'advertising-id': '0', 'tailored-experiences': '0' };
  const windowsDefault: Record<string, string> = { 'telemetry-level': 'NotSet', 'advertising-id': '1', 'tailored-experiences': '1' };
  for (const [id, value] of Object.entries(on)) bridge.setTweakValue(id, value ? privateValue[id] : windowsDefault[id]);
}

const sw = (id: string) => within(screen.getAllByTestId(`tweak-row-${id}`)[0]).getByRole('switch');

describe('Privacy page', { timeout: 20_000 }, () => {
  it('shows what was read; settings the native side does not know are not available and not counted', async () => {
    const view = await renderPage('/privacy', {
      bridge: (b) => readsAs(b, { 'telemetry-level': false, 'advertising-id': true, 'tailored-experiences': false }),
    });
    await view.flush();
    expect(sw('advertising-id').getAttribute('aria-checked')).toBe('true');
    expect(sw('telemetry-level').getAttribute('aria-checked')).toBe('false');
    const unknown = screen.getAllByTestId('tweak-row-sync-settings')[0];
    expect(within(unknown).getByText('Not available')).toBeTruthy();
    expect((within(unknown).getByRole('switch') as HTMLButtonElement).disabled).toBe(true);
    // Only the three settings that exist count: one of them is on.
    expect(screen.getByTestId('stat-Privacy Score').textContent).toBe('Privacy Score33%Of the 3 recommended settings read here');
    expect(screen.getByTestId('stat-Recommended Applied').textContent).toBe('Recommended Applied1/313 of 16 recommended cannot be read here');
    expect(screen.getByTestId('stat-Total Settings').textContent).toBe('Total Settings3Of 26 listed');
    expect(screen.getByTestId('privacy-coverage').textContent).toBe('3 of 26 settings can be read and changed here; the score and counts cover only those.');
    expect(screen.getByTestId('stat-Requires Admin').textContent).toBe('Requires Admin1');

    // Refresh reads again instead of turning everything off.
    const before = view.bridge.callsOf('get_available_tweaks').length;
    fireEvent.click(screen.getByRole('button', { name: 'Refresh' }));
    await view.flush();
    expect(view.bridge.callsOf('get_available_tweaks').length).toBe(before + 1);
    expect(sw('advertising-id').getAttribute('aria-checked')).toBe('true');
  });

  it('the report leaves out what the catalogue lacks', async () => {
    await renderPage('/privacy', { bridge: (b) => readsAs(b, { 'telemetry-level': true, 'advertising-id': true, 'tailored-experiences': false }) });
    fireEvent.click(await screen.findByRole('tab', { name: 'Privacy Report' }));
    expect(screen.getByText('Privacy Score: 67%')).toBeTruthy();
    expect(screen.getByTestId('report-coverage').textContent).toBe('3 of 26 settings can be read and changed here; the score and counts below cover only those.');
    expect(screen.getByText('2/3 recommended applied; 13 recommended cannot be read here')).toBeTruthy();
    expect(screen.getAllByTestId('report-category').map((li) => li.textContent)).toEqual([
      'Telemetry & Diagnostics: 1/1 applied; 3 of 4 cannot be read here',
      'Advertising & Personalization: 1/2 applied; 2 of 4 cannot be read here',
      'Location Privacy: None of 3 can be read here',
      'Camera Privacy: None of 2 can be read here',
      'Microphone Privacy: None of 2 can be read here',
      'Account & Sync: None of 4 can be read here',
      'Error Reporting: None of 1 can be read here',
      'Inking & Typing: None of 2 can be read here',
      'Speech Recognition: None of 1 can be read here',
      'Activity History: None of 3 can be read here',
    ]);
  });

  it('on applies, off restores, and a refusal springs back with the command\'s text', async () => {
    const view = await renderPage('/privacy', {
      bridge: (b) => {
        readsAs(b, { 'telemetry-level': false, 'advertising-id': true, 'tailored-experiences': false });
        b.reject('apply_tweak', 'Access is denied. (os error 5)');
      },
    });
    await view.flush();
    fireEvent.click(sw('advertising-id'));
    await view.flush();
    expect(view.bridge.callsOf('restore_tweak')).toEqual([{ tweakId: 'advertising-id' }]);
    expect(sw('advertising-id').getAttribute('aria-checked')).toBe('false');
    fireEvent.click(sw('telemetry-level'));
    await view.flush();
    expect(view.bridge.callsOf('apply_tweak')).toEqual([{ tweakId: 'telemetry-level' }]);
    expect(sw('telemetry-level').getAttribute('aria-checked')).toBe('false');
    expect(view.notifications().map((n) => [n.type, n.title, n.message])).toEqual([
      // Switched off: the Windows default is back, so advertising ID is on again.
      ['success', 'Privacy Setting Changed', 'Advertising ID enabled'],
      ['error', 'Failed to Change Setting', 'Access is denied. (os error 5)'],
    ]);
  });

  it.each([
    [false, []],
    [true, ['telemetry-level', 'tailored-experiences']],
  ])('the header\'s bulk run asks first (OK: %s) and applies only what exists and is off', async (ok, sent) => {
    const view = await renderPage('/privacy', {
      bridge: (b) => readsAs(b, { 'telemetry-level': false, 'advertising-id': true, 'tailored-experiences': false }),
      dialogs: { confirm: [ok] },
    });
    await view.flush();
    fireEvent.click(screen.getAllByRole('button', { name: 'Apply All Recommended' })[0]);
    await view.flush();
    await view.flush();
    expect(view.asked.confirm).toEqual(['Apply 2 recommended privacy settings?']);
    expect(view.bridge.callsOf('apply_tweak').map((a) => a.tweakId)).toEqual(sent);
    expect(view.notifications()).toHaveLength(sent.length > 0 ? 1 : 0);
  });

  it('"Reset to Defaults" restores every setting that reads as on, without a question', async () => {
    const view = await renderPage('/privacy', {
      bridge: (b) => readsAs(b, { 'telemetry-level': true, 'advertising-id': true, 'tailored-experiences': false }),
    });
    await view.flush();
    fireEvent.click(screen.getByRole('button', { name: 'Reset to Defaults' }));
    await view.flush();
    expect(view.asked.confirm).toEqual([]);
    expect(view.bridge.callsOf('restore_tweak').map((a) => a.tweakId).sort()).toEqual(['advertising-id', 'telemetry-level']);
    expect(view.bridge.callsOf('apply_tweak')).toEqual([]);
  });

  it('a quick action with nothing to do is disabled and says why; one that acts names the new state', async () => {
    const view = await renderPage('/privacy', {
      bridge: (b) => readsAs(b, { 'telemetry-level': true, 'advertising-id': false, 'tailored-experiences': false }),
    });
    await view.flush();
    const quick = (label: string) => screen.getByRole('button', { name: label, description: /./ }) as HTMLButtonElement;
    const why = Object.fromEntries(
      ['Disable All Telemetry', 'Disable Location', 'Disable Camera'].map((l) => [l, quick(l).disabled && quick(l).getAttribute('title')]),
    );
    expect(why).toEqual({
      'Disable All Telemetry': 'Already applied',
      'Disable Location': 'Not available: Quillbright cannot change these settings',
      'Disable Camera': 'Not available: Quillbright cannot change these settings',
    });
    const reset = screen.getByRole('button', { name: 'Reset to Defaults' }) as HTMLButtonElement;
    expect(reset.disabled).toBe(false);
    fireEvent.click(reset);
    await view.flush();
    await view.flush();
    expect(view.bridge.callsOf('restore_tweak')).toEqual([{ tweakId: 'telemetry-level' }]);
    expect(view.notifications().map((n) => n.message)).toEqual(['Diagnostic data back to the Windows default']);
    expect(reset.disabled).toBe(true);
  });

  it('"Apply All Recommended" with nothing to apply says so without asking', async () => {
    const view = await renderPage('/privacy', {
      bridge: (b) => readsAs(b, { 'telemetry-level': true, 'advertising-id': true, 'tailored-experiences': true }),
      dialogs: { confirm: [true] },
    });
    await view.flush();
    fireEvent.click(screen.getAllByRole('button', { name: 'Apply All Recommended' })[0]);
    await view.flush();
    expect(view.asked.confirm).toEqual([]);
    expect(view.bridge.callsOf('apply_tweak')).toEqual([]);
    expect(view.notifications().map((n) => [n.type, n.title])).toEqual([['info', 'Nothing to Apply']]);
  });

  it('the search narrows the tab shown, and leaves the counts alone', async () => {
    const view = await renderPage('/privacy', {
      bridge: (b) => readsAs(b, { 'telemetry-level': false, 'advertising-id': true, 'tailored-experiences': false }),
    });
    await view.flush();
    fireEvent.change(screen.getByLabelText('Search settings'), { target: { value: 'advertising' } });
    expect(screen.getAllByTestId(/^tweak-row-/).map((r) => r.getAttribute('data-tweak-row'))).toEqual(['advertising-id']);
    expect(screen.getByTestId('stat-Total Settings').textContent).toBe('Total Settings3Of 26 listed');
    fireEvent.click(screen.getByRole('tab', { name: 'By Category' }));
    expect(screen.getAllByTestId(/^tweak-row-/).map((r) => r.getAttribute('data-tweak-row'))).toEqual(['advertising-id']);
    expect(screen.getAllByRole('region').map((r) => r.getAttribute('aria-label'))).toEqual(['Advertising & Personalization']);
    fireEvent.change(screen.getByLabelText('Search settings'), { target: { value: 'zzz' } });
    expect(screen.getByText('No settings match the search.')).toBeTruthy();
  });
});
