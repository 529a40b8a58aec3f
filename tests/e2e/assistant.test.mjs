// The assistant page against the native program: answers without a model and
// proposals carried out only once confirmed.
import assert from 'node:assert/strict';
import { describe, it } from 'node:test';
import { answered, appAndBrowser, HKCU, registryValue, waitForNotice } from './harness.mjs';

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

    // Emptying the Recycle Bin says it is for good before its Confirm.
    const bin = cards.filter({ hasText: 'Empty Recycle Bin' });
    await bin.getByRole('button', { expanded: false }).click();
    const binNote = bin.getByTestId('proposal-cannot-undo');
    assert.match(await binNote.textContent(), /^Permanent: the files in the Recycle Bin are deleted for good\./);
    assert.ok(
      await binNote.evaluate((note, confirm) => (note.compareDocumentPosition(confirm) & Node.DOCUMENT_POSITION_FOLLOWING) !== 0,
        await bin.getByRole('button', { name: 'Confirm & Apply' }).elementHandle()),
    );
    await bin.getByRole('button', { name: 'Close' }).click();

    // Servers another program set: the proposal names them, read from the
    // machine, since nothing in Quillbright keeps them.
    await ctx.app.invoke('change_dns', { primary: '9.9.9.9', secondary: '8.8.8.8' });
    await box.fill('Lower my ping');
    await box.press('Enter');
    const dns = answers.nth(2).getByTestId('proposal-card').filter({ hasText: 'Switch to Cloudflare DNS' });
    await dns.waitFor();
    await dns.getByRole('button', { expanded: false }).click();
    const replaced = dns.getByTestId('proposal-replaced-dns');
    await replaced.filter({ hasText: 'It replaces the DNS servers Windows uses on Ethernet now: 9.9.9.9, 8.8.8.8.' }).waitFor();
    assert.match(await dns.getByTestId('proposal-cannot-undo').textContent(), /keeps no record of the DNS servers this replaces/);
    assert.doesNotMatch(await dns.textContent(), /reversible/);
    await view.screenshot('kesta-ai-dns-proposal');
    await dns.getByRole('button', { name: 'Confirm & Apply' }).click();
    await page.waitForFunction(() => document.querySelector('[aria-label^="Notifications ("]')?.getAttribute('aria-label') === 'Notifications (2)');
    assert.deepEqual(view.sent('change_dns').map((c) => c.args), [{ primary: '1.1.1.1', secondary: '1.0.0.1' }]);
    assert.deepEqual((await ctx.app.invoke('get_system_info')).network.dns, ['1.1.1.1', '1.0.0.1']);
    // Read again after the run: a second Confirm would replace these.
    await replaced.filter({ hasText: 'Windows uses on Ethernet now: 1.1.1.1, 1.0.0.1.' }).waitFor();

    // A read that fails is said, with Retry, and nothing can be confirmed.
    view.failCommand('get_system_info', 'Get-NetIPConfiguration: the WMI provider did not answer');
    await dns.getByRole('button', { name: 'Close' }).click();
    await dns.getByRole('button', { expanded: false }).click();
    await replaced.filter({ hasText: 'The DNS servers in use could not be read: Get-NetIPConfiguration: the WMI provider did not answer' }).waitFor();
    assert.equal(await dns.getByRole('button', { name: 'Confirm & Apply' }).isDisabled(), true);
    assert.equal(await dns.getByTestId('proposal-blocked').textContent(), 'The DNS servers in use could not be read: press Retry.');
    await view.screenshot('kesta-ai-dns-unread');
    view.restoreCommand('get_system_info');
    await dns.getByRole('button', { name: 'Retry' }).click();
    await replaced.filter({ hasText: 'Windows uses on Ethernet now: 1.1.1.1, 1.0.0.1.' }).waitFor();
    assert.equal(await dns.getByRole('button', { name: 'Confirm & Apply' }).isDisabled(), false);
    assert.equal(view.sent('change_dns').length, 1);
    await ctx.app.invoke('restore_dns');

    // Asked how to undo, it says what cannot be.
    await box.fill('undo what you did');
    await box.press('Enter');
    const undo = answers.nth(3).getByTestId('message-text');
    await undo.waitFor();
    const said = await undo.textContent();
    assert.match(said, /Restore points — the value of every catalogue tweak, nothing else/);
    assert.match(said, /cleanup and emptying the Recycle Bin are permanent, and DNS servers, power plans, services and startup entries/);
    assert.doesNotMatch(said, /one-way|always roll back|full system snapshot/);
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

  it('a card claims only the rights its action needs, and a high-risk tweak is applied only after the risk question', async () => {
    const view = await ctx.open('/kesta-ai');
    const { page } = view;
    const box = page.getByRole('textbox', { name: 'Message to Kesta AI' });
    await page.getByTestId('ai-status-chip').filter({ hasText: 'Knowledge mode' }).waitFor();
    const ask = async (question, n) => {
      await box.fill(question);
      await box.press('Enter');
      const cards = page.getByTestId('message-assistant').nth(n).getByTestId('proposal-card');
      await cards.first().waitFor();
      return cards;
    };
    const catalogue = new Map((await ctx.app.invoke('get_available_tweaks')).map((t) => [t.id, t]));

    // Each card's rights: the catalogue's for a tweak, none for a page it only opens.
    const privacy = await ask('Disable telemetry', 0);
    assert.equal(catalogue.get('tailored-experiences').requires_admin, false);
    assert.match(await privacy.filter({ hasText: 'Disable Tailored Experiences' }).textContent(), /No admin needed/);
    assert.doesNotMatch(await privacy.filter({ hasText: 'Disable Tailored Experiences' }).textContent(), /Admin required/);
    assert.match(await privacy.filter({ hasText: 'Set Diagnostic Data to Required Only' }).textContent(), /Admin required/);
    const gaming = await ask('Improve gaming FPS', 1);
    for (const title of ['Hardware-Accelerated GPU Scheduling', 'Open Power Management for High Performance']) {
      assert.doesNotMatch(await gaming.filter({ hasText: title }).textContent(), /Admin required/, title);
    }

    // The catalogue rates this one high: confirming asks the risk question first.
    const kernel = () => registryValue(ctx.app, 'HKEY_LOCAL_MACHINE', 'SYSTEM\\CurrentControlSet\\Control\\Session Manager\\Memory Management', 'KernelStructureProtection');
    assert.equal(kernel(), 'NotSet');
    const risky = (await ask('kaslr', 2)).first();
    assert.equal(await risky.getAttribute('data-risk'), 'high');
    await risky.getByRole('button', { expanded: false }).click();
    await risky.getByRole('button', { name: 'Confirm & Apply' }).click();
    const question = await answered(view, 1);
    assert.equal(question.title, 'Confirm Risky Tweak');
    assert.match(question.message, /^Disable Kernel Structure Protection \(KASLR\)\nHigh risk — please read carefully\.\n/);
    assert.match(question.message, /It writes KernelStructureProtection = 1 \(REG_DWORD\) under HKLM\\SYSTEM\\CurrentControlSet\\Control\\Session Manager\\Memory Management, which reads not set now\./);
    assert.deepEqual(view.sent('apply_tweak'), []);
    assert.equal(kernel(), 'NotSet');

    view.answerDialogs(true);
    await risky.getByRole('button', { name: 'Confirm & Apply' }).click();
    await answered(view, 2);
    await risky.getByTestId('proposal-in-place').waitFor();
    assert.deepEqual(view.sent('apply_tweak').map((c) => c.args.tweakId), ['kernel-harden-disable']);
    assert.equal(kernel(), '1');
    await ctx.app.invoke('restore_tweak', { tweakId: 'kernel-harden-disable' });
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

    // Its category is named as the catalogue names it, not by its id.
    const badge = page.getByTestId('history-row').filter({ hasText: 'Turn Off Fullscreen Optimizations' }).getByTestId('category-badge');
    assert.equal(await badge.getAttribute('data-category'), 'gaming');
    await badge.filter({ hasText: 'Gaming Optimisation' }).waitFor();

    // The Gaming page says what is true of it: the assistant turns it off,
    // and the Restore Centre rolls that back, as it does here.
    await page.goto(ctx.app.routeUrl('/gaming-optimisation'));
    await page.getByRole('tab', { name: 'Gaming Tweaks' }).click();
    assert.match(
      await page.getByTestId('tweak-row-fullscreen-optimizations').textContent(),
      /Kesta AI can turn them off \("Turn Off Fullscreen Optimizations"\); that change is recorded in the History and can be rolled back from the Restore Centre\./,
    );
    await page.goto(ctx.app.routeUrl('/restore-centre'));
    view.answerDialogs(true);
    await page.getByRole('button', { name: 'Rollback Turn Off Fullscreen Optimizations' }).first().click();
    await waitForNotice(view, 'Rolled Back');
    assert.equal(setting(), before);
    await view.close();
  });
});
