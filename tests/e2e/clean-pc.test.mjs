// The Clean PC page against the native program on a simulated PC: what it
// estimates and frees, and what its startup and service actions change on
// the machine.
import assert from 'node:assert/strict';
import { describe, it } from 'node:test';
import { existsSync, mkdirSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { answered, appAndBrowser, openPage, screenshotsAtEverySize, startApp } from './harness.mjs';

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

const service = (app, name) => app.readSim('services').services.find((s) => s.Name === name);

// The approval value Explorer keeps for a startup entry in one hive, as hex
// (null when there is none), read from the simulated registry's own file.
const APPROVAL_KEY = ['Software', 'Microsoft', 'Windows', 'CurrentVersion', 'Explorer', 'StartupApproved', 'Run'];
function approvalHex(app, hive, name) {
  let node = app.readSim('registry')[hive];
  for (const part of APPROVAL_KEY) {
    const keys = node?.keys ?? {};
    node = keys[Object.keys(keys).find((k) => k.toLowerCase() === part.toLowerCase())];
  }
  return node?.values?.find((v) => v.name === name)?.hex ?? null;
}
const HKLM = 'HKEY_LOCAL_MACHINE';
const HKCU = 'HKEY_CURRENT_USER';

// The machine most tests share: elevated, as seeded.
const ctx = appAndBrowser({ browser: { reducedMotion: true } });

describe('on an elevated PC', () => {
  it('Cancel keeps everything, OK frees what was estimated and counts the bin; then nothing is left to clean', async () => {
    const binItems = ctx.app.readSim('cleanup').recycle_bin.length;
    assert.ok(binItems > 1);
    const view = await ctx.open('/clean-pc');
    const { page } = view;
    const estimateOf = (id) => page.getByTestId(`estimate-${id}`);
    await page.waitForFunction(() => !document.querySelector('[data-testid="estimate-temp_files"]')?.textContent?.includes('Calculating'));
    const estimates = await ctx.app.invoke('get_cleanup_estimates');
    const ticked = ['temp_files', 'recycle_bin', 'prefetch', 'thumbnails'];
    for (const id of ticked) assert.equal(await estimateOf(id).textContent(), sizeText(estimates[id]), id);
    const expected = ticked.reduce((sum, id) => sum + estimates[id], 0);
    assert.ok(expected > 0);
    await screenshotsAtEverySize(view, 'clean-pc');
    // At the narrowest width the layout targets the five tabs stay on one
    // row, each in full view.
    await page.setViewportSize({ width: 1024, height: 768 });
    const bar = await page.getByRole('tablist', { name: 'CleanPC sections' }).boundingBox();
    for (const name of ['System Cleaner', 'Scheduled Tasks']) {
      const tab = await page.getByRole('tab', { name }).boundingBox();
      assert.ok(Math.abs(tab.y - bar.y) < 8 && tab.x + tab.width <= bar.x + bar.width, `${name} ${JSON.stringify({ tab, bar })}`);
    }
    await page.setViewportSize({ width: 1400, height: 900 });

    view.answerDialogs(false);
    await page.getByRole('button', { name: 'Clean Selected' }).click();
    const question = await answered(view, 1);
    assert.equal(question.type, 'confirm');
    assert.match(question.message, /Emptying the Recycle Bin cannot be undone/);
    assert.ok(question.message.includes(`(${sizeText(expected)})`), question.message);
    assert.equal(view.sent('run_cleanup').length, 0);
    assert.deepEqual(await ctx.app.invoke('get_cleanup_estimates'), estimates);

    view.answerDialogs(true);
    await page.getByRole('button', { name: 'Clean Selected' }).click();
    await page.getByTestId('freed').waitFor();
    assert.equal(await page.getByTestId('freed').textContent(), `Freed ${sizeText(expected)}`);
    const bin = page.getByTestId('cleaned-item').filter({ hasText: 'Recycle Bin' });
    assert.equal(await bin.locator('span').nth(1).textContent(), `${binItems} files, ${sizeText(estimates.recycle_bin)}`);
    assert.deepEqual(ctx.app.readSim('cleanup').recycle_bin, []);
    await estimateOf('temp_files').filter({ hasText: /^0 B$/ }).waitFor();
    const afterwards = await ctx.app.invoke('get_cleanup_estimates');
    for (const id of ticked) assert.equal(afterwards[id], 0, id);

    // Every ticked category is empty now: nothing to clean, nothing sent.
    assert.equal(await page.getByTestId('selected-size').textContent(), '0 B');
    assert.equal(await page.getByRole('button', { name: 'Clean Selected' }).isDisabled(), true);
    // An empty bin frees nothing and counts no file.
    const again = await ctx.app.invoke('run_cleanup', { categories: ['recycle_bin'] });
    assert.deepEqual(again.cleanedItems, [{ category: 'Recycle Bin', count: 0, size: 0 }]);
    await view.close();
  });

  it('a startup entry and a service change for real; a system service asks with a warning first', async () => {
    const view = await ctx.open('/clean-pc');
    const { page } = view;
    await page.getByRole('tab', { name: 'Startup Manager' }).click();
    await page.getByRole('button', { name: 'Disable Discord' }).click();
    await page.getByRole('button', { name: 'Enable Discord' }).waitFor();
    // The location keeps the small monospace text of its column.
    const location = page.getByTestId('startup-location').first();
    assert.equal(await location.evaluate((el) => getComputedStyle(el).fontSize), '12px');
    await page.reload();
    await page.getByRole('tab', { name: 'Startup Manager' }).click();
    const discord = page.locator('[data-testid="startup-row"][data-name="Discord"]');
    await discord.getByText('Disabled', { exact: true }).waitFor();
    assert.equal((await ctx.app.invoke('get_startup_apps')).find((a) => a.name === 'Discord').enabled, false);
    await screenshotsAtEverySize(view, 'clean-pc-startup');

    await page.getByRole('tab', { name: 'Windows Services' }).click();
    const row = (name) => page.locator(`[data-testid="service-row"][data-name="${name}"]`);
    await row('Spooler').waitFor();
    assert.equal(await row('Spooler').getAttribute('data-state'), 'Running');
    view.answerDialogs(true);
    await row('Spooler').getByRole('button', { name: 'Stop Spooler' }).click();
    await page.locator('[data-testid="service-row"][data-name="Spooler"][data-state="Stopped"]').waitFor();
    assert.deepEqual(view.dialogs.at(-1), { type: 'confirm', message: 'Stop service "Spooler"?' });
    assert.equal(service(ctx.app, 'Spooler').State, 'Stopped');

    // Auto is not offered to a service that already starts automatically.
    assert.equal(await row('Spooler').getByRole('button', { name: 'Auto Spooler' }).count(), 0);
    view.answerDialogs(true);
    await row('Spooler').getByRole('button', { name: 'Manual Spooler' }).click();
    await page.locator('[data-testid="service-row"][data-name="Spooler"][data-start-mode="Manual"]').waitFor();
    assert.equal(service(ctx.app, 'Spooler').StartMode, 'Manual');
    assert.equal(await row('Spooler').getByRole('button', { name: 'Manual Spooler' }).count(), 0);
    assert.equal(await row('Spooler').getByRole('button', { name: 'Auto Spooler' }).count(), 1);

    const dialogs = view.dialogs.length;
    const rpc = service(ctx.app, 'RpcSs');
    view.answerDialogs(false);
    await row('RpcSs').getByRole('button', { name: 'Stop RpcSs' }).click();
    const warning = await answered(view, dialogs + 1);
    assert.match(warning.message, /^Stop service "RpcSs"\?\n\nWarning: Windows needs this service\./);
    assert.deepEqual(service(ctx.app, 'RpcSs'), rpc);
    assert.equal(view.sent('manage_service').length, 2);
    await screenshotsAtEverySize(view, 'clean-pc-services');
    await view.close();
  });
});

describe('a startup entry of the whole machine', () => {
  it('is switched in its own hive, where Windows looks', async () => {
    const view = await ctx.open('/clean-pc');
    const { page } = view;
    await page.getByRole('tab', { name: 'Startup Manager' }).click();
    const row = page.locator('[data-testid="startup-row"][data-name="RtkAudUService"]');
    assert.match(await row.getByTestId('startup-location').textContent(), /^HKLM\\/);
    assert.equal(await row.getByTestId('startup-needs-admin').count(), 0);
    await row.getByRole('button', { name: 'Disable RtkAudUService' }).click();
    await row.getByRole('button', { name: 'Enable RtkAudUService' }).waitFor();
    assert.match(approvalHex(ctx.app, HKLM, 'RtkAudUService'), /^03000000/);
    assert.equal(approvalHex(ctx.app, HKCU, 'RtkAudUService'), null);
    const listed = (await ctx.app.invoke('get_startup_apps')).find((a) => a.name === 'RtkAudUService');
    assert.equal(listed.enabled, false);
    await row.getByRole('switch', { name: 'RtkAudUService starts with Windows' }).click();
    await row.getByRole('button', { name: 'Disable RtkAudUService' }).waitFor();
    assert.equal(approvalHex(ctx.app, HKLM, 'RtkAudUService'), '020000000000000000000000');
    await view.close();
  });

  it('cannot be switched without administrator rights, and the page says so', async () => {
    const app = await startApp({ prepare: ({ editSim }) => editSim('machine', (m) => ({ ...m, elevated: false })) });
    try {
      const view = await openPage(app, ctx.browser.context, '/clean-pc');
      const { page } = view;
      await page.getByTestId('privilege-chip').filter({ hasText: 'Limited' }).waitFor();
      await page.getByRole('tab', { name: 'Startup Manager' }).click();
      const machineRow = page.locator('[data-testid="startup-row"][data-name="RtkAudUService"]');
      await machineRow.waitFor();
      assert.equal(await machineRow.getByRole('switch').isDisabled(), true);
      assert.equal(await machineRow.getByRole('button', { name: 'Disable RtkAudUService' }).isDisabled(), true);
      assert.equal(
        await machineRow.getByTestId('startup-needs-admin').textContent(),
        'Needs administrator rights: restart Quillbright as administrator.',
      );
      // The user's own entries still switch.
      const userRow = page.locator('[data-testid="startup-row"][data-name="Discord"]');
      assert.equal(await userRow.getByTestId('startup-needs-admin').count(), 0);
      await userRow.getByRole('button', { name: 'Disable Discord' }).click();
      await userRow.getByRole('button', { name: 'Enable Discord' }).waitFor();
      assert.match(approvalHex(app, HKCU, 'Discord'), /^03000000/);
      assert.equal(approvalHex(app, HKLM, 'RtkAudUService'), '020000000000000000000000');
      assert.equal(view.sent('manage_startup_app').length, 1);
      await view.screenshot('clean-pc-startup-limited');
      await view.close();
    } finally {
      await app.stop();
    }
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
      const view = await openPage(app, ctx.browser.context, '/clean-pc');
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
      assert.equal(service(app, 'Spooler').State, 'Running');
      await view.close();
    } finally {
      await app.stop();
    }
  });
});

describe('a startup entry whose name holds a control character', () => {
  it('is listed without a live switch, says why, and sends nothing', async () => {
    const odd = 'Updater\u0007Helper';
    const runKey = ['Software', 'Microsoft', 'Windows', 'CurrentVersion', 'Run'];
    const app = await startApp({
      prepare: ({ editSim }) =>
        editSim('registry', (reg) => {
          let node = reg[HKCU];
          for (const part of runKey) {
            node.keys ??= {};
            const found = Object.keys(node.keys).find((k) => k.toLowerCase() === part.toLowerCase());
            node = node.keys[found ?? part] ??= { keys: {}, values: [] };
          }
          const command = Buffer.from('C:\\Tools\\updater.exe\0', 'utf16le').toString('hex');
          node.values.push({ name: odd, type: 1, hex: command });
        }),
    });
    try {
      assert.ok((await app.invoke('get_startup_apps')).some((a) => a.name === odd));
      const view = await openPage(app, ctx.browser.context, '/clean-pc');
      const { page } = view;
      await page.getByRole('tab', { name: 'Startup Manager' }).click();
      const row = page.locator('[data-testid="startup-row"]').filter({ has: page.getByTestId('startup-not-switchable') });
      await row.waitFor();
      assert.equal(await row.getAttribute('data-name'), odd);
      assert.equal(await row.getByRole('switch').isDisabled(), true);
      assert.equal(await row.getByRole('button', { name: /^Disable / }).isDisabled(), true);
      assert.match(await row.getByTestId('startup-not-switchable').textContent(), /control character/);
      // The other entries still switch.
      const discord = page.locator('[data-testid="startup-row"][data-name="Discord"]');
      assert.equal(await discord.getByRole('switch').isDisabled(), false);
      assert.equal(view.sent('manage_startup_app').length, 0);
      assert.equal(approvalHex(app, HKCU, odd), null);
      await view.screenshot('clean-pc-startup-control-character');
      await view.close();
    } finally {
      await app.stop();
    }
  });
});

// A log OneDrive holds open in the user's Temp folder, and TEMP pointed at
// the user's documents: the first stays with its reason named, the second
// is left alone and the page says so before anything is cleaned.
describe('a cleanup that cannot remove everything', () => {
  const held = 'C:\\Users\\User\\AppData\\Local\\Temp\\Diagnostics\\OneDrive\\Log_2026-12-10.aodl';
  const heldOnDisk = (app) =>
    join(app.simFolder, 'drives', 'c', 'Users', 'User', 'AppData', 'Local', 'Temp', 'Diagnostics', 'OneDrive', 'Log_2026-12-10.aodl');

  it('names what stayed and why, warns, and counts as freed only what went', async () => {
    const app = await startApp({
      prepare: ({ editSim }) =>
        editSim('machine', (m) => ({
          ...m,
          open_files: [held],
          environment: { ...m.environment, TEMP: 'C:\\Users\\User\\Documents' },
        })),
    });
    try {
      assert.ok(existsSync(heldOnDisk(app)));
      const view = await openPage(app, ctx.browser.context, '/clean-pc');
      const { page } = view;
      const before = await app.invoke('get_cleanup_estimates');
      assert.deepEqual(before.notMeasured, [
        { category: 'temp_files', folder: 'C:\\Users\\User\\Documents', reason: 'TEMP or TMP names it, and it is not a temporary folder' },
      ]);
      const reason = page.getByTestId('not-measured-temp_files');
      await reason.waitFor();
      assert.equal(
        await reason.textContent(),
        'Not cleaned: C:\\Users\\User\\Documents (TEMP or TMP names it, and it is not a temporary folder)',
      );
      // Temporary files alone.
      for (const name of [/^Recycle Bin/, /^Prefetch/, /^Thumbnail/]) await page.getByLabel(name).setChecked(false);
      view.answerDialogs(true);
      await page.getByRole('button', { name: 'Clean Selected' }).click();
      await page.getByTestId('cleanup-not-removed').waitFor();
      const [notice] = await view.notifications();
      assert.equal(notice.type, 'warning');
      assert.equal(notice.title, 'Cleanup Finished with Errors');
      assert.match(notice.message, /1 item \(85\.29 KB\) stayed in C:\\Users\\User\\AppData\\Local\\Temp\\?: in use by another program\./);
      assert.equal(
        await page.getByTestId('cleanup-not-removed').textContent(),
        notice.message.match(/1 item .*?program\./)[0],
      );
      // The file is still there, the rest of the folder went, and the freed
      // figure is what went: the estimate before less what stayed.
      assert.ok(existsSync(heldOnDisk(app)));
      const after = await app.invoke('get_cleanup_estimates');
      assert.equal(after.temp_files, 87332);
      const last = view.sent('run_cleanup').length;
      assert.equal(last, 1);
      assert.equal(await page.getByTestId('freed').textContent(), `Freed ${sizeText(before.temp_files - 87332)}`);
      await view.screenshot('clean-pc-not-removed');
      await view.close();
    } finally {
      await app.stop();
    }
  });

  // TMP closing with "/" (the system temporary folder adds its backslash to
  // it) and an empty TEMP: the folder left alone is named once, as spelt,
  // and the empty variable is no folder at all.
  it('names a refused folder once, with a single separator', async () => {
    const letter = (app) => join(app.simFolder, 'drives', 'c', 'Users', 'User', 'Documents', 'letter.txt');
    const app = await startApp({
      prepare: ({ simFolder, editSim }) => {
        mkdirSync(join(simFolder, 'drives', 'c', 'Users', 'User', 'Documents'), { recursive: true });
        writeFileSync(join(simFolder, 'drives', 'c', 'Users', 'User', 'Documents', 'letter.txt'), 'Dear reader');
        editSim('machine', (m) => ({
          ...m,
          environment: { ...m.environment, TMP: 'C:\\Users\\User\\Documents/', TEMP: '' },
        }));
      },
    });
    try {
      const reason = 'TEMP or TMP names it, and it is not a temporary folder';
      const refusal = `C:\\Users\\User\\Documents was not cleaned: ${reason}`;
      const before = await app.invoke('get_cleanup_estimates');
      assert.deepEqual(before.notMeasured, [{ category: 'temp_files', folder: 'C:\\Users\\User\\Documents', reason }]);
      const view = await openPage(app, ctx.browser.context, '/clean-pc');
      const { page } = view;
      const shown = page.getByTestId('not-measured-temp_files');
      await shown.waitFor();
      assert.equal(await shown.textContent(), `Not cleaned: C:\\Users\\User\\Documents (${reason})`);
      for (const name of [/^Recycle Bin/, /^Prefetch/, /^Thumbnail/]) await page.getByLabel(name).setChecked(false);
      view.answerDialogs(true);
      await page.getByRole('button', { name: 'Clean Selected' }).click();
      await page.getByTestId('cleanup-errors').waitFor();
      assert.deepEqual(await page.getByTestId('cleanup-errors').locator('li').allTextContents(), [refusal]);
      const [notice] = await view.notifications();
      assert.equal(notice.title, 'Cleanup Finished with Errors');
      assert.ok(notice.message.endsWith(` ${refusal}`), notice.message);
      assert.ok(existsSync(letter(app)), 'the letter in Documents is still there');
      await view.close();
    } finally {
      await app.stop();
    }
  });
});
