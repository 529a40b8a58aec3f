// @vitest-environment jsdom
import { fireEvent, screen, within } from '@testing-library/react';
import { afterEach, beforeAll, describe, expect, it, vi } from 'vitest';
import { reply } from '../../tests/unit/support/fakeBridge';
import { renderPage, type RenderPageOptions } from '../../tests/unit/support/renderPage';
import type { SystemInfo, TweakRecord } from '../api/types';
import { checks } from './SystemScanner.data';

beforeAll(() => Promise.all([import('./SystemScanner'), import('./Privacy')]), 60_000);

afterEach(() => {
  Reflect.deleteProperty(navigator, 'clipboard');
});

const SCAN_MS = 8 * 300 + 500;

// Once the page is open, time moves only when a test moves it: the scan's
// steps are then seen one by one however slow the machine is.
async function openScanner(options: RenderPageOptions = {}) {
  const page = await renderPage('/system-scanner', { ...options, fakeTimers: false });
  await screen.findByText('System Scanner', { selector: 'h1' });
  vi.useFakeTimers();
  return page;
}

async function scanned(options: RenderPageOptions = {}) {
  const page = await openScanner(options);
  fireEvent.click(screen.getByRole('button', { name: 'Run First Scan' }));
  await page.advance(SCAN_MS);
  return page;
}

const rows = () => screen.queryAllByTestId(/^result-/);
// The rows of this page's own checks, without the scan's findings above them.
const checkRows = () => rows().filter((r) => r.dataset.kind !== 'finding');
const row = (id: string) => screen.getByTestId(`result-${id}`);
const statusOf = (id: string) => row(id).dataset.status;
const fixButton = (id: string) => within(row(id)).queryByRole('button', { name: /^Fix / }) as HTMLButtonElement | null;
const filterLabels = () =>
  within(screen.getByRole('group', { name: 'Filter by status' }))
    .getAllByRole('button')
    .map((b) => b.textContent);

describe('system scanner', () => {
  it('starts empty: "No Scan Results", Run First Scan, no footer, Export Report disabled', async () => {
    await openScanner();
    expect(screen.getByText('No Scan Results')).toBeTruthy();
    expect(screen.getByRole('button', { name: 'Run First Scan' })).toBeTruthy();
    expect(screen.queryByTestId('scan-footer')).toBeNull();
    expect((screen.getByRole('button', { name: 'Export Report' }) as HTMLButtonElement).disabled).toBe(true);
  });

  it('walks through the categories one at a time and ends with its notice and footer', async () => {
    const page = await openScanner();
    fireEvent.click(screen.getByRole('button', { name: 'Run First Scan' }));
    const seen: [string, string, number][] = [];
    for (let i = 0; i < 9; i += 1) {
      await page.flush();
      seen.push([
        screen.getByTestId('scan-label').textContent ?? '',
        screen.getByTestId('scan-percent').textContent ?? '',
        checkRows().length,
      ]);
      if (i < 8) {
        expect((screen.getByRole('button', { name: /^Scanning\.\.\./ }) as HTMLButtonElement).disabled).toBe(true);
        await page.advance(300);
      }
    }
    expect(seen).toEqual([
      ['Scanning CPU...', '0%', 0],
      ['Scanning Memory...', '13%', 5],
      ['Scanning Storage...', '25%', 9],
      ['Scanning Graphics...', '38%', 14],
      ['Scanning Network...', '50%', 18],
      ['Scanning Power...', '63%', 23],
      ['Scanning System...', '75%', 28],
      ['Scanning Security...', '88%', 33],
      ['Finalizing...', '100%', 38],
    ]);
    await page.advance(500);
    expect(screen.queryByTestId('scan-progress')).toBeNull();
    // The scan's three findings count as issues beside the five checks.
    expect(page.notifications().map((n) => [n.type, n.title, n.message])).toEqual([['success', 'Scan Complete', 'Found 8 issues']]);
    // Findings are the scan's own; checks count apart from the checklist.
    expect(screen.getByTestId('scan-footer').textContent).toContain('5 checks read from this PC, 33 to check by hand');
    // Each source is read once per scan.
    expect(page.bridge.commands().filter((c) => ['get_available_tweaks', 'get_power_plans', 'scan_system'].includes(c)).sort()).toEqual([
      'get_available_tweaks',
      'get_power_plans',
      'scan_system',
    ]);
  });

  it('shows readings of this PC as results and everything else as checklist items', async () => {
    await scanned();
    expect(
      Object.fromEntries(['net-tcp-autotuning', 'net-dns', 'power-plan', 'sys-telemetry', 'sys-tips'].map((id) => [id, statusOf(id)])),
    ).toEqual({
      'net-tcp-autotuning': 'warning',
      'net-dns': 'warning',
      'power-plan': 'warning',
      'sys-telemetry': 'fail',
      'sys-tips': 'fail',
    });
    // A fixed claim such as an active antivirus is never a result.
    expect(statusOf('sec-defender')).toBe('checklist');
    fireEvent.click(within(row('sec-defender')).getByRole('button', { name: 'Windows Defender' }));
    expect(within(row('sec-defender')).queryByText('Current Value')).toBeNull();
    expect(within(row('sec-defender')).getByText('Not read from this PC: check it yourself.')).toBeTruthy();

    fireEvent.click(within(row('power-plan')).getByRole('button', { name: 'Active Power Plan' }));
    expect(within(row('power-plan')).getByText('Balanced')).toBeTruthy();
    // One row open at a time.
    expect(within(row('sec-defender')).queryByText('Recommendation')).toBeNull();

    fireEvent.click(within(row('sys-telemetry')).getByRole('button', { name: 'Telemetry Level' }));
    expect(within(row('sys-telemetry')).getByText('AllowTelemetry = NotSet')).toBeTruthy();
    expect(within(row('sys-telemetry')).getByText('AllowTelemetry = 0')).toBeTruthy();

    for (const id of ['storage-superfetch', 'power-hibernate']) {
      fireEvent.click(within(row(id)).getAllByRole('button')[0]);
      expect(within(row(id)).getByText('Manual review needed')).toBeTruthy();
      expect(within(row(id)).queryByText('Current Value')).toBeNull();
      expect(within(row(id)).queryByText('Recommended Value')).toBeNull();
    }
  });

  it.each([
    ['on a public resolver', 'pass', ['1.1.1.1', '192.168.1.1']],
    ['on the router', 'warning', ['192.168.1.1']],
    ['with no servers', 'warning', []],
  ])('DNS %s is a %s', async (_name, status, dns) => {
    const info = reply<SystemInfo>('get_system_info');
    info.network.dns = dns;
    await scanned({ bridge: (b) => b.answer('get_system_info', info) });
    expect(statusOf('net-dns')).toBe(status);
  });

  it('counts filters over all results, not the rows shown', async () => {
    await scanned();
    expect(filterLabels()).toEqual(['All', 'Fail', 'Warning', 'Info', 'Pass', 'Checklist']);
    expect(screen.getByTestId('counter-Checklist').textContent).toBe('33Checklist');
    fireEvent.click(screen.getByRole('button', { name: 'Fail' }));
    expect(rows().map((r) => r.dataset.status)).toEqual(['fail', 'fail', 'fail']);
    expect(filterLabels()).toEqual(['All (41)', 'Fail (3)', 'Warning (5)', 'Info (0)', 'Pass (0)', 'Checklist (33)']);
    fireEvent.click(screen.getByRole('button', { name: 'Pass (0)' }));
    expect(screen.getByText('No Matches')).toBeTruthy();
  });

  it('offers Fix only where the catalogue holds the tweak', async () => {
    const catalogue = reply<TweakRecord[]>('get_available_tweaks').filter((t) => t.id !== 'telemetry-level');
    await scanned({ bridge: (b) => b.answer('get_available_tweaks', catalogue) });
    const fixable = checkRows().filter((r) => within(r).queryByRole('button', { name: /^Fix / }));
    expect(fixable.map((r) => r.dataset.testid)).toEqual(['result-net-tcp-autotuning', 'result-sys-tips']);
    expect(statusOf('sys-telemetry')).toBe('info');
    expect(within(row('sys-telemetry')).queryByText('Auto-fixable')).toBeNull();
    const withSource = checks.filter((c) => c.source?.kind === 'tweak').map((c) => c.id);
    expect(checkRows().filter((r) => within(r).queryByText('Auto-fixable')).map((r) => r.dataset.testid?.slice(7))).toEqual(
      withSource.filter((id) => id !== 'sys-telemetry'),
    );
  });

  it('fixes through the catalogue tweak, reports its answer, then scans again', async () => {
    // The fake machine keeps the value the fix writes: the rescan reads it.
    const page = await scanned();
    fireEvent.click(fixButton('sys-telemetry')!);
    await page.flush();
    expect(page.bridge.callsOf('apply_tweak')).toEqual([{ tweakId: 'telemetry-level' }]);
    await page.advance(SCAN_MS);
    expect(page.notifications().map((n) => [n.type, n.title, n.message])).toEqual([
      ['success', 'Scan Complete', 'Found 8 issues'],
      ['success', 'Fix Applied', "Tweak 'Reduce Telemetry' applied"],
      ['success', 'Scan Complete', 'Found 7 issues'],
    ]);
    expect(statusOf('sys-telemetry')).toBe('pass');
    expect(fixButton('sys-telemetry')).toBeNull();
    // A passed row has nothing left to fix.
    expect(within(row('sys-telemetry')).queryByText('Auto-fixable')).toBeNull();
  });

  it('reports a refused fix with the command text', async () => {
    const page = await scanned({ bridge: (b) => b.reject('apply_tweak', 'Access is denied. (os error 5)') });
    fireEvent.click(fixButton('sys-tips')!);
    await page.advance(SCAN_MS);
    expect(page.notifications()[1]).toMatchObject({ type: 'error', title: 'Fix Failed', message: 'Access is denied. (os error 5)' });
  });

  it('lets a standard user fix only what needs no administrator rights, and nothing while a scan runs', async () => {
    const page = await scanned({ bridge: (b) => b.answer('check_admin', false) });
    // Tips live in the user's own registry hive; telemetry in the machine's.
    expect(fixButton('sys-tips')!.disabled).toBe(false);
    expect(fixButton('sys-telemetry')!.disabled).toBe(true);
    fireEvent.click(within(row('sys-telemetry')).getByRole('button', { name: 'Telemetry Level' }));
    expect(within(row('sys-telemetry')).getByTestId('fix-rights').textContent).toContain('needs administrator rights');
    page.store.setState({ isAdmin: true });
    await page.flush();
    expect(fixButton('sys-telemetry')!.disabled).toBe(false);
    fireEvent.click(screen.getByRole('button', { name: 'Run Full Scan' }));
    await page.advance(300 * 6);
    expect(fixButton('net-tcp-autotuning')!.disabled).toBe(true);
    fireEvent.click(fixButton('net-tcp-autotuning')!);
    await page.advance(SCAN_MS);
    expect(page.bridge.callsOf('apply_tweak')).toEqual([]);
    expect(checkRows()).toHaveLength(38);
  });

  it('lets only the newest run write when a fix rescans during a scan', async () => {
    const page = await scanned();
    const slowFix = page.bridge.defer('apply_tweak');
    fireEvent.click(fixButton('sys-tips')!);
    await slowFix.invoked;
    // The fix is out; Run Full Scan waits for it.
    expect((screen.getByRole('button', { name: 'Run Full Scan' }) as HTMLButtonElement).disabled).toBe(true);
    slowFix.resolve({ success: true, message: 'done' });
    await page.advance(300 * 3);
    expect(rows().length).toBeLessThan(38);
    await page.advance(SCAN_MS);
    // Each check once: those read from the PC, then the checklist.
    const listed = [...checks.filter((c) => c.source), ...checks.filter((c) => !c.source)];
    expect(checkRows().map((r) => r.dataset.testid)).toEqual(listed.map((c) => `result-${c.id}`));
  });

  it('leaving the page cancels the pending steps and their notice', async () => {
    const page = await openScanner();
    const catalogue = page.bridge.defer('get_available_tweaks');
    fireEvent.click(screen.getByRole('button', { name: 'Run First Scan' }));
    await catalogue.invoked;
    fireEvent.click(within(screen.getByRole('navigation', { name: 'Main navigation' })).getByText('Privacy'));
    await page.advance(100);
    await vi.waitFor(() => expect(screen.queryByText('System Scanner', { selector: 'h1' })).toBeNull());
    catalogue.resolve(reply('get_available_tweaks'));
    await page.advance(SCAN_MS * 2);
    expect(page.notifications()).toEqual([]);
  });

  it('copies the report and says whether the clipboard took it', async () => {
    const written: string[] = [];
    let accept = true;
    Object.defineProperty(navigator, 'clipboard', {
      configurable: true,
      value: { writeText: vi.fn(async (t: string) => (accept ? void written.push(t) : Promise.reject(new Error('denied')))) },
    });
    const page = await scanned();
    fireEvent.click(screen.getByRole('button', { name: 'Export Report' }));
    await page.flush();
    const report = JSON.parse(written[0]);
    expect(report.summary).toEqual({ total: 41, pass: 0, warning: 5, fail: 3, info: 0, checklist: 33 });
    expect(report.results).toHaveLength(41);
    expect(report.health).toEqual({ score: 55, summary: 'System has several optimization opportunities' });
    expect(written[0]).toContain('\n  "timestamp"');

    accept = false;
    fireEvent.click(screen.getByRole('button', { name: 'Export Report' }));
    await page.flush();
    expect(page.notifications().slice(1).map((n) => [n.type, n.title])).toEqual([
      ['success', 'Report Copied'],
      ['error', 'Copy Failed'],
    ]);
  });

  it('marks a source it could not read instead of guessing', async () => {
    await scanned({
      bridge: (b) => {
        b.reject('get_power_plans', 'powercfg failed to start');
        b.reject('scan_system', 'poisoned lock: another task failed inside');
      },
    });
    expect(statusOf('power-plan')).toBe('info');
    fireEvent.click(within(row('power-plan')).getByRole('button', { name: 'Active Power Plan' }));
    expect(within(row('power-plan')).getByTestId('scan-note').textContent).toBe('Could not be read: powercfg failed to start');
    expect(screen.getByTestId('health-score').textContent).toBe(
      'Health score not available: poisoned lock: another task failed inside',
    );
  });

  it('lists the scan\'s findings first with their severity, the checklist last and labelled', async () => {
    await scanned();
    const sections = screen.getAllByRole('region').map((r) => r.getAttribute('aria-label'));
    expect(sections.filter((n) => ['Findings', 'Checks', 'Checklist'].includes(n ?? ''))).toEqual(['Findings', 'Checks', 'Checklist']);
    const findings = within(screen.getByTestId('section-finding')).getAllByTestId(/^result-/);
    expect(
      findings.map((f) => [within(f).getAllByRole('button')[0].textContent, within(f).getByTestId('severity').textContent, f.dataset.status]),
    ).toEqual([
      [expect.stringContaining('High CPU Usage'), 'high', 'fail'],
      [expect.stringContaining('Recommended tweaks not applied'), 'low', 'warning'],
      [expect.stringContaining('Non-Optimal Power Plan'), 'medium', 'warning'],
    ]);
    // A plan has no tweak to apply: no Fix.
    expect(fixButton('finding-2')).toBeNull();
    const checklist = within(screen.getByTestId('section-checklist'));
    expect(checklist.getByText('Not read from this PC: advice to check by hand')).toBeTruthy();
    expect(checklist.getAllByTestId(/^result-/).every((r) => r.dataset.status === 'checklist')).toBe(true);
  });

  it('offers a Fix on a finding only when the scan marks it fixable', async () => {
    // The CPU finding names "startup-delay", but a startup delay is not what
    // keeps the processor busy: the scan marks it not fixable.
    const scan = reply<{ issues: { title: string; auto_fixable: boolean }[] }>('scan_system');
    const marked = { ...scan, issues: scan.issues.map((i) => ({ ...i, auto_fixable: i.title === 'Recommended tweaks not applied' })) };
    await scanned({ bridge: (b) => b.answer('scan_system', marked) });
    expect(fixButton('finding-0')).toBeNull();
    expect(within(row('finding-0')).queryByText('Auto-fixable')).toBeNull();
    expect(fixButton('finding-1')).not.toBeNull();
    expect(within(row('finding-1')).queryByText('Auto-fixable')).not.toBeNull();
  });

  it('names every tweak of a batch Fix in a dialog, applies only those left ticked, never a mouse or keyboard setting', async () => {
    const catalogue = reply<TweakRecord[]>('get_available_tweaks');
    const named = reply<{ issues: { tweak_ids: string[] | null }[] }>('scan_system').issues[1].tweak_ids ?? [];
    const offered = named
      .map((id) => catalogue.find((c) => c.id === id))
      .filter((t): t is TweakRecord => t !== undefined && !t.is_applied && !t.requires_admin && t.category_id !== 'input');
    // The recorded finding names input settings too; the dialog leaves them out.
    expect(named.some((id) => catalogue.find((c) => c.id === id)?.category_id === 'input')).toBe(true);
    expect(offered.length).toBeGreaterThan(2);
    const page = await scanned({ bridge: (b) => b.answer('check_admin', false) });

    fireEvent.click(fixButton('finding-1')!);
    await page.flush();
    const dialog = within(screen.getByRole('dialog'));
    const boxes = dialog.getAllByRole('checkbox') as HTMLInputElement[];
    expect(boxes.map((b) => b.closest('label')?.querySelector('.font-medium')?.textContent)).toEqual(offered.map((t) => t.name));
    expect(boxes.every((b) => b.checked)).toBe(true);
    fireEvent.click(dialog.getByRole('button', { name: 'Cancel' }));
    await page.flush();
    expect(screen.queryByRole('dialog')).toBeNull();
    expect(page.bridge.callsOf('apply_tweak')).toEqual([]);

    fireEvent.click(fixButton('finding-1')!);
    await page.flush();
    const again = within(screen.getByRole('dialog'));
    fireEvent.click(again.getByRole('checkbox', { name: new RegExp(offered[1].name.replace(/[()]/g, '\\$&')) }));
    const apply = again.getByRole('button', { name: `Apply ${offered.length - 1} tweaks` });
    fireEvent.click(apply);
    await page.advance(SCAN_MS);
    const kept = offered.filter((_, i) => i !== 1);
    expect(page.bridge.callsOf('apply_tweak')).toEqual(kept.map((t) => ({ tweakId: t.id })));
    expect(page.notifications()[1]).toMatchObject({ type: 'success', title: 'Fix Applied', message: `${kept.length} tweaks applied` });
  });
});
