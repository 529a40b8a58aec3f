// PC tweaks, gaming, performance and advanced tweaks against the native
// program: what the pages send, what they show, and what changed in the
// simulated PC's registry.
import assert from 'node:assert/strict';
import { after, before, describe, it } from 'node:test';
import { join } from 'node:path';
import { HKCU, WINDOW_SIZES, answered, artifacts, assertFits, changedRegistryValues, invokeWithTool, launchBrowser, noticeAfter, noticeCount, openPage, registryValue, startApp } from './harness.mjs';
import { pendingEntries, sql } from './interleaving.mjs';

const HKLM = 'HKEY_LOCAL_MACHINE';

// Sets a DWORD in the simulated registry file before the program starts.
function setDword(doc, hive, path, name, value) {
  let node = doc[hive];
  for (const part of path.split('\\')) {
    const keys = node.keys ?? {};
    const found = Object.keys(keys).find((k) => k.toLowerCase() === part.toLowerCase());
    assert.ok(found, `no key ${part} in ${path}`);
    node = keys[found];
  }
  const entry = node.values.find((v) => v.name === name);
  assert.ok(entry, `no value ${name}`);
  const bytes = Buffer.alloc(4);
  bytes.writeUInt32LE(value);
  entry.hex = bytes.toString('hex');
}

let browser;
before(async () => {
  browser = await launchBrowser({ reducedMotion: true });
});
after(async () => {
  await browser?.close();
});

// Through the sidebar, so the page is not reloaded; some entries carry a
// badge after their label.
async function goTo(view, label) {
  await view.page
    .getByRole('navigation', { name: 'Main navigation' })
    .getByRole('link', { name: new RegExp(`^${label}`) })
    .click();
}

// A still picture from the top of the page, once entrance animations ended.
async function screenshot(view, name) {
  await view.page.evaluate(() => window.scrollTo(0, 0));
  await view.page.waitForFunction(() => document.getAnimations().every((a) => a.playState !== 'running'));
  await view.page.waitForTimeout(500);
  await view.screenshot(name);
}

describe('tweak pages on an elevated PC', () => {
  let app;
  let view;
  before(async () => {
    // Game Mode turned off, so its switch has something to change.
    app = await startApp({
      prepare: ({ editSim }) =>
        editSim('registry', (doc) => setDword(doc, 'HKEY_CURRENT_USER', 'Software\\Microsoft\\GameBar', 'AutoGameModeEnabled', 0)),
    });
    view = await openPage(app, browser.context, '/pc-tweaks');
  });
  after(async () => {
    await view?.close();
    await app?.stop();
  });

  it('PC tweaks lists the catalogue; apply and restore change the registry value read back', async () => {
    const { page } = view;
    await page.getByTestId('tweak-menu-show-delay').waitFor();
    assert.equal(await page.locator('[data-testid^="tweak-"]:not([data-testid^="tweak-row-"])').count(), 35);
    assert.equal(await page.getByTestId(/^group-/).last().getAttribute('data-testid'), 'group-input');
    await page.getByRole('button', { name: 'Reduce Menu Show Delay details' }).click();
    await screenshot(view, 'pc-tweaks');

    await page.getByRole('button', { name: 'Apply Reduce Menu Show Delay' }).click();
    await page.locator('[data-testid="tweak-menu-show-delay"][data-applied="true"]').waitFor();
    assert.deepEqual(view.sent('apply_tweak').map((c) => c.args), [{ tweakId: 'menu-show-delay' }]);
    const applied = await app.invoke('get_tweak_status', { tweakId: 'menu-show-delay' });
    assert.deepEqual([applied.current, applied.isApplied], ['0', true]);
    assert.equal(await page.getByTestId('registry-Current').textContent(), '0');

    const notice = await noticeAfter(view, () => page.getByRole('button', { name: 'Restore Windows Default Reduce Menu Show Delay' }).click());
    await page.locator('[data-testid="tweak-menu-show-delay"][data-applied="false"]').waitFor();
    const restored = await app.invoke('get_tweak_status', { tweakId: 'menu-show-delay' });
    assert.deepEqual([restored.current, restored.isApplied], ['400', false]);
    assert.deepEqual(notice, {
      type: 'success',
      title: 'Tweak Restored',
      message: 'Reduce Menu Show Delay has been restored to its Windows default (400).',
    });
  });

  it('PC tweaks: a high-risk tweak asks first, naming the change; Cancel writes nothing, "I Understand, Apply" writes it', async () => {
    const { page } = view;
    const kernel = () => registryValue(app, HKLM, 'SYSTEM\\CurrentControlSet\\Control\\Session Manager\\Memory Management', 'KernelStructureProtection');
    assert.equal(kernel(), 'NotSet');
    const row = page.getByTestId('tweak-kernel-harden-disable');
    const asked = view.dialogs.length;
    const notices = await noticeCount(page);
    const sent = view.sent('apply_tweak').length;

    // Unanswered, the question is cancelled.
    await row.getByRole('button', { name: 'Apply Disable Kernel Structure Protection (KASLR)' }).click();
    const question = await answered(view, asked + 1);
    assert.deepEqual(question, {
      type: 'confirm',
      title: 'Confirm Risky Tweak',
      message: [
        'Disable Kernel Structure Protection (KASLR)\nHigh risk — please read carefully.\nOn some systems strict kernel mitigation causes performance overhead or driver issues; this reverts it to balanced defaults. Do not disable security features you rely on.',
        'It writes KernelStructureProtection = 1 (REG_DWORD) under HKLM\\SYSTEM\\CurrentControlSet\\Control\\Session Manager\\Memory Management, which reads not set now. It takes effect after a restart.',
        'The value it replaces is recorded in the history, and the Restore Centre can roll this change back.',
      ].join('\n\n'),
    });
    assert.equal(view.sent('apply_tweak').length, sent);
    assert.equal(kernel(), 'NotSet');
    assert.equal(await noticeCount(page), notices, 'a Cancel is no failure to report');
    assert.equal(await row.getAttribute('data-applied'), 'false');

    // Answered yes, after a picture of the question on a laptop's screen.
    await page.setViewportSize({ width: 1366, height: 768 });
    view.answerDialogs(async () => {
      await view.page.screenshot({ path: `${artifacts}/pc-tweaks-risk-question-1366x768.png` });
      return true;
    });
    await row.getByRole('button', { name: 'Apply Disable Kernel Structure Protection (KASLR)' }).click();
    await answered(view, asked + 2);
    await page.setViewportSize({ width: 1400, height: 900 });
    await page.locator('[data-testid="tweak-kernel-harden-disable"][data-applied="true"]').waitFor();
    assert.equal(kernel(), '1');
    const [newest] = await app.invoke('get_optimisation_history');
    assert.deepEqual([newest.tweak_id, newest.previous_value, newest.new_value], ['kernel-harden-disable', 'NotSet', '1']);

    // A restore takes it back without a question.
    await row.getByRole('button', { name: 'Restore Disable Kernel Structure Protection (KASLR)' }).click();
    await page.locator('[data-testid="tweak-kernel-harden-disable"][data-applied="false"]').waitFor();
    assert.equal(view.dialogs.length, asked + 2);
    assert.equal(kernel(), 'NotSet');
  });

  // A row another program made stale, a change whose history row the
  // database refuses, and the change asked for after it: each answer leaves
  // the row showing what the registry holds, and the history holds every
  // change made, once it can be written.
  it('PC tweaks: after every answer the row shows the value read back, and no change of nothing or lost row is left', async () => {
    const { page } = view;
    const menu = () => registryValue(app, HKCU, 'Control Panel\\Desktop', 'MenuShowDelay');
    const card = page.getByTestId('tweak-menu-show-delay');
    const menuRows = async () => (await app.invoke('get_optimisation_history')).filter((r) => r.tweak_id === 'menu-show-delay');
    await page.locator('[data-testid="tweak-menu-show-delay"][data-applied="false"]').waitFor();
    assert.equal(menu(), '400');

    // The command-line tool applies it behind the page's back.
    invokeWithTool(app, 'apply_tweak', { tweakId: 'menu-show-delay' });
    const rowsBefore = (await menuRows()).length;
    let notice = await noticeAfter(view, () => card.getByRole('button', { name: 'Apply Reduce Menu Show Delay' }).click());
    assert.deepEqual(notice, { type: 'info', title: 'Already Applied', message: "Tweak 'Reduce Menu Show Delay' was already applied; nothing was changed" });
    await page.locator('[data-testid="tweak-menu-show-delay"][data-applied="true"]').waitFor();
    assert.equal((await menuRows()).length, rowsBefore, 'a change of nothing is no row');
    await card.getByRole('button', { name: 'Restore Reduce Menu Show Delay' }).click();
    await page.locator('[data-testid="tweak-menu-show-delay"][data-applied="false"]').waitFor();

    // The database takes no row of this tweak (as a full disk would refuse).
    sql(app.dataHome, "CREATE TRIGGER refuse_menu BEFORE INSERT ON optimisation_history WHEN NEW.tweak_id = 'menu-show-delay' BEGIN SELECT RAISE(ABORT, 'the disk is full'); END;");
    try {
      notice = await noticeAfter(view, () => card.getByRole('button', { name: 'Apply Reduce Menu Show Delay' }).click());
      assert.deepEqual(notice, { type: 'error', title: 'Failed to Apply', message: 'The change was made, but its history could not be written: the disk is full' });
      // Made, so the row offers the restore, not the apply again.
      await page.locator('[data-testid="tweak-menu-show-delay"][data-applied="true"]').waitFor();
      assert.equal(menu(), '0');
      await screenshot(view, 'pc-tweaks-row-refused');

      notice = await noticeAfter(view, () => card.getByRole('button', { name: 'Restore Reduce Menu Show Delay' }).click());
      assert.deepEqual(notice, {
        type: 'error',
        title: 'Failed to Restore',
        message:
          'Nothing was changed: the history row of an earlier change (Reduce Menu Show Delay) cannot be written yet (the disk is full); no change is made until it is',
      });
      assert.equal(menu(), '0');
      assert.equal(await card.getAttribute('data-applied'), 'true');
    } finally {
      sql(app.dataHome, 'DROP TRIGGER refuse_menu;');
    }
    await card.getByRole('button', { name: 'Restore Reduce Menu Show Delay' }).click();
    await page.locator('[data-testid="tweak-menu-show-delay"][data-applied="false"]').waitFor();
    assert.equal(menu(), '400');
    const rows = await menuRows();
    assert.deepEqual(
      rows.slice(0, 2).map((r) => [r.previous_value, r.new_value]),
      [
        ['0', '400'],
        ['400', '0'],
      ],
      'the change whose row was refused has its row, before the restore after it',
    );
    assert.equal(pendingEntries(app.dataHome), 0);
    for (const r of rows) assert.notEqual(r.previous_value, r.new_value);
  });

  // Keyboard Repeat Delay and Reset Keyboard Repeat Delay write one value:
  // after either changes, both rows show what the registry holds, with no
  // Refresh in between.
  it('PC tweaks: rows that share a registry value both show a change made through either', async () => {
    const { page } = view;
    const keyboardDelay = () => registryValue(app, HKCU, 'Control Panel\\Keyboard', 'KeyboardDelay');
    const row = (id) => page.getByTestId(`tweak-${id}`);
    const stateOf = async (id) => (await row(id).getAttribute('data-state')) ?? '';
    await row('keyboard-reset').and(page.locator('[data-state="at-default"]')).waitFor();
    assert.equal(keyboardDelay(), '1');
    const readsBefore = view.sent('get_available_tweaks').length;

    await page.getByRole('button', { name: 'Apply Keyboard Repeat Delay' }).click();
    await row('keyboard-repeat-delay').and(page.locator('[data-state="restore"]')).waitFor();
    assert.equal(keyboardDelay(), '0');
    // The reset now has something to put back: it offers to, instead of
    // claiming the Windows default.
    await row('keyboard-reset').and(page.locator('[data-state="apply"]')).waitFor();
    assert.equal(await row('keyboard-reset').getByTestId('at-default').count(), 0);
    // A window tall enough for the whole group, so the fixed top bar lies
    // over none of its rows in the picture.
    await page.setViewportSize({ width: 1400, height: 2400 });
    await page.getByTestId('group-input').screenshot({ path: join(artifacts, 'pc-tweaks-shared-value.png') });
    await page.setViewportSize({ width: 1400, height: 900 });

    await page.getByRole('button', { name: 'Apply Reset Keyboard Repeat Delay' }).click();
    await row('keyboard-reset').and(page.locator('[data-state="at-default"]')).waitFor();
    assert.equal(keyboardDelay(), '1');
    // The setting the reset undid offers Apply again, not a Restore of nothing.
    await row('keyboard-repeat-delay').and(page.locator('[data-state="apply"]')).waitFor();
    assert.deepEqual([await stateOf('keyboard-repeat-delay'), await stateOf('keyboard-reset')], ['apply', 'at-default']);
    assert.equal(view.sent('get_available_tweaks').length, readsBefore, 'the rows followed the values read back, not a Refresh');
    assert.deepEqual(
      view.sent('apply_tweak').slice(-2).map((c) => c.args.tweakId),
      ['keyboard-repeat-delay', 'keyboard-reset'],
    );
  });

  it('PC tweaks: each reset names the one value it writes and writes only that; the input group is named in words', async () => {
    const { page } = view;
    const input = page.getByTestId('group-input');
    assert.equal(await input.getByRole('heading').textContent(), 'Input');
    assert.equal(await page.getByText(/Reset All/).count(), 0);
    const reset = page.getByTestId('tweak-keyboard-reset');
    assert.match(await reset.textContent(), /Reset Keyboard Repeat Delaylow riskPuts the keyboard repeat delay back to the Windows default \(1\)\./);
    assert.match(await page.getByTestId('tweak-mouse-reset').textContent(), /Reset Mouse Pointer Speedlow riskPuts the mouse pointer speed back to the Windows default \(10\)\./);

    // Repeat delay and Sticky Keys changed; the reset puts back the delay alone.
    for (const name of ['Keyboard Repeat Delay', 'Sticky Keys']) {
      await page.getByRole('button', { name: `Apply ${name}`, exact: true }).click();
      await page.getByRole('button', { name: `Restore ${name}`, exact: true }).waitFor();
    }
    // The reset's row follows the value the delay's row wrote.
    await page.locator('[data-testid="tweak-keyboard-reset"][data-applied="false"]').waitFor();
    const before = app.readSim('registry');
    const notice = await noticeAfter(view, () => reset.getByRole('button', { name: 'Apply Reset Keyboard Repeat Delay' }).click());
    assert.deepEqual(notice, { type: 'success', title: 'Tweak Applied', message: 'Reset Keyboard Repeat Delay has been applied successfully.' });
    assert.deepEqual(changedRegistryValues(before, app.readSim('registry')), ['hkey_current_user\\control panel\\keyboard\\keyboarddelay']);
    assert.equal(registryValue(app, HKCU, 'Control Panel\\Keyboard', 'KeyboardDelay'), '1');
    assert.equal(registryValue(app, HKCU, 'Control Panel\\Accessibility\\StickyKeys', 'Flags'), '127');
  });

  it('gaming: the Game Mode button drives its tweak; one-click counts; the tab shows what is applied', async () => {
    const { page } = view;
    await goTo(view, 'Gaming');
    const state = page.getByTestId('game-mode-control').getByTestId('row-state');
    await state.filter({ hasText: 'Disabled' }).waitFor();
    await page.getByRole('button', { name: 'Turn On Enable Game Mode' }).click();
    // On is Windows' own default: nothing is left to restore.
    await state.filter({ hasText: 'Enabled (Windows default)' }).waitFor();
    assert.equal(await page.getByRole('button', { name: 'Turn On Enable Game Mode' }).isDisabled(), true);
    const gameMode = await app.invoke('get_tweak_status', { tweakId: 'game-mode' });
    assert.deepEqual([gameMode.current, gameMode.isApplied], ['1', true]);
    assert.equal(await page.getByTestId('hag-state').textContent(), 'Not available');
    await screenshot(view, 'gaming-optimisation');

    const notice = await noticeAfter(view, () => page.getByRole('button', { name: 'One-Click Gaming Mode' }).click());
    assert.deepEqual(notice, {
      type: 'info',
      title: 'Gaming Mode Applied',
      message: 'Applied 2 of 10 tweaks; 1 already in place; 7 skipped (not available in this version). Restart recommended.',
    });
    for (const id of ['network-throttling', 'game-dvr']) {
      assert.equal((await app.invoke('get_tweak_status', { tweakId: id })).isApplied, true, id);
    }

    await page.getByRole('tab', { name: 'Gaming Tweaks' }).click();
    await page.getByTestId('applied-count').filter({ hasText: '3 of 3 applied' }).waitFor();
    for (const id of ['game-mode', 'network-throttling', 'game-dvr']) {
      assert.equal(await page.getByTestId(`tweak-row-${id}`).getAttribute('data-applied'), 'true', id);
    }
    assert.equal(await page.getByTestId('tweak-row-hag').getAttribute('data-state'), 'unavailable');
    // The assistant turns fullscreen optimizations off as a recorded change:
    // the row says so rather than that nothing here can change them.
    const fullscreen = await page.getByTestId('tweak-row-fullscreen-optimizations').textContent();
    assert.match(fullscreen, /Kesta AI can turn them off \("Turn Off Fullscreen Optimizations"\)/);
    assert.doesNotMatch(fullscreen, /cannot change this setting/);
    await screenshot(view, 'gaming-optimisation-tweaks');
  });

  it('advanced: a tweak applied on another page shows as applied, also after "Reload Status"', async () => {
    const { page } = view;
    await goTo(view, 'PC Tweaks');
    await page.getByRole('button', { name: 'Apply Optimise CPU Scheduling' }).click();
    await page.locator('[data-testid="tweak-win32-priority-separation"][data-applied="true"]').waitFor();

    await goTo(view, 'Advanced');
    const card = page.getByTestId('advanced-win32-priority-separation');
    await page.locator('[data-testid="advanced-win32-priority-separation"][data-applied="true"]').waitFor();
    await card.getByRole('button', { name: 'Restore Optimise CPU Scheduling' }).waitFor();
    const reads = view.sent('get_available_tweaks').length;
    await page.getByRole('button', { name: 'Reload Status' }).click();
    await page.getByRole('button', { name: 'Reload Status', disabled: false }).waitFor();
    assert.equal(view.sent('get_available_tweaks').length, reads + 1);
    assert.equal(await card.getAttribute('data-applied'), 'true');
    assert.equal(await card.getByText('Applied', { exact: true }).count(), 1);

    await screenshot(view, 'advanced-tweaks');

    // A risky entry the catalogue lacks is not offered, so nothing asks.
    await page.getByRole('checkbox', { name: 'Show high risk' }).check();
    const spectre = page.getByTestId('advanced-spectre-mitigations').getByRole('button', { name: 'Not available' });
    assert.equal(await spectre.isDisabled(), true);

    await card.getByRole('button', { name: 'Restore Optimise CPU Scheduling' }).click();
    await page.locator('[data-testid="advanced-win32-priority-separation"][data-applied="false"]').waitFor();
    const status = await app.invoke('get_tweak_status', { tweakId: 'win32-priority-separation' });
    assert.deepEqual([status.current, status.isApplied], ['2', false]);
  });

  it('performance: a profile without catalogue tweaks is not offered; one with some applies only those', async () => {
    const { page } = view;
    await goTo(view, 'Performance');
    await page.getByTestId('metric-card').first().waitFor();
    await screenshot(view, 'performance');
    const sentBefore = view.sent('apply_tweak').length;
    await page.getByRole('tab', { name: 'Profiles' }).click();
    assert.equal(await page.getByRole('button', { name: 'Apply Profile Power Saver' }).isDisabled(), true);
    const notice = await noticeAfter(view, () => page.getByRole('button', { name: 'Apply Profile Competitive Gaming' }).click());
    // One-click applied network throttling before: it is counted as in place and not sent.
    assert.deepEqual(notice, {
      type: 'info',
      title: 'Profile Unchanged',
      message: 'Competitive Gaming: Applied 0 of 6 tweaks; 1 already in place; 5 skipped (not available in this version).',
    });
    assert.deepEqual(view.sent('apply_tweak').slice(sentBefore).map((c) => c.args), []);
  });
});

describe('tweak pages without administrator rights', () => {
  it('locks a tweak that needs them, says why, and leaves the registry value as it was', async () => {
    const app = await startApp({ prepare: ({ editSim }) => editSim('machine', (m) => ({ ...m, elevated: false })) });
    try {
      const view = await openPage(app, browser.context, '/pc-tweaks');
      const { page } = view;
      await page.getByTestId('limited-badge').waitFor();
      const apply = page.getByRole('button', { name: 'Apply Optimise CPU Scheduling' });
      assert.equal(await apply.isDisabled(), true);
      await page.getByTestId('tweak-win32-priority-separation').getByText(/Needs administrator rights/).waitFor();
      assert.equal(view.sent('apply_tweak').length, 0);
      // The native side refuses it as well, whoever asks.
      await assert.rejects(app.invoke('apply_tweak', { tweakId: 'win32-priority-separation' }));
      const status = await app.invoke('get_tweak_status', { tweakId: 'win32-priority-separation' });
      assert.deepEqual([status.current, status.isApplied], ['2', false]);
      await view.close();
    } finally {
      await app.stop();
    }
  });
});

describe('tweak pages at the window sizes the program allows', () => {
  const PAGES = [
    ['pc-tweaks', '/pc-tweaks'],
    ['privacy', '/privacy'],
    ['mouse-keyboard', '/mouse-keyboard'],
    ['performance', '/performance'],
    ['gaming-optimisation', '/gaming-optimisation'],
    ['advanced-tweaks', '/advanced-tweaks'],
    ['windows-debloat', '/windows-debloat'],
  ];

  it('no page is wider than the window; a picture of each at each size', async () => {
    const app = await startApp();
    try {
      const view = await openPage(app, browser.context, '/pc-tweaks', { waitFor: '[data-tweak-row]' });
      for (const [width, height] of WINDOW_SIZES) {
        await view.page.setViewportSize({ width, height });
        for (const [name, route] of PAGES) {
          await view.page.goto(app.routeUrl(route));
          await view.page.getByTestId('topbar').waitFor();
          await view.page.locator('main h1').first().waitFor();
          // The lists are read before the picture; the debloat list after its wait.
          await view.page.waitForFunction(() => !document.querySelector('[role="status"][aria-label^="Reading"], [role="status"][aria-label^="Loading"]'), undefined, { timeout: 20_000 });
          await view.page.waitForTimeout(name === 'windows-debloat' ? 2500 : 300);
          await assertFits(view.page, `${name} at ${width}x${height}`);
          await screenshot(view, `${name}-${width}x${height}`);
        }
      }
      await view.close();
    } finally {
      await app.stop();
    }
  });
});
