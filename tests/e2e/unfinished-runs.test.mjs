// A run of several changes whose page goes away mid-run (reloaded, closed)
// against the native program: every change is held after its registry
// write, before its history row (QB_PAUSE_AFTER), so the page goes while
// one is under way. The page that comes back says what the run changed and
// what it did not try, as the simulated machine and the history show it;
// a run still going on in another tab is left to that tab.
import assert from 'node:assert/strict';
import { mkdirSync } from 'node:fs';
import { join } from 'node:path';
import { describe, it } from 'node:test';
import { appAndBrowser, artifacts, HKCU, registryValue, waitForNotice } from './harness.mjs';
import { changeUnderWay } from './interleaving.mjs';

const HELD_MS = 2500;
const ctx = appAndBrowser({ app: { env: { QB_PAUSE_AFTER: `written:${HELD_MS}` } } });
const PREFIX = 'quillbright-unfinished-run:';

// The registry value behind a catalogue tweak, from the machine's own file.
async function valuesOf(ids) {
  const tweaks = new Map((await ctx.app.invoke('get_available_tweaks')).map((t) => [t.id, t]));
  return Object.fromEntries(
    ids.map((id) => {
      const t = tweaks.get(id);
      const [hive, ...rest] = t.registry_path.split('\\');
      assert.equal(hive, 'HKCU', id);
      return [id, registryValue(ctx.app, HKCU, rest.join('\\'), t.registry_value_name)];
    }),
  );
}

const historyRows = () => ctx.app.invoke('get_optimisation_history');
const recordsIn = (page) =>
  page.evaluate((prefix) => Object.keys(localStorage).filter((k) => k.startsWith(prefix)).map((k) => JSON.parse(localStorage.getItem(k))), PREFIX);

async function storedProfile(name, tweakIds) {
  await ctx.app.invoke('create_optimisation_profile', { name, description: '', tweakIds });
}

// Applies profile `name` from the Profiles page of `view` and waits until
// its first change is under way (held after its write) and `sends` changes
// have been sent.
async function applyUntilHeld(view, name, sends = 1) {
  const { page } = view;
  await page.getByRole('article', { name, exact: true }).waitFor();
  view.answerDialogs(true);
  await page.getByRole('button', { name: `Apply ${name}`, exact: true }).click();
  await changeUnderWay(ctx.app.dataHome);
  while (view.sent('apply_tweak').length < sends) await page.waitForTimeout(20);
}

// The notification list open, as the user sees it.
async function screenshotNotices(view, name) {
  const { page } = view;
  await page.getByRole('button', { name: /^Notifications/ }).click();
  await page.getByRole('region', { name: 'Notification list' }).waitFor();
  // Past the list's fade-in.
  await page.waitForTimeout(400);
  mkdirSync(artifacts, { recursive: true });
  await page.screenshot({ path: join(artifacts, `${name}.png`) });
  await page.getByRole('button', { name: /^Notifications/ }).click();
}

describe('a run whose page goes away mid-run', () => {
  it('reloaded while its first change is held: the page that comes back names what was applied and what was not tried', async () => {
    const ids = ['game-dvr', 'hag', 'menu-show-delay', 'gamebar-tips'];
    await storedProfile('Evening Run', ids);
    const before = await valuesOf(['game-dvr', 'menu-show-delay', 'gamebar-tips']);
    assert.deepEqual(before, { 'game-dvr': '1', 'menu-show-delay': '400', 'gamebar-tips': '1' });
    const rowsBefore = (await historyRows()).length;
    const view = await ctx.open('/profiles');
    const { page } = view;
    await applyUntilHeld(view, 'Evening Run');

    // What the run keeps outside the page while its change is under way.
    const [kept] = await recordsIn(page);
    assert.deepEqual(
      kept.entries.map((e) => [e.pageId, e.as.kind]),
      [['game-dvr', 'send'], ['hag', 'unknown'], ['menu-show-delay', 'send'], ['gamebar-tips', 'send']],
    );
    assert.deepEqual([kept.subject, kept.name, kept.sent, kept.inFlight.index], ['Profile', 'Evening Run', [], 0]);

    await page.reload();
    await page.getByTestId('topbar').waitFor();
    const told = await waitForNotice(view, 'Profile Interrupted');
    assert.deepEqual(told, {
      type: 'warning',
      title: 'Profile Interrupted',
      message:
        'Evening Run: The run stopped when its page was closed or reloaded: Applied 1 of 4 tweaks; 1 skipped (not available in this version); 2 not tried. ' +
        'Changed: Disable Game DVR Recording. Not tried: Reduce Menu Show Delay, Disable Game Bar Tips.',
    });
    await screenshotNotices(view, 'unfinished-run-reloaded');

    // The machine and the history say the same: one change, made and recorded.
    assert.deepEqual(await valuesOf(['game-dvr', 'menu-show-delay', 'gamebar-tips']), { ...before, 'game-dvr': '0' });
    const rows = (await historyRows()).slice(0, -rowsBefore || undefined);
    assert.deepEqual(rows.map((r) => [r.tweak_id, r.success, r.new_value]), [['game-dvr', 1, '0']]);
    assert.deepEqual(view.sent('apply_tweak').map((c) => c.args.tweakId), ['game-dvr']);
    // Told once: the record is gone, and a further load says nothing more.
    assert.deepEqual(await recordsIn(page), []);
    await page.reload();
    await page.getByTestId('topbar').waitFor();
    await page.waitForTimeout(500);
    assert.equal((await view.notifications()).filter((n) => n.title === 'Profile Interrupted').length, 0);
    await view.close();
  });

  it('its tab closed while the change is held: a new tab tells it', async () => {
    await storedProfile('Night Run', ['mouse-hover-time', 'hung-app-timeout', 'advertising-id']);
    const before = await valuesOf(['mouse-hover-time', 'hung-app-timeout', 'advertising-id']);
    const view = await ctx.open('/profiles');
    await applyUntilHeld(view, 'Night Run');
    await view.close();

    const next = await ctx.open('/dashboard');
    const told = await waitForNotice(next, 'Profile Interrupted');
    assert.equal(
      told.message,
      'Night Run: The run stopped when its page was closed or reloaded: Applied 1 of 3 tweaks; 2 not tried. ' +
        'Changed: Reduce Mouse Hover Time. Not tried: Faster Hung App Handling, Disable Advertising ID.',
    );
    assert.deepEqual(await valuesOf(['mouse-hover-time', 'hung-app-timeout', 'advertising-id']), { ...before, 'mouse-hover-time': '10' });
    assert.equal((await historyRows())[0].tweak_id, 'mouse-hover-time');
    await screenshotNotices(next, 'unfinished-run-new-tab');
    await next.close();
  });

  it('a run going on in another live tab is left to it; once that tab is closed mid-run, this one tells it', async () => {
    await storedProfile('Tab One', ['tailored-experiences', 'mouse-double-click-speed']);
    await storedProfile('Tab Two', ['mouse-pointer-trails', 'keyboard-filter-keys']);
    const running = await ctx.open('/profiles');
    await applyUntilHeld(running, 'Tab One');
    const watching = await ctx.open('/dashboard');
    // Both changes land and the run tells its own page; the other tab says nothing.
    assert.equal((await waitForNotice(running, 'Profile Applied')).message, 'Tab One: Applied 2 of 2 tweaks.');
    await watching.page.waitForTimeout(1000);
    assert.deepEqual((await watching.notifications()).map((n) => n.title).filter((t) => /Interrupted|away/.test(t)), []);
    assert.deepEqual(await recordsIn(watching.page), []);

    // A second run there, cut by closing its tab: the tab still open tells it.
    await applyUntilHeld(running, 'Tab Two');
    await running.close();
    const told = await waitForNotice(watching, 'Profile Interrupted');
    assert.equal(
      told.message,
      'Tab Two: The run stopped when its page was closed or reloaded: Applied 1 of 2 tweaks; 1 not tried. Changed: Display Pointer Trails. Not tried: Filter Keys.',
    );
    const values = await valuesOf(['mouse-pointer-trails', 'keyboard-filter-keys']);
    assert.deepEqual(values, { 'mouse-pointer-trails': '7', 'keyboard-filter-keys': '126' });
    await watching.close();
  });

  it('a restore point whose page was reloaded before it answered: the page that comes back says what it put back', async () => {
    const point = await ctx.app.invoke('create_restore_point', { name: 'Before Menus' });
    for (const tweakId of ['menu-show-delay', 'gamebar-tips']) assert.equal((await ctx.app.invoke('apply_tweak', { tweakId })).success, true);
    const view = await ctx.open('/restore-centre');
    const { page } = view;
    await page.getByRole('tab', { name: /^Restore Points/ }).click();
    view.answerDialogs(true);
    await page.getByRole('button', { name: 'Restore Before Menus' }).click();
    await changeUnderWay(ctx.app.dataHome);
    assert.deepEqual((await recordsIn(page)).map((r) => [r.kind, r.pointId, r.name]), [['restore-point', point.id, 'Before Menus']]);
    await page.reload();
    await page.getByTestId('topbar').waitFor();

    const told = await waitForNotice(view, 'Restore Point Not Confirmed');
    // What the history holds of this restore: a row for every value it
    // wrote back (a value the point holds as not set gets its Windows
    // default back), named in the catalogue's order.
    const catalogue = await ctx.app.invoke('get_available_tweaks');
    const rows = await historyRows();
    const since = rows.slice(0, rows.findIndex((r) => r.tweak_id === 'gamebar-tips' && r.rolled_back_at === null));
    assert.ok(since.every((r) => r.success === 1 && r.rolled_back === 0 && r.rolled_back_at !== null));
    const restoredIds = new Set(since.map((r) => r.tweak_id));
    assert.ok(restoredIds.has('menu-show-delay') && restoredIds.has('gamebar-tips'), [...restoredIds].join());
    const putBack = catalogue.filter((t) => restoredIds.has(t.id)).map((t) => t.name);
    assert.equal(told.type, 'info');
    assert.equal(
      told.message,
      '"Before Menus": the page went away before this restore answered, so its answer was lost. ' +
        `Read now: the history shows ${putBack.length} put back since it was sent (${putBack.join(', ')}); ${catalogue.length - putBack.length} read the value saved in it.`,
    );
    assert.deepEqual(await valuesOf(['menu-show-delay', 'gamebar-tips']), { 'menu-show-delay': '400', 'gamebar-tips': '1' });
    await screenshotNotices(view, 'unfinished-restore-point');
    await view.close();
  });
});
