// The assistant page against the native program: answers without a model and
// proposals carried out only once confirmed.
import assert from 'node:assert/strict';
import { describe, it } from 'node:test';
import { appAndBrowser, HKCU, registryValue } from './harness.mjs';

const ctx = appAndBrowser({ browser: { reducedMotion: true } });

describe('assistant', () => {
  it('answers without a model and carries out confirmed proposals', async () => {
    const view = await ctx.open('/kesta-ai');
    const { page } = view;
    const box = page.getByRole('textbox', { name: 'Message to Kesta AI' });
    // "Ready" comes with the start-up sequence, the model's absence with a
    // later read: the chip is whole once both are in.
    await page.getByTestId('ai-status-chip').filter({ hasText: 'Knowledge mode' }).waitFor();
    // No model in the data folder: the chip says the answers are the built-in ones.
    assert.equal(await page.getByTestId('ai-status-chip').textContent(), 'Ready• Knowledge mode');
    await view.screenshot('kesta-ai-welcome');

    // One proposal is "1 action".
    await box.fill('tcp');
    await box.press('Enter');
    await page.getByTestId('message-assistant').first().getByTestId('proposal-card').first().waitFor();
    assert.match(await page.getByTestId('message-assistant').first().getByTestId('message-text').textContent(), /^I found 1 action that can help with 'tcp'\./);
    await page.getByRole('button', { name: 'Clear chat' }).click();

    await box.fill('hello <b>there</b>');
    await box.press('Enter');
    const answers = page.getByTestId('message-assistant');
    await answers.first().waitFor();
    assert.equal(await page.getByTestId('message-text').first().textContent(), 'hello <b>there</b>');
    assert.ok((await answers.first().getByTestId('message-text').textContent()).length > 20);
    assert.equal(await answers.first().getByTestId('proposal-card').count(), 0);

    const estimatesBefore = await ctx.app.invoke('get_cleanup_estimates');
    assert.ok(estimatesBefore.temp_files > 0);
    assert.ok(estimatesBefore.thumbnails > 0 && estimatesBefore.prefetch > 0);
    await box.fill('Clean up disk space');
    await box.press('Enter');
    const cards = answers.nth(1).getByTestId('proposal-card');
    await cards.first().waitFor();
    assert.equal(await cards.count(), 5);
    // It cleans the temporary folders only, and says no more.
    const temp = cards.filter({ hasText: 'Clean Temporary Files' });
    assert.match(await temp.textContent(), /temporary folders \(TEMP, TMP and C:\\Windows\\Temp\)/);
    assert.doesNotMatch(await temp.textContent(), /thumbnail|prefetch/i);
    await temp.getByRole('button', { expanded: false }).click();
    await page.getByRole('button', { name: 'Confirm & Apply' }).click();
    await page.getByRole('button', { name: 'Confirm & Apply' }).waitFor();
    await page.waitForFunction(() => document.querySelector('[aria-label^="Notifications ("]') !== null);
    const [cleaned] = await view.notifications();
    assert.equal(cleaned.title, 'Cleanup Complete');
    assert.match(cleaned.message, /^Clean Temporary Files: .* freed$/);
    const estimatesAfter = await ctx.app.invoke('get_cleanup_estimates');
    assert.equal(estimatesAfter.temp_files, 0);
    assert.deepEqual([estimatesAfter.thumbnails, estimatesAfter.prefetch], [estimatesBefore.thumbnails, estimatesBefore.prefetch]);

    await box.fill('Lower my ping');
    await box.press('Enter');
    const dns = answers.nth(2).getByTestId('proposal-card').filter({ hasText: 'Switch to Cloudflare DNS' });
    await dns.waitFor();
    await dns.getByRole('button', { expanded: false }).click();
    await dns.getByRole('button', { name: 'Confirm & Apply' }).click();
    await page.waitForFunction(() => document.querySelector('[aria-label^="Notifications ("]')?.getAttribute('aria-label') === 'Notifications (2)');
    assert.deepEqual(view.sent('change_dns').map((c) => c.args), [{ primary: '1.1.1.1', secondary: '1.0.0.1' }]);
    assert.deepEqual((await ctx.app.invoke('get_system_info')).network.dns, ['1.1.1.1', '1.0.0.1']);
    await view.screenshot('kesta-ai');
    await view.close();
  });

  it('proposals say what their action does, and a tweak already in place is shown as such, not applied again', async () => {
    const view = await ctx.open('/kesta-ai');
    const { page } = view;
    const box = page.getByRole('textbox', { name: 'Message to Kesta AI' });
    await page.getByTestId('ai-status-chip').filter({ hasText: 'Knowledge mode' }).waitFor();
    // Windows ships Game Mode on.
    assert.equal((await ctx.app.invoke('get_tweak_status', { tweakId: 'game-mode' })).isApplied, true);
    assert.equal((await ctx.app.invoke('get_tweak_status', { tweakId: 'gamebar-tips' })).isApplied, false);
    const historyBefore = (await ctx.app.invoke('get_optimisation_history')).length;
    await box.fill('Improve gaming FPS');
    await box.press('Enter');
    const cards = page.getByTestId('message-assistant').first().getByTestId('proposal-card');
    await cards.first().waitFor();

    const gameMode = cards.filter({ hasText: 'Enable Windows Game Mode' });
    await gameMode.getByTestId('proposal-in-place').waitFor();
    await gameMode.getByRole('button', { expanded: false }).click();
    assert.equal(await gameMode.getByRole('button', { name: 'Confirm & Apply' }).count(), 0);
    assert.match(await gameMode.getByTestId('proposal-in-place-note').textContent(), /already in place \(it reads 1\): nothing to apply/);
    // The page it opens cannot change HAGS: the proposal says so.
    assert.match(await cards.filter({ hasText: 'Hardware-Accelerated GPU Scheduling' }).textContent(), /shows HAGS but cannot change it/);

    // One not in place yet is applied once, and then shows as in place.
    const tips = cards.filter({ hasText: 'Disable Game Bar Tips' });
    await tips.getByRole('button', { expanded: false }).click();
    await tips.getByRole('button', { name: 'Confirm & Apply' }).click();
    await tips.getByTestId('proposal-in-place').waitFor();
    assert.equal((await ctx.app.invoke('get_tweak_status', { tweakId: 'gamebar-tips' })).isApplied, true);
    assert.deepEqual(view.sent('apply_tweak').map((c) => c.args.tweakId), ['gamebar-tips']);
    assert.equal((await ctx.app.invoke('get_optimisation_history')).length, historyBefore + 1);

    // With this PC's NVIDIA card the low-latency proposal says it opens the Gaming page, which it does.
    await box.fill('more frames');
    await box.press('Enter');
    const nvidia = page.getByTestId('message-assistant').nth(1).getByTestId('proposal-card').filter({ hasText: 'NVIDIA Low Latency Mode' });
    await nvidia.waitFor();
    assert.match(await nvidia.textContent(), /^Open Gaming Optimisation \(NVIDIA Low Latency Mode\)Opens Gaming Optimisation/);
    assert.match(await nvidia.textContent(), /cannot set NVIDIA's Low Latency Mode/);
    await nvidia.getByRole('button', { expanded: false }).click();
    await nvidia.getByRole('button', { name: 'Confirm & Apply' }).click();
    await page.waitForURL(/\/gaming-optimisation/);
    await view.close();
  });

  it('in error the suggestions are off too and the line names a step that exists', async () => {
    const view = await ctx.open('/kesta-ai');
    view.failCommand('init_ai', 'task 3 panicked');
    const { page } = view;
    await page.reload();
    await page.getByTestId('ai-status-chip').filter({ hasText: 'Error' }).waitFor();
    assert.equal(await page.getByRole('button', { name: 'Lower my ping' }).isDisabled(), true);
    assert.equal(await page.getByRole('textbox', { name: 'Message to Kesta AI' }).isDisabled(), true);
    assert.equal(
      await page.getByTestId('ai-status-line').textContent(),
      'Kesta AI is unavailable: it did not answer when Quillbright started. Restart Quillbright to try again.',
    );
    assert.equal(view.sent('analyze_ai_intent').length, 0);
    await view.close();
  });

  it('turns off fullscreen optimisations as a recorded change the history shows and can roll back', async () => {
    const path = 'Software\\Microsoft\\DirectX\\UserGpuPreferences';
    const setting = () => registryValue(ctx.app, HKCU, path, 'DirectXUserGlobalSettings');
    const before = setting();
    assert.notEqual(before, 'SwapEffectUpgradeEnable=0;');
    const view = await ctx.open('/kesta-ai');
    const { page } = view;
    const box = page.getByRole('textbox', { name: 'Message to Kesta AI' });
    await page.getByTestId('ai-status-chip').filter({ hasText: 'Knowledge mode' }).waitFor();
    await box.fill('fullscreen stutter');
    await box.press('Enter');
    const card = page.getByTestId('proposal-card').filter({ hasText: 'Turn Off Fullscreen Optimizations' }).first();
    await card.waitFor();
    await card.getByRole('button', { expanded: false }).click();
    await card.getByRole('button', { name: 'Confirm & Apply' }).click();
    await page.waitForFunction(() => document.querySelector('[aria-label^="Notifications ("]')?.getAttribute('aria-label') === 'Notifications (1)');
    assert.equal(setting(), 'SwapEffectUpgradeEnable=0;');

    // Confirmed again while already off: nothing changes, and no row of
    // nothing joins the history above the real change.
    await box.fill('fullscreen stutter');
    await box.press('Enter');
    const again = page.getByTestId('message-assistant').nth(1).getByTestId('proposal-card').filter({ hasText: 'Turn Off Fullscreen Optimizations' }).first();
    await again.waitFor();
    await again.getByRole('button', { expanded: false }).click();
    await again.getByRole('button', { name: 'Confirm & Apply' }).click();
    await page.waitForFunction(() => document.querySelector('[aria-label^="Notifications ("]')?.getAttribute('aria-label') === 'Notifications (2)');
    assert.equal(view.sent('disable_fullscreen_optimizations').length, 2);
    assert.equal(setting(), 'SwapEffectUpgradeEnable=0;');
    const switchRows = (await ctx.app.invoke('get_optimisation_history')).filter((r) => r.tweak_id === 'fullscreen-optimizations-off');
    assert.equal(switchRows.length, 1);

    const [row] = await ctx.app.invoke('get_optimisation_history');
    assert.equal(row.tweak_id, 'fullscreen-optimizations-off');
    assert.equal(row.name, 'Turn Off Fullscreen Optimizations');
    assert.equal(row.previous_value, before);
    assert.equal(row.new_value, 'SwapEffectUpgradeEnable=0;');

    // The History page lists it, and its words claim no more than it holds.
    await page.goto(ctx.app.routeUrl('/optimisation-history'));
    await page.getByTestId('history-row').filter({ hasText: 'Turn Off Fullscreen Optimizations' }).waitFor();
    const text = await page.locator('main').textContent();
    assert.doesNotMatch(text, /Complete audit log of every change/);
    assert.match(text, /Other changes are not recorded in this history: DNS servers, power plans, services, startup entries and disk cleanups\./);

    // Rolled back from its row, the text there before is back.
    const back = await ctx.app.invoke('restore_tweak', { tweakId: row.tweak_id, historyId: row.id });
    assert.equal(back.success, true);
    assert.equal(setting(), before);
    await view.close();
  });
});
