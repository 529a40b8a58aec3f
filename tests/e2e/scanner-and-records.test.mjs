// The scanner's Fix against the simulated PC, the history pages over a long
// history and a history that cannot be read, and the monitor's time axis.
import assert from 'node:assert/strict';
import { describe, it } from 'node:test';
import { HKCU, appAndBrowser, registryValue } from './harness.mjs';

const ctx = appAndBrowser({ browser: { reducedMotion: true } });

const status = (tweakId) => ctx.app.invoke('get_tweak_status', { tweakId });

// Settings that are a person's choice: no scan may change them.
const PREFERENCES = [
  ['Control Panel\\Mouse', 'SwapMouseButtons'],
  ['Control Panel\\Mouse', 'MouseTrails'],
  ['Control Panel\\Accessibility\\StickyKeys', 'Flags'],
  ['Control Panel\\Accessibility\\Keyboard Response', 'Flags'],
  ['Control Panel\\Accessibility\\ToggleKeys', 'Flags'],
  ['Control Panel\\Keyboard', 'KeyboardDelay'],
];
const preferences = () => PREFERENCES.map(([path, name]) => registryValue(ctx.app, HKCU, path, name));

async function scanOnce(page) {
  await page.getByRole('button', { name: /^Run (First|Full) Scan$/ }).first().click();
  await page.getByTestId('scan-footer').waitFor({ timeout: 15_000 });
}

// Waits until the bell counts `n` notices: each scan and each fix adds one.
async function notices(page, n) {
  await page.waitForFunction(
    (want) => document.querySelector('[aria-label^="Notifications"]')?.getAttribute('aria-label') === `Notifications (${want})`,
    n,
    { timeout: 30_000 },
  );
}

// The findings as the page lists them: title and whether a Fix is offered.
function findings(page) {
  return page
    .getByTestId('section-finding')
    .locator('[data-testid^="result-"]')
    .evaluateAll((els) =>
      els.map((e) => ({
        title: e.querySelector('span.font-medium')?.textContent,
        fix: e.querySelector('button[aria-label^="Fix "]') !== null,
        badge: [...e.querySelectorAll('span')].some((s) => s.textContent === 'Auto-fixable'),
      })),
    );
}

describe('system scanner fixes', () => {
  it('a batch Fix names each tweak, leaves out mouse and keyboard settings and unticked ones, and clears its finding', async () => {
    // The shortest key delay: a value "keyboard-reset" also writes.
    assert.equal((await ctx.app.invoke('apply_tweak', { tweakId: 'keyboard-repeat-delay' })).success, true);
    const catalogue = await ctx.app.invoke('get_available_tweaks');
    const inputNames = new Set(catalogue.filter((t) => t.category_id === 'input').map((t) => t.name));
    const before = preferences();

    const view = await ctx.open('/system-scanner');
    const { page } = view;
    await scanOnce(page);
    await notices(page, 1);
    assert.equal(
      await page.getByTestId('scan-footer').locator('span').nth(1).textContent(),
      '5 checks read from this PC, 33 to check by hand',
    );
    // Busy processors and full memory are not cured by a tweak: never a Fix.
    for (const f of await findings(page)) {
      if (/^High (CPU|Memory) Usage$/.test(f.title)) assert.deepEqual([f.fix, f.badge], [false, false], f.title);
    }

    await page.getByRole('button', { name: 'Fix Recommended tweaks not applied' }).click();
    const dialog = page.getByRole('dialog');
    await dialog.waitFor();
    const listed = await dialog.locator('label .font-medium').allTextContents();
    assert.ok(listed.length > 2, JSON.stringify(listed));
    assert.deepEqual(listed.filter((n) => inputNames.has(n)), []);
    const untick = 'Disable Advertising ID';
    assert.ok(listed.includes(untick));
    await dialog.getByRole('checkbox', { name: new RegExp(`^${untick}`) }).uncheck();
    await view.screenshot('system-scanner-fix-dialog');
    await dialog.getByRole('button', { name: `Apply ${listed.length - 1} tweaks` }).click();
    // "Fix Applied", then the rescan's "Scan Complete".
    await notices(page, 3);
    await page.getByTestId('scan-footer').waitFor();

    assert.deepEqual(preferences(), before);
    const byName = new Map(catalogue.map((t) => [t.name, t.id]));
    for (const name of listed) {
      assert.equal((await status(byName.get(name))).isApplied, name !== untick, name);
    }
    assert.equal(view.sent('apply_tweak').length, listed.length - 1);

    // What is left is only the unticked tweak: one, so no list to tick.
    await page.getByRole('button', { name: 'Fix Recommended tweaks not applied' }).click();
    await notices(page, 5);
    await page.getByTestId('scan-footer').waitFor();
    assert.equal(await page.getByRole('dialog').count(), 0);
    assert.equal((await status('advertising-id')).isApplied, true);
    assert.ok(!(await findings(page)).some((f) => f.title === 'Recommended tweaks not applied'), 'the finding came back');
    assert.deepEqual(preferences(), before);

    // Passed rows have nothing to fix, and say so.
    const passed = page.locator('[data-testid^="result-"][data-status="pass"]');
    assert.ok((await passed.count()) >= 3);
    assert.equal(await passed.filter({ hasText: 'Auto-fixable' }).count(), 0);
    await view.screenshot('system-scanner-fixed');
    await view.close();
  });
});

describe('history pages over a long history', () => {
  it('counters come from the whole history, and the older rows can be shown', async () => {
    // From the Windows default, so that every call below changes the value
    // (a change of nothing is no row).
    await ctx.app.invoke('restore_tweak', { tweakId: 'game-dvr' });
    await ctx.app.invoke('clear_optimisation_history');
    for (let i = 0; i < 223; i += 1) {
      await ctx.app.invoke(i % 2 === 0 ? 'apply_tweak' : 'restore_tweak', { tweakId: 'game-dvr' });
    }
    const view = await ctx.open('/optimisation-history');
    const { page } = view;
    const counter = async (label) => Number((await page.getByTestId(`counter-${label}`).locator('p').nth(1).textContent()).trim());
    await page.getByTestId('history-row').first().waitFor();
    assert.deepEqual(
      [await counter('Total Changes'), await counter('Successful'), await counter('Rolled Back'), await counter('Failed')],
      [223, 112, 111, 0],
    );
    assert.equal(await page.getByTestId('history-row').count(), 200);
    assert.equal(
      await page.getByTestId('older-rows').getByRole('status').textContent(),
      'Showing the newest 200 of 223 changes; 23 older are not shown.',
    );
    await page.getByRole('button', { name: 'Show older' }).click();
    await page.getByTestId('older-rows').waitFor({ state: 'detached' });
    assert.equal(await page.getByTestId('history-row').count(), 223);
    assert.deepEqual(view.sent('get_optimisation_history').map((c) => c.args), [{}, { counts: true }, { offset: 200 }]);
    await view.close();

    const centre = await ctx.open('/restore-centre');
    await centre.page.getByRole('tab', { name: 'History (223)' }).waitFor();
    // The counts and the rows are two reads; the rows may come second.
    await centre.page.getByTestId('history-row').first().waitFor();
    assert.equal(await centre.page.getByTestId('history-row').count(), 200);
    await centre.page.getByRole('button', { name: 'Show older' }).click();
    await centre.page.getByTestId('older-rows').waitFor({ state: 'detached' });
    assert.equal(await centre.page.getByTestId('history-row').count(), 223);
    await centre.close();
  });

  it('a history that cannot be read says so and offers Retry, not an empty history', async () => {
    const view = await ctx.open('/dashboard');
    const { page } = view;
    view.failCommand('get_optimisation_history', 'database disk image is malformed');
    await view.navigate('History');
    const alert = page.getByRole('alert');
    await alert.getByText('History could not be read').waitFor();
    assert.match(await alert.textContent(), /database disk image is malformed/);
    assert.equal(await page.getByText('No Records Found').count(), 0);
    assert.equal(await page.getByTestId('counter-Total Changes').count(), 0);
    await view.screenshot('optimisation-history-unreadable');

    view.restoreCommand('get_optimisation_history');
    await alert.getByRole('button', { name: 'Retry' }).click();
    await page.getByTestId('counter-Total Changes').waitFor();
    assert.equal(await page.getByRole('alert').count(), 0);
    await view.close();
  });
});

describe('monitor time axis', () => {
  it('labels the chosen span with distinct times while the history is still short', async () => {
    const view = await ctx.open('/system-monitor');
    const { page } = view;
    await page.getByRole('region', { name: 'Historical Trends' }).waitFor({ timeout: 15_000 });
    const labels = () =>
      page.getByRole('region', { name: 'Historical Trends' }).locator('.recharts-xAxis .recharts-cartesian-axis-tick-value').allTextContents();
    for (const [range, least] of [['1h', 6], ['1m', 6], ['15m', 5]]) {
      await page.getByRole('combobox', { name: 'Time range' }).selectOption(range);
      await page.waitForTimeout(300);
      const shown = await labels();
      assert.ok(shown.length >= least, `${range}: ${JSON.stringify(shown)}`);
      assert.equal(new Set(shown).size, shown.length, `${range}: ${JSON.stringify(shown)}`);
    }
    await page.getByRole('combobox', { name: 'Time range' }).selectOption('1h');
    await page.waitForTimeout(300);
    await view.screenshot('system-monitor-hour');
    await view.close();
  });
});
