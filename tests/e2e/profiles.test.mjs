// The profiles page against the native program on one simulated PC: what the
// page sends, and what changed in the simulated registry and database.
import assert from 'node:assert/strict';
import { describe, it } from 'node:test';
import { HKCU, appAndBrowser, registryValue, screenshotFromTop, screenshotsAtEverySize, waitForNotice } from './harness.mjs';

const ctx = appAndBrowser();

describe('profiles page', () => {
  it('profiles: a created profile is stored, applies after OK with a history row for what changed, and "Export All" imports back', async () => {
    const view = await ctx.open('/profiles');
    const { page } = view;
    await page.getByRole('tab', { name: 'Create New' }).click();
    await page.getByPlaceholder('My Custom Profile').fill('Evening Games');
    await page.getByLabel('Enable Game Mode').check();
    await page.getByLabel('Disable Network Throttling').check();
    await page.getByRole('button', { name: 'Create Profile' }).last().click();
    await waitForNotice(view, 'Profile Created');

    await view.navigate('Dashboard');
    await view.navigate('Profiles');
    await page.getByRole('article', { name: 'Evening Games' }).waitFor();
    await page.reload();
    const card = page.getByRole('article', { name: 'Evening Games' });
    await card.waitFor();

    const historyBefore = (await ctx.app.invoke('get_optimisation_history')).length;
    view.answerDialogs(true);
    await page.getByRole('button', { name: 'Apply Evening Games' }).click();
    // Game Mode is on as Windows ships it: counted in place, not written.
    const applied = await waitForNotice(view, 'Profile Applied');
    assert.equal(applied.message, 'Evening Games: Applied 1 of 2 tweaks; 1 already in place.');
    const history = await ctx.app.invoke('get_optimisation_history');
    assert.deepEqual(history.slice(0, history.length - historyBefore).map((r) => r.tweak_id), ['network-throttling']);
    assert.equal(view.dialogs.at(-1).message, 'Apply "Evening Games" profile? This will enable 1 tweaks. 1 already in place.');

    await page.getByRole('tab', { name: 'Import / Export' }).click();
    await page.getByRole('button', { name: 'Export All Custom Profiles' }).click();
    const exported = await page.getByLabel('Exported profile JSON').inputValue();
    assert.equal(JSON.parse(exported)[0].name, 'Evening Games');

    await page.getByRole('tab', { name: 'My Profiles' }).click();
    await view.clearNotices();
    await card.getByRole('button', { name: 'Expand Evening Games' }).click();
    view.answerDialogs(true);
    await card.getByRole('button', { name: 'Delete' }).click();
    await card.waitFor({ state: 'detached' });
    assert.equal((await ctx.app.invoke('get_optimisation_profiles')).filter((p) => p.is_custom === 1).length, 0);

    await page.getByRole('tab', { name: 'Import / Export' }).click();
    await page.getByLabel('Profile JSON to import').fill(exported);
    await page.getByRole('button', { name: 'Import Profile' }).click();
    await waitForNotice(view, 'Profile Imported');
    const stored = (await ctx.app.invoke('get_optimisation_profiles')).filter((p) => p.is_custom === 1);
    assert.deepEqual(stored.map((p) => [p.name, p.tweak_ids]), [['Evening Games', '["game-mode","network-throttling"]']]);
    await page.getByRole('tab', { name: 'My Profiles' }).click();
    await page.getByRole('article', { name: 'Evening Games' }).waitFor();
    await screenshotFromTop(view, 'profiles');
    await view.close();
  });

  it('profiles: copies take the next free name, a long profile exports and imports again, and never widens the page', async () => {
    const custom = async () => (await ctx.app.invoke('get_optimisation_profiles')).filter((p) => p.is_custom === 1);
    const long = 'L'.repeat(150);
    const description = 'Long description. '.repeat(80);
    await ctx.app.invoke('create_optimisation_profile', { name: long, description, tweakIds: ['game-mode', 'network-throttling'] });
    const view = await ctx.open('/profiles');
    const { page } = view;
    const card = page.getByRole('article', { name: long, exact: true });
    await card.waitFor();
    await screenshotsAtEverySize(view, 'profiles');

    // Each Duplicate stores the next free name; none is refused.
    await card.getByRole('button', { name: `Expand ${long}`, exact: true }).click();
    for (const expected of [`${long} (Copy)`, `${long} (Copy 2)`]) {
      await card.getByRole('button', { name: 'Duplicate' }).click();
      await page.getByRole('article', { name: expected, exact: true }).waitFor();
    }
    const names = (await custom()).map((p) => p.name).filter((n) => n.startsWith(long));
    assert.deepEqual(names.sort(), [long, `${long} (Copy)`, `${long} (Copy 2)`].sort());
    assert.ok(!(await view.notifications()).some((n) => n.type === 'error'));

    // What the native side stored once comes back through export and import.
    await page.getByRole('tab', { name: 'Import / Export' }).click();
    const original = (await custom()).find((p) => p.name === long);
    await page.getByLabel('Export a single profile').selectOption(original.id);
    const exported = await page.getByLabel('Exported profile JSON').inputValue();
    await ctx.app.invoke('delete_optimisation_profile', { profileId: original.id });
    await page.getByLabel('Profile JSON to import').fill(exported);
    await page.getByRole('button', { name: 'Import Profile' }).click();
    await waitForNotice(view, 'Profile Imported');
    const back = (await custom()).find((p) => p.name === long);
    assert.ok(back, 'the exported profile imported again');
    assert.equal(back.description, description);
    assert.equal(back.tweak_ids, '["game-mode","network-throttling"]');

    await page.getByRole('tab', { name: 'My Profiles' }).click();
    await page.getByRole('searchbox', { name: 'Search profiles' }).fill('no such profile');
    await page.getByText('No profiles match').waitFor();
    assert.equal(await page.getByText(/Create your first profile/).count(), 0);
    await view.close();
  });

  it('profiles: the names the page shows are refused before anything is stored, an import is checked whole first, and cards claim only what is true', async () => {
    const custom = async () => (await ctx.app.invoke('get_optimisation_profiles')).filter((p) => p.is_custom === 1);
    const before = (await custom()).map((p) => p.name);
    await ctx.app.invoke('create_optimisation_profile', { name: 'Kept Before', description: '', tweakIds: ['game-mode'] });
    const view = await ctx.open('/profiles');
    const { page } = view;
    await page.getByRole('article', { name: 'Kept Before', exact: true }).waitFor();
    const sentChanges = () => [...view.sent('create_optimisation_profile'), ...view.sent('delete_optimisation_profile')];

    // A built-in's name, typed in the form: refused, nothing sent, one card of that name.
    await page.getByRole('tab', { name: 'Create New' }).click();
    await page.getByPlaceholder('My Custom Profile').fill('Competitive Gaming');
    await page.getByLabel('Game Mode').check();
    await page.getByRole('button', { name: 'Create Profile' }).last().click();
    const refused = await waitForNotice(view, 'Create Failed');
    assert.equal(refused.message, '"Competitive Gaming" is the name of a built-in profile shown here; choose another name');
    assert.deepEqual(sentChanges(), []);

    // An import whose last name is taken stores nothing: no create, no delete.
    await page.getByRole('tab', { name: 'Import / Export' }).click();
    const list = [
      { name: 'Fresh One', tweaks: ['game-mode'] },
      { name: 'Fresh Two', tweaks: ['game-dvr'] },
      { name: 'Battery Saver', tweaks: ['game-mode'] },
    ];
    for (const [text, message] of [
      [JSON.stringify(list), 'Profile 3: "Battery Saver" is the name of a built-in profile shown here; choose another name'],
      [JSON.stringify([list[0], { name: 'Kept Before', tweaks: ['game-mode'] }]), 'Profile 2: A profile named "Kept Before" already exists'],
      // A stored profile the page does not list: reserved, and said so without pointing at a card.
      [JSON.stringify({ name: 'Balanced', tweaks: ['game-mode'] }), '"Balanced" is reserved by Quillbright; choose another name'],
    ]) {
      await view.clearNotices();
      await page.getByLabel('Profile JSON to import').fill(text);
      await page.getByRole('button', { name: 'Import Profile' }).click();
      assert.equal((await waitForNotice(view, 'Import Failed')).message, message);
    }
    assert.deepEqual(sentChanges(), []);
    assert.deepEqual((await custom()).map((p) => p.name).sort(), [...before, 'Kept Before'].sort());

    // Built-ins claim no automatic use and no date; a stored profile has its own.
    await page.getByRole('tab', { name: 'My Profiles' }).click();
    const builtIn = page.getByRole('article', { name: 'Competitive Gaming', exact: true });
    await builtIn.waitFor();
    assert.equal(await page.getByRole('article', { name: 'Competitive Gaming', exact: true }).count(), 1);
    const builtInText = await builtIn.textContent();
    assert.doesNotMatch(builtInText, /Auto:|Updated/);
    assert.match(await page.getByRole('article', { name: 'Kept Before', exact: true }).textContent(), /Updated /);
    assert.equal(await page.getByText(/^Auto:/).count(), 0);
    await view.close();
  });

  // Every catalogue tweak in one imported profile: Keyboard Repeat Delay and
  // Reset All Keyboard Settings write one value, so the setting is applied
  // and the reset named as left out; what already holds its value is
  // counted, not written, and applying again changes nothing and says so.
  it('profiles: a profile of every catalogue tweak applies the setting, not its reset, and writes no change of nothing', async () => {
    const catalogue = await ctx.app.invoke('get_available_tweaks');
    const ids = catalogue.map((t) => t.id);
    assert.equal(ids.length, 35);
    const view = await ctx.open('/profiles');
    const { page } = view;
    await page.getByRole('tab', { name: 'Import / Export' }).click();
    await page.getByLabel('Profile JSON to import').fill(JSON.stringify({ name: 'Everything', tweaks: ids }));
    await page.getByRole('button', { name: 'Import Profile' }).click();
    await waitForNotice(view, 'Profile Imported');
    await page.getByRole('tab', { name: 'My Profiles' }).click();
    await view.clearNotices();

    const inPlace = catalogue.filter((t) => t.current_value === t.recommended_value && t.id !== 'keyboard-reset').length;
    const toChange = 34 - inPlace;
    const historyBefore = (await ctx.app.invoke('get_optimisation_history')).length;
    view.answerDialogs(true);
    await page.getByRole('button', { name: 'Apply Everything', exact: true }).click();
    const notice = await waitForNotice(view, 'Profile Applied');
    assert.equal(
      view.dialogs.at(-1).message,
      `Apply "Everything" profile? This will enable ${toChange} tweaks. ${inPlace} already in place. 1 left out, as another entry writes the same value.`,
    );
    assert.deepEqual(notice, {
      type: 'info',
      title: 'Profile Applied',
      message:
        `Everything: Applied ${toChange} of 35 tweaks; ${inPlace} already in place; 1 left out (another entry writes the same value). ` +
        'Left out: Reset All Keyboard Settings (Keyboard Repeat Delay sets the same value).',
    });
    const sent = view.sent('apply_tweak').map((c) => c.args.tweakId);
    assert.equal(sent.length, toChange);
    assert.ok(!sent.includes('keyboard-reset'));
    // The setting holds: the simulated registry's value is the one it writes.
    assert.equal(registryValue(ctx.app, HKCU, 'Control Panel\\Keyboard', 'KeyboardDelay'), '0');
    const now = await ctx.app.invoke('get_available_tweaks');
    assert.deepEqual(now.filter((t) => t.current_value !== t.recommended_value).map((t) => t.id), ['keyboard-reset']);
    // One row per value written, each a real change.
    const history = await ctx.app.invoke('get_optimisation_history');
    const added = history.slice(0, history.length - historyBefore);
    assert.deepEqual(added.map((r) => r.tweak_id).reverse(), sent);
    assert.deepEqual(added.filter((r) => r.previous_value === r.new_value), []);
    await screenshotFromTop(view, 'profiles-everything-applied');

    // Applied again: everything holds, nothing is sent, no row, and the
    // notice does not call it applied.
    await view.clearNotices();
    view.answerDialogs(true);
    await page.getByRole('button', { name: 'Apply Everything', exact: true }).click();
    assert.deepEqual(await waitForNotice(view, 'Profile Unchanged'), {
      type: 'info',
      title: 'Profile Unchanged',
      message:
        'Everything: Applied 0 of 35 tweaks; 34 already in place; 1 left out (another entry writes the same value). ' +
        'Left out: Reset All Keyboard Settings (Keyboard Repeat Delay sets the same value).',
    });
    assert.equal(view.sent('apply_tweak').length, toChange);
    assert.equal((await ctx.app.invoke('get_optimisation_history')).length, history.length);

    // A built-in of seven ids, five of them unknown here and two in place
    // by now: counted as such, not "applied successfully".
    await view.clearNotices();
    view.answerDialogs(true);
    await page.getByRole('button', { name: 'Apply Competitive Gaming', exact: true }).click();
    assert.deepEqual(await waitForNotice(view, 'Profile Unchanged'), {
      type: 'info',
      title: 'Profile Unchanged',
      message: 'Competitive Gaming: Applied 0 of 7 tweaks; 2 already in place; 5 skipped (not available in this version).',
    });
    assert.equal(view.sent('apply_tweak').length, toChange);
    await view.close();
  });
});
