// The power management, network optimiser and Clean PC pages against the
// native program on a simulated PC: what each page shows, and what its
// actions changed on the machine.
import assert from 'node:assert/strict';
import { after, before, describe, it } from 'node:test';
import { launchBrowser, openPage, startApp } from './harness.mjs';

const BALANCED = '381b4222-f694-41f0-9685-ff5bb260df2e';
const HIGH = '8c5e7fda-e8bf-4a96-9a85-a6e23a8c635c';

// The page's size text, to compare with what the native side estimated.
function sizeText(bytes) {
  let n = bytes > 0 ? bytes : 0;
  if (n === 0) return '0 B';
  const units = ['B', 'KB', 'MB', 'GB', 'TB'];
  let unit = 0;
  while (n >= 1024 && unit < units.length - 1) {
    n /= 1024;
    unit += 1;
  }
  return `${Number(n.toFixed(2))} ${units[unit]}`;
}

// Waits for the page's next question to have been answered, then gives
// the page a moment to send whatever the answer leads to.
async function answered(view, count) {
  for (let i = 0; i < 200 && view.dialogs.length < count; i += 1) await new Promise((r) => setTimeout(r, 25));
  assert.equal(view.dialogs.length, count, 'the page asked');
  await view.page.evaluate(() => new Promise((r) => setTimeout(r, 150)));
  return view.dialogs[count - 1];
}

// A screenshot once the cards have finished fading in.
async function shoot(view, name) {
  await view.page.waitForTimeout(1000);
  await view.screenshot(name);
}

let browser;
before(async () => {
  browser = await launchBrowser({ reducedMotion: true });
});
after(async () => {
  await browser?.close();
});

describe('on an elevated PC', () => {
  let app;
  before(async () => {
    app = await startApp();
  });
  after(async () => {
    await app?.stop();
  });

  it('power: lists the plans, activates one, creates one through the prompt, and a cancelled reset changes nothing', async () => {
    const view = await openPage(app, browser.context, '/power-management', { waitFor: '[data-testid="power-plan"]' });
    const { page } = view;
    const plans = page.getByTestId('power-plan');
    const active = () => page.locator('[data-testid="power-plan"][data-active="true"]').getAttribute('data-guid');
    assert.equal(await plans.count(), 3);
    assert.equal(await active(), BALANCED);
    await shoot(view, 'power-management');

    await page.getByRole('button', { name: 'Activate High performance' }).click();
    await page.locator(`[data-testid="power-plan"][data-guid="${HIGH}"][data-active="true"]`).waitFor();
    assert.equal(app.readSim('power').active, HIGH);

    view.answerDialogs('Quiet desk');
    await page.getByRole('button', { name: 'Create Custom Plan' }).click();
    const created = page.locator('[data-testid="power-plan"][data-active="true"]').filter({ hasText: 'Quiet desk' });
    await created.waitFor();
    assert.equal(await plans.count(), 4);
    const power = app.readSim('power');
    assert.equal(power.schemes.find((s) => s.guid === power.active)?.name, 'Quiet desk');
    assert.deepEqual(view.dialogs.at(-1), { type: 'prompt', message: 'Enter name for custom power plan:' });

    await page.getByRole('tab', { name: 'Battery Health' }).click();
    view.answerDialogs(false);
    await page.getByRole('button', { name: 'Reset Power Plans' }).click();
    assert.deepEqual(await answered(view, 2), { type: 'confirm', message: 'Reset all power plans to Windows defaults?' });
    assert.equal(view.sent('reset_power_plans').length, 0);
    assert.deepEqual(app.readSim('power'), power);
    assert.deepEqual(await view.notifications(), [
      { type: 'success', title: 'Custom Plan Created', message: '"Quiet desk" was created (based on High Performance) and activated.' },
      { type: 'success', title: 'Power Plan Changed', message: 'Switched to High performance power plan' },
    ]);
    await view.close();
  });

  it('network: a switch on then off leaves the registry as it was; a DNS preset changes the DNS shown and in the snapshot', async () => {
    const view = await openPage(app, browser.context, '/network-optimiser');
    const { page } = view;
    const registryBefore = app.readSim('registry');
    await page.getByTestId('tweaks-active').filter({ hasText: '0/1' }).waitFor();
    const autotuning = page.getByRole('switch', { name: 'TCP Auto-tuning' });

    await autotuning.click();
    await page.getByTestId('tweaks-active').filter({ hasText: '1/1' }).waitFor();
    assert.equal((await app.invoke('get_tweak_status', { tweakId: 'tcp-autotuning' })).isApplied, true);
    await autotuning.click();
    await page.getByTestId('tweaks-active').filter({ hasText: '0/1' }).waitFor();
    assert.equal(await autotuning.getAttribute('aria-checked'), 'false');
    assert.deepEqual(app.readSim('registry'), registryBefore);
    assert.deepEqual(
      view.commands.filter((c) => c.cmd === 'apply_tweak' || c.cmd === 'restore_tweak').map((c) => c.cmd),
      ['apply_tweak', 'restore_tweak'],
    );

    const before = (await app.invoke('get_system_info')).network.dns;
    assert.notDeepEqual(before, ['1.1.1.1', '1.0.0.1']);
    await page.getByTestId('current-dns').getByText(before[0]).waitFor();
    await page.getByRole('tab', { name: 'DNS Settings' }).click();
    await page.getByRole('button', { name: 'Apply Cloudflare DNS' }).click();
    await page.getByRole('button', { name: 'Apply Cloudflare DNS' }).filter({ hasText: /^Apply$/ }).waitFor();
    await page.getByRole('tab', { name: 'Overview' }).click();
    const card = page.getByTestId('current-dns');
    await card.getByText('1.0.0.1').waitFor();
    assert.deepEqual(await card.locator('li span.font-mono').allTextContents(), ['1.1.1.1', '1.0.0.1']);
    assert.deepEqual((await app.invoke('get_system_info')).network.dns, ['1.1.1.1', '1.0.0.1']);

    await page.getByRole('tab', { name: 'Diagnostics' }).click();
    await page.getByRole('button', { name: 'Run the Ping Test tool' }).click();
    const panel = page.getByTestId('result-ping');
    await panel.waitFor();
    assert.match(await panel.textContent(), /DNS resolution[\s\S]*Default gateway[\s\S]*Internet connectivity/);
    await page.getByRole('tab', { name: 'Overview' }).click();
    await shoot(view, 'network-optimiser');
    await view.close();
  });

  it('clean PC: Cancel keeps everything, OK frees what was estimated; a startup entry and a service change for real', async () => {
    const view = await openPage(app, browser.context, '/clean-pc');
    const { page } = view;
    const estimateOf = (id) => page.getByTestId(`estimate-${id}`);
    await page.waitForFunction(() => !document.querySelector('[data-testid="estimate-temp_files"]')?.textContent?.includes('Calculating'));
    const estimates = await app.invoke('get_cleanup_estimates');
    const ticked = ['temp_files', 'recycle_bin', 'prefetch', 'thumbnails'];
    for (const id of ticked) assert.equal(await estimateOf(id).textContent(), sizeText(estimates[id]), id);
    const expected = ticked.reduce((sum, id) => sum + estimates[id], 0);
    assert.ok(expected > 0);
    await shoot(view, 'clean-pc');

    view.answerDialogs(false);
    await page.getByRole('button', { name: 'Clean Selected' }).click();
    const question = await answered(view, 1);
    assert.equal(question.type, 'confirm');
    assert.match(question.message, /Recycle Bin/);
    assert.match(question.message, /Emptying the Recycle Bin cannot be undone/);
    assert.ok(question.message.includes(`(${sizeText(expected)})`), question.message);
    assert.equal(view.sent('run_cleanup').length, 0);
    assert.deepEqual(await app.invoke('get_cleanup_estimates'), estimates);

    view.answerDialogs(true);
    await page.getByRole('button', { name: 'Clean Selected' }).click();
    await page.getByTestId('freed').waitFor();
    assert.equal(await page.getByTestId('freed').textContent(), `Freed ${sizeText(expected)}`);
    await estimateOf('temp_files').filter({ hasText: /^0 B$/ }).waitFor();
    const afterwards = await app.invoke('get_cleanup_estimates');
    for (const id of ticked) assert.equal(afterwards[id], 0, id);
    assert.equal(await estimateOf('logs').textContent(), sizeText(afterwards.logs));
    assert.equal(view.sent('get_cleanup_estimates').length, 2);

    await page.getByRole('tab', { name: 'Startup Manager' }).click();
    await page.getByRole('button', { name: 'Disable Discord' }).click();
    await page.getByRole('button', { name: 'Enable Discord' }).waitFor();
    await page.reload();
    await page.getByRole('tab', { name: 'Startup Manager' }).click();
    const discord = page.locator('[data-testid="startup-row"][data-name="Discord"]');
    await discord.getByText('Disabled', { exact: true }).waitFor();
    assert.equal((await app.invoke('get_startup_apps')).find((a) => a.name === 'Discord').enabled, false);

    await page.getByRole('tab', { name: 'Windows Services' }).click();
    const spooler = page.locator('[data-testid="service-row"][data-name="Spooler"]');
    await spooler.waitFor();
    assert.equal(await spooler.getAttribute('data-state'), 'Running');
    view.answerDialogs(true);
    await spooler.getByRole('button', { name: 'Stop Spooler' }).click();
    await page.locator('[data-testid="service-row"][data-name="Spooler"][data-state="Stopped"]').waitFor();
    assert.deepEqual(view.dialogs.at(-1), { type: 'confirm', message: 'Stop service "Spooler"?' });
    const services = await app.invoke('get_services');
    assert.equal(services.find((s) => s.Name === 'Spooler').State, 'Stopped');
    await view.close();
  });
});

describe('on a PC where the program is not elevated', () => {
  it('a refused service action shows the tool text and leaves the service running', async () => {
    const app = await startApp({ prepare: ({ editSim }) => editSim('machine', (m) => ({ ...m, elevated: false })) });
    try {
      const refusal = await app.invoke('manage_service', { name: 'Spooler', action: 'stop' }).then(
        () => null,
        (err) => err.message,
      );
      assert.ok(refusal && /Access is denied/.test(refusal), String(refusal));
      const view = await openPage(app, browser.context, '/clean-pc');
      const { page } = view;
      await page.getByTestId('privilege-chip').filter({ hasText: 'Limited' }).waitFor();
      await page.getByRole('tab', { name: 'Windows Services' }).click();
      const spooler = page.locator('[data-testid="service-row"][data-name="Spooler"]');
      view.answerDialogs(true);
      await spooler.getByRole('button', { name: 'Stop Spooler' }).click();
      await page.waitForFunction(() => document.querySelector('[data-testid="notification-count"]'));
      const [notice] = await view.notifications();
      assert.deepEqual(notice, { type: 'error', title: 'Service Action Failed', message: refusal });
      assert.equal(await spooler.getAttribute('data-state'), 'Running');

      await page.goto(app.routeUrl('/power-management'));
      await page.getByTestId('power-plan').first().waitFor();
      assert.equal(await page.getByRole('button', { name: 'Activate High performance' }).isDisabled(), true);
      await view.close();
    } finally {
      await app.stop();
    }
  });
});
