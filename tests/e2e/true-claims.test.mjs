// What a page says after a click, checked against the simulated PC: run
// notices count what happened, restores and rollbacks write what they name,
// the DNS card shows only what Windows uses, the privacy score says what it
// covers, Microsoft's tasks are not called someone else's, presets tick what
// their cards say, cleaner sizes follow the files, and controls that need
// administrator rights are held back exactly where the machine refuses.
import assert from 'node:assert/strict';
import { appendFileSync, mkdirSync, readdirSync, statSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { describe, it } from 'node:test';
import { answered, appAndBrowser, HKCU, openPage, registryValue, screenshotFromTop, startApp, waitForNotice } from './harness.mjs';

const HKLM = 'HKEY_LOCAL_MACHINE';
const THROTTLING = ['SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion\\Multimedia\\SystemProfile', 'NetworkThrottlingIndex'];
const GAME_MODE = ['Software\\Microsoft\\GameBar', 'AutoGameModeEnabled'];
const MENU_DELAY = ['Control Panel\\Desktop', 'MenuShowDelay'];
const STARTUP_DELAY = ['Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Serialize', 'StartupDelayInMSec'];

// Sets one value in the simulated hive file (before the program starts):
// a REG_SZ from text, or a REG_DWORD from a number.
function setValue(doc, hive, path, name, data) {
  let node = doc[hive];
  for (const part of path.split('\\')) {
    node.keys ??= {};
    const key = Object.keys(node.keys).find((k) => k.toLowerCase() === part.toLowerCase()) ?? part;
    node.keys[key] ??= { keys: {}, values: [] };
    node = node.keys[key];
  }
  node.values ??= [];
  const dword = typeof data === 'number';
  const bytes = dword ? Buffer.alloc(4) : Buffer.from(`${data}\0`, 'utf16le');
  if (dword) bytes.writeUInt32LE(data);
  const entry = { name, type: dword ? 4 : 1, hex: bytes.toString('hex') };
  const at = node.values.findIndex((v) => v.name.toLowerCase() === name.toLowerCase());
  if (at >= 0) node.values[at] = entry;
  else node.values.push(entry);
}

// A program of its own on a PC prepared by `change(editSim)`.
async function withPc(ctx, change, route, work) {
  const app = await startApp({ prepare: ({ editSim, simFolder }) => change(editSim, simFolder) });
  try {
    const view = await openPage(app, ctx.browser.context, route);
    await work(app, view);
    await view.close();
  } finally {
    await app.stop();
  }
}

const ctx = appAndBrowser({ browser: { reducedMotion: true } });

describe('run notices', () => {
  it('a gaming profile counts what it applied, found in place and skipped; the registry agrees', async () => {
    const view = await ctx.open('/gaming-optimisation');
    const { page } = view;
    await page.getByRole('tab', { name: 'Profiles' }).click();
    assert.equal(registryValue(ctx.app, HKLM, ...THROTTLING), '10');
    await page.getByRole('button', { name: 'Apply Profile Competitive' }).click();
    const notice = await waitForNotice(view, 'Competitive Profile Applied');
    assert.deepEqual(notice, {
      type: 'info',
      title: 'Competitive Profile Applied',
      message: 'Applied 1 of 8 tweaks; 1 already in place; 6 skipped (not available in this version). Restart may be required.',
    });
    assert.deepEqual(view.sent('apply_tweak').map((c) => c.args.tweakId), ['network-throttling']);
    assert.equal(registryValue(ctx.app, HKLM, ...THROTTLING), '4294967295');
    assert.equal(registryValue(ctx.app, HKCU, ...GAME_MODE), '1');
    await view.close();
  });

  it('a Performance profile whose one catalogue tweak is already applied says it changed nothing', async () => {
    const view = await ctx.open('/performance');
    const { page } = view;
    await page.getByRole('tab', { name: 'Profiles' }).click();
    assert.equal(registryValue(ctx.app, HKLM, ...THROTTLING), '4294967295');
    await page.getByRole('button', { name: 'Apply Profile Competitive Gaming' }).click();
    const notice = await waitForNotice(view, 'Profile Unchanged');
    assert.deepEqual(notice, {
      type: 'info',
      title: 'Profile Unchanged',
      message: 'Competitive Gaming: Applied 0 of 6 tweaks; 1 already in place; 5 skipped (not available in this version).',
    });
    assert.deepEqual(view.sent('apply_tweak'), []);
    assert.equal(registryValue(ctx.app, HKLM, ...THROTTLING), '4294967295');
    await view.close();
  });
});

describe('restore and rollback', () => {
  it('Restore says and writes the Windows default; a rollback writes the exact earlier value, or removes one that was absent', async () => {
    await withPc(
      ctx,
      (editSim) => editSim('registry', (doc) => setValue(doc, HKCU, ...MENU_DELAY, '200')),
      '/pc-tweaks',
      async (app, view) => {
        const { page } = view;
        await page.getByTestId('tweak-menu-show-delay').waitFor();
        const applied = (id) => page.locator(`[data-testid="tweak-${id}"][data-applied="true"]`);
        for (const [name, id] of [
          ['Reduce Menu Show Delay', 'menu-show-delay'],
          ['Remove Startup Delay', 'startup-delay'],
          ['Reduce Mouse Hover Time', 'mouse-hover-time'],
        ]) {
          await page.getByRole('button', { name: `Apply ${name}` }).click();
          await applied(id).waitFor();
        }
        assert.equal(registryValue(app, HKCU, ...MENU_DELAY), '0');
        assert.equal(registryValue(app, HKCU, ...STARTUP_DELAY), '0');
        assert.equal(await applied('menu-show-delay').getByTestId('restore-target').textContent(), 'Restore writes the Windows default (400)');
        await page.getByRole('button', { name: 'Restore Reduce Mouse Hover Time' }).click();
        const restored = await waitForNotice(view, 'Tweak Restored');
        assert.equal(restored.message, 'Reduce Mouse Hover Time has been restored to its Windows default (400).');
        assert.equal(registryValue(app, HKCU, 'Control Panel\\Mouse', 'MouseHoverTime'), '400');

        // Rolled back from their history rows, the values the user had come
        // back: 200, not the default 400; and a value that was absent is
        // removed again.
        await view.navigate('Restore Centre');
        await page.getByRole('tab', { name: /^History/ }).click();
        const rollbacks = [
          ['Reduce Menu Show Delay', 'Roll "Reduce Menu Show Delay" back to the value it had before this change (200)?', MENU_DELAY, '200'],
          ['Remove Startup Delay', 'Roll "Remove Startup Delay" back? The value did not exist before this change and will be removed.', STARTUP_DELAY, 'NotSet'],
        ];
        let asked = 0;
        for (const [name, question, value, expected] of rollbacks) {
          view.answerDialogs(true);
          await page.getByRole('button', { name: `Rollback ${name}` }).click();
          asked += 1;
          assert.equal((await answered(view, asked)).message, question);
          for (let i = 0; i < 50 && registryValue(app, HKCU, ...value) !== expected; i += 1) await page.waitForTimeout(100);
          assert.equal(registryValue(app, HKCU, ...value), expected);
        }
        const sent = view.sent('restore_tweak').filter((c) => c.args.historyId !== undefined);
        assert.deepEqual(sent.map((c) => c.args.tweakId), ['menu-show-delay', 'startup-delay']);
        const wanted = [
          "Tweak 'Reduce Menu Show Delay' rolled back to its earlier value (200)",
          "Tweak 'Remove Startup Delay' rolled back to its earlier value (not set)",
        ];
        let said = [];
        for (let i = 0; i < 50 && !wanted.every((m) => said.includes(m)); i += 1) {
          said = (await view.notifications()).filter((n) => n.title === 'Rolled Back').map((n) => n.message);
          await page.waitForTimeout(100);
        }
        assert.deepEqual(said.sort(), wanted);
      },
    );
  });
});

describe('restore notices', () => {
  it('Advanced and Gaming say the value a Restore wrote, which the registry then holds', async () => {
    for (const { route, tab, tweakId, button, title, name } of [
      { route: '/advanced-tweaks', tab: null, tweakId: 'win32-priority-separation', button: 'Restore Optimise CPU Scheduling', title: 'Restored', name: 'Optimise CPU Scheduling' },
      { route: '/gaming-optimisation', tab: 'Gaming Tweaks', tweakId: 'game-dvr', button: 'Revert Disable Game DVR Recording', title: 'Reverted', name: 'Disable Game DVR Recording' },
    ]) {
      assert.equal((await ctx.app.invoke('apply_tweak', { tweakId })).success, true);
      const view = await ctx.open(route);
      const { page } = view;
      if (tab) await page.getByRole('tab', { name: tab }).click();
      await page.getByRole('button', { name: button, exact: true }).click();
      const notice = await waitForNotice(view, title);
      const status = await ctx.app.invoke('get_tweak_status', { tweakId });
      assert.equal(status.current, status.original);
      const shown = status.original === 'NotSet' ? 'not set' : status.original;
      assert.equal(notice.message, `${name} restored to its Windows default (${shown})`);
      await view.close();
    }
  });
});

describe('DNS', () => {
  it('the card shows only what Windows uses; added and removed servers wait until Apply DNS Servers', async () => {
    const view = await ctx.open('/network-optimiser');
    const { page } = view;
    await page.getByRole('tab', { name: 'DNS Settings' }).click();
    const card = page.getByTestId('dns-list');
    const before = (await ctx.app.invoke('get_system_info')).network.dns;
    await card.getByText(before[0]).waitFor();
    assert.equal(await card.getByRole('button').count(), 0, 'the servers Windows uses have no remove button');
    const field = page.getByLabel('Custom DNS server');
    for (const address of ['9.9.9.9', '149.112.112.112']) {
      await field.fill(address);
      await page.getByRole('button', { name: 'Add DNS server' }).click();
    }
    await page.getByRole('button', { name: 'Remove 9.9.9.9' }).click();
    await page.waitForTimeout(300);
    assert.deepEqual((await ctx.app.invoke('get_system_info')).network.dns, before);
    assert.equal(view.sent('change_dns').length, 0);
    assert.equal(await card.textContent(), before.join(''));

    await page.getByRole('button', { name: 'Apply DNS Servers' }).click();
    await card.getByText('149.112.112.112').waitFor();
    assert.deepEqual(view.sent('change_dns').map((c) => c.args), [{ primary: '149.112.112.112' }]);
    assert.deepEqual((await ctx.app.invoke('get_system_info')).network.dns, ['149.112.112.112']);
    assert.equal(await page.getByTestId('dns-pending').textContent(), '');
    await screenshotFromTop(view, 'network-dns-pending');
    await ctx.app.invoke('restore_dns');
    await view.close();
  });
});

describe('privacy', () => {
  it('after Apply All Recommended the score, stats and report say how many settings they cover', async () => {
    const view = await ctx.open('/privacy');
    const { page } = view;
    view.answerDialogs(true);
    await page.getByRole('button', { name: 'Apply All Recommended' }).first().click();
    await waitForNotice(view, 'Privacy Setting Changed');
    for (const id of ['telemetry-level', 'advertising-id', 'tailored-experiences']) {
      assert.equal((await ctx.app.invoke('get_tweak_status', { tweakId: id })).isApplied, true, id);
    }
    await page.getByTestId('stat-Recommended Applied').getByText('3/3').waitFor();
    assert.equal(await page.getByTestId('stat-Recommended Applied').textContent(), 'Recommended Applied3/313 of 16 recommended cannot be read here');
    assert.equal(
      await page.getByTestId('privacy-coverage').textContent(),
      '3 of 26 settings can be read and changed here; the score and counts cover only those.',
    );
    await page.getByRole('tab', { name: 'By Category' }).click();
    const pageCategories = await page.getByRole('region').evaluateAll((els) => els.map((e) => e.getAttribute('aria-label')));
    await page.getByRole('tab', { name: 'Privacy Report' }).click();
    assert.equal(await page.getByTestId('report-coverage').textContent(), '3 of 26 settings can be read and changed here; the score and counts below cover only those.');
    const reported = await page.getByTestId('report-category').allTextContents();
    assert.deepEqual(reported.map((t) => t.split(':')[0]), pageCategories);
    assert.equal(reported[0], 'Telemetry & Diagnostics: 1/1 applied; 3 of 4 cannot be read here');
    assert.equal(reported[3], 'Camera Privacy: None of 2 can be read here');
    await view.close();
  });
});

describe('scheduled tasks', () => {
  it("Microsoft's updaters in the root folder are not counted as someone else's", async () => {
    const view = await ctx.open('/clean-pc');
    const { page } = view;
    await page.getByRole('tab', { name: 'Scheduled Tasks' }).click();
    await page.getByTestId('task-row').first().waitFor();
    const names = await page.getByTestId('task-row').locator('td:first-child').allTextContents();
    const tasks = ctx.app.readSim('services').tasks;
    const nvidia = tasks.filter((t) => t.Author === 'NVIDIA Corporation').map((t) => t.TaskName);
    assert.deepEqual(names.sort(), nvidia.sort());
    assert.ok(tasks.some((t) => t.TaskName.startsWith('MicrosoftEdgeUpdate') && t.TaskPath === '\\'));
    await page.getByText(`${nvidia.length} non-Microsoft scheduled tasks`).waitFor();
    await view.close();
  });
});

describe('scheduled tasks in a folder of their own', () => {
  it("a task in a folder whose name only begins with Microsoft is listed as someone else's", async () => {
    const fan = { TaskName: 'FanSync', TaskPath: '\\MicrosoftFans\\', State: 3, Author: 'Fan Club', Publisher: null };
    await withPc(
      ctx,
      (editSim) => editSim('services', (doc) => void doc.tasks.push(fan)),
      '/clean-pc',
      async (app, view) => {
        const { page } = view;
        await page.getByRole('tab', { name: 'Scheduled Tasks' }).click();
        await page.getByTestId('task-row').first().waitFor();
        const names = await page.getByTestId('task-row').locator('td:first-child').allTextContents();
        const tasks = app.readSim('services').tasks;
        assert.ok(tasks.some((t) => t.TaskPath.startsWith('\\Microsoft\\')), 'the machine has tasks of Windows its own');
        const others = tasks.filter((t) => t.Author === 'NVIDIA Corporation' || t.TaskName === fan.TaskName).map((t) => t.TaskName);
        assert.deepEqual(names.sort(), others.sort());
        await page.getByText(`${others.length} non-Microsoft scheduled tasks`).waitFor();
      },
    );
  });
});

describe('debloat presets', () => {
  it('each preset ticks what its card says: the maximum one takes Store, Edge and Photos, the minimal one keeps them', async () => {
    const view = await ctx.open('/windows-debloat');
    const { page } = view;
    const ticked = () =>
      page.locator('[data-testid^="app-"][data-selected="true"]').evaluateAll((els) => els.map((e) => e.dataset.testid.slice(4)));
    const use = async (name) => {
      await page.getByRole('tab', { name: 'Quick Presets' }).click();
      await page.getByRole('region', { name }).getByRole('button', { name: 'Apply Preset' }).click();
      await page.getByTestId('selection-summary').waitFor();
      return ticked();
    };
    const minimal = await use('Minimal Debloat');
    const maximum = await use('Maximum Debloat');
    assert.equal(minimal.length, 26);
    assert.equal(maximum.length, 30);
    for (const id of ['store', 'edge', 'photos', 'calculator']) {
      assert.ok(!minimal.includes(id), `minimal ticks ${id}`);
      assert.ok(maximum.includes(id), `maximum leaves ${id}`);
    }
    // A tick the preset gave can be taken back on the list.
    await page.getByLabel('Select Microsoft Store').uncheck();
    assert.equal(await page.getByTestId('app-store').getAttribute('data-selected'), 'false');
    await view.close();
  });
});

describe('clean PC sizes', () => {
  it('the cleaner refreshes its sizes, and Clean Selected asks with the size there now', async () => {
    let tempFolder;
    await withPc(
      ctx,
      (_editSim, simFolder) => {
        tempFolder = simFolder;
      },
      '/clean-pc',
      async (app, view) => {
        const { page } = view;
        const estimate = page.getByTestId('estimate-temp_files');
        await page.getByRole('button', { name: 'Clean Selected' }).waitFor();
        const sizes = await app.invoke('get_cleanup_estimates');
        await page.waitForFunction(() => !document.querySelector('[data-testid="estimate-temp_files"]')?.textContent?.includes('Calculating'));
        const shown = await estimate.textContent();
        // A 3 MB file lands in the user's temp folder after the page read the sizes.
        const temp = findTempFolder(tempFolder);
        writeFileSync(join(temp, 'late-download.tmp'), Buffer.alloc(3 * 1024 * 1024, 1));
        const grown = await app.invoke('get_cleanup_estimates');
        assert.ok(grown.temp_files >= sizes.temp_files + 3 * 1024 * 1024, JSON.stringify({ sizes, grown }));
        assert.equal(await estimate.textContent(), shown);
        await page.getByRole('region', { name: 'System Cleaner' }).getByRole('button', { name: 'Refresh' }).click();
        await page.waitForFunction((old) => {
          const t = document.querySelector('[data-testid="estimate-temp_files"]')?.textContent;
          return t && t !== old && !t.includes('Calculating');
        }, shown);

        // Another file after the refresh: the question still names it.
        appendFileSync(join(temp, 'late-download.tmp'), Buffer.alloc(1024 * 1024, 2));
        view.answerDialogs(false);
        await page.getByRole('button', { name: 'Clean Selected' }).click();
        const asked = await answered(view, 1);
        const now = await app.invoke('get_cleanup_estimates');
        const ticked = ['temp_files', 'prefetch', 'thumbnails', 'recycle_bin'].reduce((sum, id) => sum + (now[id] ?? 0), 0);
        const shownNow = await page.getByTestId('selected-size').textContent();
        assert.ok(asked.message.includes(`(${shownNow})`), `${asked.message} / ${shownNow} / ${ticked}`);
        assert.ok(statSync(join(temp, 'late-download.tmp')).size > 0, 'Cancel cleaned nothing');
      },
    );
  });
});

// The simulated user's temp folder: where the cleaner's "temp_files" looks.
function findTempFolder(simFolder) {
  const stack = [simFolder];
  while (stack.length > 0) {
    const dir = stack.pop();
    for (const name of readdirSync(dir)) {
      const full = join(dir, name);
      if (!statSync(full).isDirectory()) continue;
      if (name.toLowerCase() === 'temp' && full.toLowerCase().includes('local')) return full;
      stack.push(full);
    }
  }
  mkdirSync(join(simFolder, 'missing-temp'), { recursive: true });
  assert.fail('no temp folder in the simulated machine');
}

describe('without administrator rights', () => {
  it('the Power page keeps every plan action, which powercfg carries out; tweak rows that need the rights hold back Restore too', async () => {
    await withPc(
      ctx,
      (editSim) => {
        editSim('machine', (m) => ({ ...m, elevated: false }));
        editSim('registry', (doc) => setValue(doc, HKLM, ...THROTTLING, 0xffffffff));
      },
      '/power-management',
      async (app, view) => {
        const { page } = view;
        await page.getByTestId('power-plan').first().waitFor();
        const high = page.getByRole('button', { name: 'Activate High performance' });
        assert.equal(await high.isDisabled(), false);
        await high.click();
        await page.locator('[data-testid="power-plan"][data-active="true"]').filter({ hasText: 'High performance' }).waitFor();
        assert.equal(app.readSim('power').active, '8c5e7fda-e8bf-4a96-9a85-a6e23a8c635c');
        // Switching back works as well: no plan strands the user.
        await page.getByRole('button', { name: 'Activate Balanced' }).click();
        await page.locator('[data-testid="power-plan"][data-active="true"]').filter({ hasText: 'Balanced' }).waitFor();
        assert.equal(app.readSim('power').active, '381b4222-f694-41f0-9685-ff5bb260df2e');
        await page.getByRole('tab', { name: 'Battery Health' }).click();
        for (const name of ['Enable Battery Saver', 'Reset Power Plans']) assert.equal(await page.getByRole('button', { name }).isDisabled(), false, name);

        // A tweak that needs the rights and is applied: Windows refuses its
        // restore as it refuses the apply, so neither is offered.
        await view.navigate('Gaming');
        await page.getByRole('tab', { name: 'Gaming Tweaks' }).click();
        const row = page.getByTestId('tweak-row-network-throttling');
        await row.waitFor();
        assert.equal(await row.getAttribute('data-state'), 'restore');
        const restore = row.getByRole('button', { name: /Network Throttling/ });
        assert.equal(await restore.isDisabled(), true);
        await row.getByText(/Needs administrator rights/).waitFor();
        await assert.rejects(app.invoke('restore_tweak', { tweakId: 'network-throttling' }), /os error 5/);
      },
    );
  });
});

describe('Game Mode', () => {
  it('can only be turned on, so it is a button with the state beside it, not a switch that sticks', async () => {
    await withPc(
      ctx,
      (editSim) => editSim('registry', (doc) => setValue(doc, HKCU, ...GAME_MODE, 0)),
      '/gaming-optimisation',
      async (app, view) => {
        const { page } = view;
        const control = page.getByTestId('game-mode-control');
        await control.getByTestId('row-state').getByText('Disabled').waitFor();
        assert.equal(await control.getByRole('switch').count(), 0);
        await control.getByRole('button', { name: 'Turn On Enable Game Mode' }).click();
        await control.getByTestId('row-state').getByText('Enabled (Windows default)').waitFor();
        assert.equal(registryValue(app, HKCU, ...GAME_MODE), '1');
        assert.equal(await control.getByRole('button', { name: 'Turn On Enable Game Mode' }).isDisabled(), true);
        assert.equal(view.sent('restore_tweak').length, 0);
      },
    );
  });
});
