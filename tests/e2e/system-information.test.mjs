// The dashboard, system monitor, hardware information and system scanner
// pages against the native program on a simulated PC.
import assert from 'node:assert/strict';
import { after, before, describe, it } from 'node:test';
import { HKCU, downloadedText, launchBrowser, openPage, registryValue, startApp } from './harness.mjs';

let browser;
before(async () => {
  browser = await launchBrowser();
});
after(async () => {
  await browser?.close();
});

const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

// Every snapshot the page received, in order of arrival.
// The answers to the page's snapshot requests, in the order the requests
// went out (the store keeps the newest request's answer, whatever order the
// answers come back in), and how many are still on their way.
function watchSnapshots(page) {
  const seen = [];
  seen.pending = 0;
  const order = new Map();
  const isSnapshot = (req) => req.url().endsWith('/invoke') && req.postDataJSON()?.cmd === 'get_system_info';
  page.on('request', (req) => {
    if (!isSnapshot(req)) return;
    order.set(req, seen.length);
    seen.push(undefined);
    seen.pending += 1;
  });
  page.on('requestfailed', (req) => {
    if (order.has(req)) seen.pending -= 1;
  });
  page.on('response', async (res) => {
    if (!order.has(res.request())) return;
    try {
      if (res.status() === 200) seen[order.get(res.request())] = await res.json();
    } catch {
      // The page closed (the test ended) before the body was read.
    } finally {
      seen.pending -= 1;
    }
  });
  return seen;
}

async function settled(snapshots) {
  for (const end = Date.now() + 10_000; snapshots.pending > 0; ) {
    assert.ok(Date.now() < end, 'a snapshot request never came back');
    await new Promise((r) => setTimeout(r, 50));
  }
}

async function clipboardText(page) {
  return page.evaluate(() => navigator.clipboard.readText());
}

describe('system pages on the simulated PC', () => {
  it('dashboard polls and shows the PC, hardware exports and copies, the scanner scans and fixes, the monitor moves', async () => {
    const app = await startApp();
    try {
      const truth = await app.invoke('get_system_info');
      await browser.context.grantPermissions(['clipboard-read', 'clipboard-write'], { origin: app.origin });
      const view = await openPage(app, browser.context, '/dashboard');
      const { page } = view;
      const snapshots = watchSnapshots(page);

      // Dashboard: the simulated PC's readings.
      await page.getByText('Usage History').waitFor();
      const info = (label) => page.getByTestId(`info-${label}`).textContent();
      // The name and the build once each ("Windows 11 Pro (Build 22631)").
      assert.equal(await info('OS'), `${truth.os.name} (Build ${truth.os.build})`);
      assert.equal(await info('Architecture'), truth.os.architecture);
      assert.equal(await info('Network'), truth.network.adapter);
      assert.equal(await info('IP Address'), truth.network.ip);
      assert.equal(await info('Status'), truth.network.status);
      const cpuFooter = await page.getByTestId('stat-CPU Usage').getByTestId('stat-footer').textContent();
      assert.ok(cpuFooter.startsWith(`${truth.cpu.cores}C / ${truth.cpu.threads}T`), cpuFooter);
      const gpuFooter = await page.getByTestId('stat-GPU Usage').getByTestId('stat-footer').textContent();
      assert.ok(gpuFooter.startsWith(truth.gpu[0].name.slice(0, 20)), gpuFooter);

      // About one snapshot per 5 s, never two at once.
      const shownAt = Date.now();
      await page.waitForTimeout(10_500);
      // The chart meanwhile draws a point per 5 s of the history.
      const samples = Number(await page.getByTestId('usage-history').getAttribute('data-samples'));
      assert.ok(samples >= 1 && samples <= 3, `${samples} chart points in about 10 s`);
      const polls = view.sent('get_system_info').filter((c) => c.at >= shownAt - 1000);
      assert.ok(polls.length >= 2 && polls.length <= 3, `${polls.length} requests in about 10 s`);
      const all = await view.sentAt('get_system_info');
      for (let i = 1; i < all.length; i += 1) assert.ok(all[i] - all[i - 1] > 4000, `two snapshot requests ${all[i] - all[i - 1]} ms apart`);
      await view.screenshot('dashboard');

      // Hardware information: leaving the dashboard ends its poll.
      await view.navigate('Hardware Info');
      await page.getByText('Hardware Information').waitFor();
      const leftAt = Date.now();
      // A poll sent just before leaving still lands in the store.
      await settled(snapshots);
      const held = snapshots.findLast((answer) => answer !== undefined);
      const [download] = await Promise.all([page.waitForEvent('download'), page.getByRole('button', { name: 'Export JSON' }).click()]);
      assert.match(download.suggestedFilename(), /^quillbright-hardware-\d+\.json$/);
      const exported = JSON.parse(await downloadedText(download));
      assert.deepEqual(exported.system, held);
      for (const part of ['os', 'motherboard']) assert.deepEqual(exported.system[part], truth[part], part);
      assert.deepEqual(exported.system.gpu.map((g) => [g.name, g.vendor, g.memoryTotal]), truth.gpu.map((g) => [g.name, g.vendor, g.memoryTotal]));
      assert.deepEqual([exported.system.cpu.name, exported.system.cpu.cores], [truth.cpu.name, truth.cpu.cores]);
      await page.getByTestId('card-Processor').getByTestId('row-Name').getByRole('button').click();
      await page.getByTestId('card-Processor').locator('[data-copy-state="copied"]').waitFor();
      assert.equal(await clipboardText(page), truth.cpu.name);
      await view.screenshot('hardware-info');

      // System scanner, from the top bar's quick action.
      await page.getByRole('button', { name: 'Quick Actions' }).click();
      await page.getByRole('button', { name: 'Run System Scan' }).click();
      await page.getByRole('button', { name: 'Run First Scan' }).click();
      await page.getByTestId('scan-footer').waitFor({ timeout: 15_000 });
      const rows = page.locator('[data-testid^="result-"]');
      const statuses = await rows.evaluateAll((els) => els.map((e) => e.dataset.status));
      const kinds = await rows.evaluateAll((els) => els.map((e) => e.dataset.kind));
      assert.equal(kinds.filter((k) => k !== 'finding').length, 38);
      // The program's own findings come first, with their severity.
      const findings = await page.getByTestId('section-finding').locator('[data-testid^="result-"]').evaluateAll((els) =>
        els.map((e) => [e.querySelector('button span.font-medium')?.textContent, e.querySelector('[data-testid="severity"]')?.textContent]),
      );
      assert.ok(findings.some(([title, severity]) => title === 'Non-Optimal Power Plan' && severity === 'medium'), JSON.stringify(findings));
      assert.ok(findings.some(([title, severity]) => title === 'Recommended tweaks not applied' && severity === 'low'), JSON.stringify(findings));
      assert.deepEqual([...new Set(kinds)], ['finding', 'check', 'checklist']);
      for (const [label, status] of [['Passed', 'pass'], ['Warnings', 'warning'], ['Failed', 'fail'], ['Info', 'info'], ['Checklist', 'checklist']]) {
        const shown = Number((await page.getByTestId(`counter-${label}`).textContent()).replace(label, ''));
        assert.equal(shown, statuses.filter((s) => s === status).length, label);
      }
      const issues = statuses.filter((s) => s !== 'pass' && s !== 'checklist').length;
      assert.ok((await view.notifications()).some((n) => n.title === 'Scan Complete' && n.message === `Found ${issues} issues`));

      // Fix only where the catalogue has the tweak; it changes the PC.
      const catalogue = new Set((await app.invoke('get_available_tweaks')).map((t) => t.id));
      const tweakOf = { 'net-tcp-autotuning': 'tcp-autotuning', 'sys-telemetry': 'telemetry-level', 'sys-tips': 'tailored-experiences' };
      const withFix = await page
        .getByTestId('section-check')
        .locator('[data-testid^="result-"]')
        .filter({ has: page.getByRole('button', { name: /^Fix / }) })
        .evaluateAll((els) => els.map((e) => e.dataset.testid.slice(7)));
      assert.ok(withFix.length > 0);
      for (const id of withFix) assert.ok(catalogue.has(tweakOf[id]), `Fix offered for ${id}`);
      assert.equal((await app.invoke('get_tweak_status', { tweakId: 'telemetry-level' })).isApplied, false);
      await page.getByRole('button', { name: 'Fix Telemetry Level' }).click();
      await page.getByTestId('result-sys-telemetry').and(page.locator('[data-status="pass"]')).waitFor({ timeout: 15_000 });
      assert.equal((await app.invoke('get_tweak_status', { tweakId: 'telemetry-level' })).isApplied, true);
      assert.deepEqual(view.sent('apply_tweak').map((c) => c.args), [{ tweakId: 'telemetry-level' }]);

      await page.getByTestId('scan-footer').waitFor();
      await page.getByRole('button', { name: 'Export Report' }).click();
      await page.waitForFunction(async () => {
        try {
          return JSON.parse(await navigator.clipboard.readText()).summary !== undefined;
        } catch {
          return false;
        }
      });
      const report = JSON.parse(await clipboardText(page));
      const reportFindings = report.results.filter((r) => r.kind === 'finding').length;
      assert.ok(reportFindings > 0);
      assert.equal(report.summary.total, 38 + reportFindings);
      assert.equal(report.results.find((r) => r.id === 'sys-telemetry').status, 'pass');
      await page.getByRole('button', { name: 'Telemetry Level' }).click();
      await page.evaluate(() => window.scrollTo({ top: 0, behavior: 'instant' }));
      await view.screenshot('system-scanner');
      // Since the dashboard was left, the only snapshot requests were the
      // bridge's own refresh after the applied fix.
      await sleep(Math.max(0, 5500 - (Date.now() - leftAt)));
      const applied = view.sent('apply_tweak');
      const later = view.sent('get_system_info').filter((c) => c.at > leftAt);
      assert.equal(later.length, applied.length, 'snapshot requests after leaving the dashboard');
      assert.ok(later.every((c) => c.at >= applied[0].at));

      // System monitor: new snapshots every 2 s, and the charts follow them.
      await view.navigate('System Monitor');
      const enteredAt = Date.now();
      await page.getByText('CPU Details').waitFor();
      const history = page.getByTestId('monitor-history');
      await page.waitForFunction(() => Number(document.querySelector('[data-testid="monitor-history"]')?.dataset.points) >= 2);
      const firstLine = await page.getByTestId('metric-CPU').locator('path.recharts-area-curve').getAttribute('d');
      // The reading follows the snapshots. A busy machine answers them more
      // slowly, and a tick is skipped while one is out, so wait for the
      // second value and the fourth point rather than a fixed few seconds.
      const readings = new Set();
      for (const end = Date.now() + 30_000; readings.size < 2 && Date.now() < end; await sleep(200)) {
        readings.add(await page.getByTestId('metric-CPU').getByTestId('metric-value').textContent());
      }
      assert.ok(readings.size >= 2, `the CPU reading stood still: ${[...readings]}`);
      const enough = () => Number(document.querySelector('[data-testid="monitor-history"]')?.dataset.points) >= 4;
      await page.waitForFunction(enough, undefined, { timeout: 30_000 }).catch(() => {});
      const points = Number(await history.getAttribute('data-points'));
      assert.ok(points >= 4, `${points} points`);
      const laterLine = await page.getByTestId('metric-CPU').locator('path.recharts-area-curve').getAttribute('d');
      assert.notEqual(laterLine, firstLine, 'the CPU chart did not change');
      // Every 2 s, by the page's own clock: never two requests close
      // together, and more than one since the page opened.
      const monitorPolls = (await view.sentAt('get_system_info')).filter((at) => at > enteredAt);
      assert.ok(monitorPolls.length >= 2, `${monitorPolls.length} refreshes since the monitor opened`);
      for (let i = 1; i < monitorPolls.length; i += 1) {
        assert.ok(monitorPolls[i] - monitorPolls[i - 1] >= 1000, `two refreshes ${monitorPolls[i] - monitorPolls[i - 1]} ms apart`);
      }
      assert.equal(await page.getByRole('region', { name: 'CPU Details' }).getByTestId('row-Architecture').getByTestId('row-value').textContent(), truth.os.architecture);
      // The GPU's name is cut to 20 characters with an ellipsis, never
      // mid-word without one; the whole name is its hover text.
      const gpuName = truth.gpu[0].name;
      assert.ok(Array.from(gpuName).length > 20, gpuName);
      const gpuLine = page.getByTestId('metric-GPU').getByTestId('metric-sub');
      assert.ok((await gpuLine.textContent()).startsWith(`${Array.from(gpuName).slice(0, 20).join('').trimEnd()}… • `), await gpuLine.textContent());
      assert.equal(await gpuLine.getAttribute('title'), gpuName);
      await page.getByRole('region', { name: 'Historical Trends' }).waitFor();
      await view.screenshot('system-monitor');

      await view.close();
    } finally {
      await app.stop();
    }
  });

  it('a standard user sees "Limited" and can fix only what needs no administrator rights', async () => {
    const app = await startApp({ prepare: ({ editSim }) => editSim('machine', (m) => ({ ...m, elevated: false })) });
    try {
      const view = await openPage(app, browser.context, '/system-scanner');
      const { page } = view;
      await page.getByTestId('privilege-chip').filter({ hasText: 'Limited' }).waitFor();
      await page.getByRole('button', { name: 'Run First Scan' }).click();
      await page.getByTestId('scan-footer').waitFor({ timeout: 15_000 });
      // Telemetry is the machine's setting; tips are the user's own.
      assert.equal(await page.getByRole('button', { name: 'Fix Telemetry Level' }).isDisabled(), true);
      const tips = page.getByRole('button', { name: 'Fix Tips & Suggestions' });
      assert.equal(await tips.isDisabled(), false);
      const value = () => registryValue(app, HKCU, 'Software\\Microsoft\\Windows\\CurrentVersion\\Privacy', 'TailoredExperiencesWithDiagnosticDataEnabled');
      assert.notEqual(value(), '0');
      await tips.click();
      await page.getByTestId('result-sys-tips').and(page.locator('[data-status="pass"]')).waitFor({ timeout: 15_000 });
      assert.equal(value(), '0');
      assert.deepEqual(view.sent('apply_tweak').map((c) => c.args), [{ tweakId: 'tailored-experiences' }]);
      await view.close();
    } finally {
      await app.stop();
    }
  });
});
