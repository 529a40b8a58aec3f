// The network optimiser page against the native program on a simulated
// PC: its tweak switches, the system DNS it changes and gives back, and the
// connection checks.
import assert from 'node:assert/strict';
import { describe, it } from 'node:test';
import { answered, appAndBrowser, invokeWithTool, openPage, screenshotsAtEverySize, startApp } from './harness.mjs';

const wired = (app) => app.readSim('network').adapters[0];
const chips = (page) => page.getByTestId('dns-list').locator('span.truncate').allTextContents();

// The machine most tests share: elevated, as seeded.
const ctx = appAndBrowser({ browser: { reducedMotion: true } });

describe('on an elevated PC', () => {
  it('a switch on then off leaves the registry as it was; a DNS preset changes the DNS shown and in the snapshot', async () => {
    const view = await ctx.open('/network-optimiser');
    const { page } = view;
    const registryBefore = ctx.app.readSim('registry');
    await page.getByTestId('tweaks-active').filter({ hasText: '0/1' }).waitFor();
    const autotuning = page.getByRole('switch', { name: 'Normal TCP Autotuning' });

    await autotuning.click();
    await page.getByTestId('tweaks-active').filter({ hasText: '1/1' }).waitFor();
    assert.equal((await ctx.app.invoke('get_tweak_status', { tweakId: 'tcp-autotuning' })).isApplied, true);
    await autotuning.click();
    await page.getByTestId('tweaks-active').filter({ hasText: '0/1' }).waitFor();
    assert.equal(await autotuning.getAttribute('aria-checked'), 'false');
    assert.deepEqual(ctx.app.readSim('registry'), registryBefore);
    assert.deepEqual(
      view.commands.filter((c) => c.cmd === 'apply_tweak' || c.cmd === 'restore_tweak').map((c) => c.cmd),
      ['apply_tweak', 'restore_tweak'],
    );
    await screenshotsAtEverySize(view, 'network');

    const before = (await ctx.app.invoke('get_system_info')).network.dns;
    assert.notDeepEqual(before, ['1.1.1.1', '1.0.0.1']);
    await page.getByTestId('current-dns').getByText(before[0]).waitFor();
    await page.getByRole('tab', { name: 'DNS Settings' }).click();
    assert.deepEqual(await chips(page), before);

    // Only addresses are listed; a long text neither lands nor widens the page.
    const field = page.getByLabel('Custom DNS server');
    for (const text of ['not-an-address', 'x'.repeat(300)]) {
      await field.fill(text);
      await page.getByRole('button', { name: 'Add DNS server' }).click();
      await page.getByRole('alert').filter({ hasText: /^Enter an IPv4 address/ }).waitFor();
    }
    // Windows is given IPv4 servers here; the card keeps showing what it uses.
    await field.fill('2606:4700:4700::1111');
    await page.getByRole('button', { name: 'Add DNS server' }).click();
    await page.getByRole('alert').filter({ hasText: /^Windows is given IPv4 servers here/ }).waitFor();
    assert.deepEqual(await chips(page), before);
    await screenshotsAtEverySize(view, 'network-dns');

    await page.getByRole('button', { name: 'Apply Cloudflare DNS' }).click();
    await page.getByRole('button', { name: 'Apply Cloudflare DNS' }).filter({ hasText: /^Apply$/ }).waitFor();
    // The card shows what Windows uses now, not the page's old list.
    await page.waitForFunction(() => document.querySelector('[data-testid="dns-list"]')?.textContent === '1.1.1.11.0.0.1');
    assert.deepEqual(wired(ctx.app).static_dns, ['1.1.1.1', '1.0.0.1']);
    assert.equal(wired(ctx.app).dns_source, 'static');
    await page.getByRole('tab', { name: 'Overview' }).click();
    const card = page.getByTestId('current-dns');
    await card.getByText('1.0.0.1').waitFor();
    assert.deepEqual(await card.locator('li span.font-mono').allTextContents(), ['1.1.1.1', '1.0.0.1']);
    assert.deepEqual((await ctx.app.invoke('get_system_info')).network.dns, ['1.1.1.1', '1.0.0.1']);

    // Back to automatic: Cancel keeps the servers, OK hands them back to DHCP.
    await page.getByRole('tab', { name: 'DNS Settings' }).click();
    view.answerDialogs(false);
    const asked = view.dialogs.length;
    await page.getByRole('button', { name: 'Use Automatic DNS' }).click();
    assert.equal((await answered(view, asked + 1)).type, 'confirm');
    assert.equal(view.sent('restore_dns').length, 0);
    assert.equal(wired(ctx.app).dns_source, 'static');
    view.answerDialogs(true);
    await page.getByRole('button', { name: 'Use Automatic DNS' }).click();
    await page.waitForFunction(
      (dns) => document.querySelector('[data-testid="dns-list"]')?.textContent === dns.join(''),
      before,
    );
    assert.equal(wired(ctx.app).dns_source, 'dhcp');
    assert.deepEqual((await ctx.app.invoke('get_system_info')).network.dns, before);
    await view.close();
  });

  it('after another program changed the DNS servers, Rescan shows what Windows uses now', async () => {
    const view = await ctx.open('/network-optimiser');
    const { page } = view;
    const card = page.getByTestId('current-dns');
    // This program has just read the connection, so a kept reading would be fresh enough to reuse.
    const before = (await ctx.app.invoke('get_system_info')).network.dns;
    await card.getByText(before[0]).waitFor();
    // Another program is a process of its own on the same machine.
    invokeWithTool(ctx.app, 'change_dns', { primary: '9.9.9.9', secondary: '149.112.112.112' });
    assert.deepEqual(wired(ctx.app).static_dns, ['9.9.9.9', '149.112.112.112']);
    await page.getByRole('button', { name: 'Rescan' }).click();
    await card.getByText('149.112.112.112').waitFor({ timeout: 5000 });
    assert.deepEqual(await card.locator('li span.font-mono').allTextContents(), ['9.9.9.9', '149.112.112.112']);
    assert.equal(view.sent('get_system_info').at(-1).args.freshNetwork, true);
    // The fresh reading is the one kept: the next ordinary snapshot agrees.
    assert.deepEqual((await ctx.app.invoke('get_system_info')).network.dns, ['9.9.9.9', '149.112.112.112']);
    await ctx.app.invoke('restore_dns');
    await view.close();
  });

  it('the connection checks run once per click and show each check the command made', async () => {
    const view = await ctx.open('/network-optimiser');
    const { page } = view;
    await page.getByRole('button', { name: 'Run Connection Checks' }).click();
    const panel = page.getByTestId('result-checks');
    await panel.waitFor();
    assert.match(await panel.textContent(), /DNS resolution[\s\S]*Default gateway[\s\S]*Internet connectivity/);
    const run = page.getByRole('button', { name: 'Run the Connection Checks' });
    await run.filter({ hasText: /^Run$/ }).waitFor();
    await run.dblclick();
    await run.filter({ hasText: /^Run$/ }).waitFor();
    assert.equal(view.sent('run_network_diagnostics').length, 2);
    await screenshotsAtEverySize(view, 'network-diagnostics');
    await view.close();
  });
});

describe('on a PC whose adapter reports a very long DNS entry', () => {
  it('the entry is cut with its full text on hover, and the page keeps its width', async () => {
    const long = `${'9'.repeat(150)}.${'8'.repeat(149)}`;
    const app = await startApp({
      prepare: ({ editSim }) =>
        editSim('network', (doc) => {
          doc.adapters[0].dns_source = 'static';
          doc.adapters[0].static_dns = [long];
        }),
    });
    try {
      const view = await openPage(app, ctx.browser.context, '/network-optimiser');
      const { page } = view;
      const entry = page.getByTestId('current-dns').getByTitle(long);
      await entry.waitFor();
      await page.getByRole('tab', { name: 'DNS Settings' }).click();
      await page.getByTestId('dns-list').getByTitle(long).waitFor();
      await screenshotsAtEverySize(view, 'network-long-dns');
      await view.close();
    } finally {
      await app.stop();
    }
  });
});
