// The profiles page against the native program on one simulated PC: what the
// page sends, and what changed in the simulated registry and database.
import assert from 'node:assert/strict';
import { describe, it } from 'node:test';
import { answered, appAndBrowser, artifacts, HKCU, registryValue, screenshotFromTop, screenshotsAtEverySize, waitForNotice } from './harness.mjs';

const HKLM = 'HKEY_LOCAL_MACHINE';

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
      // Names that differ only in letter case or outer spaces read as the same card.
      [JSON.stringify({ name: 'battery saver ', tweaks: ['game-mode'] }), '"Battery Saver" is the name of a built-in profile shown here; choose another name'],
      [JSON.stringify({ name: 'KEPT BEFORE', tweaks: ['game-mode'] }), 'A profile named "Kept Before" already exists'],
      [JSON.stringify([list[0], { name: ' fresh one', tweaks: ['game-dvr'] }]), 'Profile 2: the name " fresh one" is used twice'],
    ]) {
      await view.clearNotices();
      await page.getByLabel('Profile JSON to import').fill(text);
      await page.getByRole('button', { name: 'Import Profile' }).click();
      assert.equal((await waitForNotice(view, 'Import Failed')).message, message);
    }
    // Typed in the form, such a name is refused the same way.
    await page.getByRole('tab', { name: 'Create New' }).click();
    await page.getByPlaceholder('My Custom Profile').fill('kept before ');
    await page.getByRole('button', { name: 'Create Profile' }).last().click();
    assert.equal((await waitForNotice(view, 'Create Failed')).message, 'A profile named "Kept Before" already exists');
    assert.deepEqual(sentChanges(), []);
    // Another road to the stored list holds to the same rule.
    await assert.rejects(
      ctx.app.invoke('create_optimisation_profile', { name: 'Kept before', description: '', tweakIds: ['game-mode'] }),
      /^Error: A profile named "Kept Before" already exists$/,
    );
    await assert.rejects(
      ctx.app.invoke('create_optimisation_profile', { name: 'gaming ', description: '', tweakIds: ['game-mode'] }),
      /^Error: "Gaming" is reserved by Quillbright; choose another name$/,
    );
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

  it('profiles: a profile holding a high-risk tweak asks the risk question before it sends anything; Cancel leaves the PC as it was', async () => {
    await ctx.app.invoke('create_optimisation_profile', { name: 'Risky Mix', description: '', tweakIds: ['game-dvr', 'kernel-harden-disable'] });
    const kernel = () => registryValue(ctx.app, HKLM, 'SYSTEM\\CurrentControlSet\\Control\\Session Manager\\Memory Management', 'KernelStructureProtection');
    const dvr = () => registryValue(ctx.app, HKCU, 'System\\GameConfigStore', 'GameDVR_Enabled');
    const view = await ctx.open('/profiles');
    const { page } = view;
    const card = page.getByRole('article', { name: 'Risky Mix', exact: true });
    await card.waitFor();
    const before = [dvr(), kernel()];
    assert.equal(before[1], 'NotSet');
    const rows = (await ctx.app.invoke('get_optimisation_history')).length;

    // OK to the profile's question, Cancel to the risk question.
    view.answerDialogs(true, false);
    await page.getByRole('button', { name: 'Apply Risky Mix' }).click();
    const risk = await answered(view, 2);
    assert.equal(view.dialogs[0].message, 'Apply "Risky Mix" profile? This will enable 2 tweaks.');
    assert.equal(risk.title, 'Confirm Risky Tweak');
    assert.match(risk.message, /^Disable Kernel Structure Protection \(KASLR\)\nHigh risk — please read carefully\./);
    assert.doesNotMatch(risk.message, /Game DVR/);
    assert.deepEqual(view.sent('apply_tweak'), []);
    assert.deepEqual([dvr(), kernel()], before);
    assert.equal((await ctx.app.invoke('get_optimisation_history')).length, rows);
    // Reported as the answer it was, not as a failure.
    assert.deepEqual(await waitForNotice(view, 'Profile Not Applied'), {
      type: 'info',
      title: 'Profile Not Applied',
      message: 'Risky Mix: The high-risk change was not confirmed, so nothing was sent.',
    });
    assert.equal((await view.notifications()).filter((n) => /Failed|Partly/.test(n.title)).length, 0);
    await screenshotFromTop(view, 'profiles-risk-declined');

    // Both answered yes: both sent, each once.
    view.answerDialogs(true, true);
    await page.getByRole('button', { name: 'Apply Risky Mix' }).click();
    await answered(view, 4);
    await waitForNotice(view, 'Profile Applied');
    assert.deepEqual(view.sent('apply_tweak').map((c) => c.args.tweakId), ['game-dvr', 'kernel-harden-disable']);
    assert.equal(kernel(), '1');
    await ctx.app.invoke('restore_tweak', { tweakId: 'kernel-harden-disable' });
    await view.close();
  });

  // Every catalogue tweak in one imported profile: Keyboard Repeat Delay and
  // Reset Keyboard Repeat Delay write one value, so the setting is applied
  // and the reset named as left out; what already holds its value is
  // counted, not written, and applying again changes nothing and says so.
  // A stored list is read by the catalogue's ids alone, on the page as in
  // the native run: the names some pages give catalogue tweaks change
  // nothing from either side, and the form stores the catalogue's id.
  it('profiles: a stored profile changes the same values from the page as from the native run', async () => {
    const ntfs = () => registryValue(ctx.app, HKLM, 'SYSTEM\\CurrentControlSet\\Control\\FileSystem', 'NtfsMemoryUsage');
    const mouse = () => registryValue(ctx.app, HKCU, 'Control Panel\\Mouse', 'MouseSpeed');
    await ctx.app.invoke('create_optimisation_profile', { name: 'Page Names', description: '', tweakIds: ['ntfs-memory', 'mouse-fix', 'advertising-id'] });
    const stored = (await ctx.app.invoke('get_optimisation_profiles')).find((p) => p.name === 'Page Names');
    const before = [ntfs(), mouse()];
    assert.notEqual(before[0], '2', 'NTFS memory usage starts unapplied');

    const view = await ctx.open('/profiles');
    const { page } = view;
    await page.getByRole('article', { name: 'Page Names', exact: true }).waitFor();
    view.answerDialogs(true);
    await page.getByRole('button', { name: 'Apply Page Names', exact: true }).click();
    assert.equal((await waitForNotice(view, 'Profile Applied')).message, 'Page Names: Applied 1 of 3 tweaks; 2 skipped (not available in this version).');
    assert.deepEqual(view.sent('apply_tweak').map((c) => c.args.tweakId), ['advertising-id']);
    const native = await ctx.app.invoke('apply_optimisation_profile', { profileId: stored.id });
    assert.deepEqual([native.applied, native.inPlace, native.unknown], [0, 1, 2]);
    assert.deepEqual([ntfs(), mouse()], before);

    // Ticked in the form, the tweak is stored by its catalogue id, which
    // the native run applies.
    await page.getByRole('tab', { name: 'Create New' }).click();
    await page.getByPlaceholder('My Custom Profile').fill('Storage Only');
    await page.getByLabel('NTFS Memory Usage').check();
    await page.getByRole('button', { name: 'Create Profile' }).last().click();
    await waitForNotice(view, 'Profile Created');
    const created = (await ctx.app.invoke('get_optimisation_profiles')).find((p) => p.name === 'Storage Only');
    assert.equal(created.tweak_ids, '["ntfs-memory-usage"]');
    assert.equal((await ctx.app.invoke('apply_optimisation_profile', { profileId: created.id })).applied, 1);
    assert.equal(ntfs(), '2');
    await view.close();
  });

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
    // The profile's question, then one risk question for the one high-risk
    // tweak the run will send, asked before anything is sent.
    const asked = view.dialogs.length;
    view.answerDialogs(true, async () => {
      await view.page.screenshot({ path: `${artifacts}/profiles-everything-risk-question.png` });
      return true;
    });
    await page.getByRole('button', { name: 'Apply Everything', exact: true }).click();
    const notice = await waitForNotice(view, 'Profile Applied');
    assert.equal(view.dialogs.length, asked + 2);
    assert.equal(
      view.dialogs.at(-2).message,
      `Apply "Everything" profile? This will enable ${toChange} tweaks. ${inPlace} already in place. 1 left out, as another entry writes the same value.`,
    );
    assert.equal(view.dialogs.at(-1).title, 'Confirm Risky Tweak');
    assert.match(view.dialogs.at(-1).message, /^Disable Kernel Structure Protection \(KASLR\)\nHigh risk/);
    assert.deepEqual(notice, {
      type: 'info',
      title: 'Profile Applied',
      message:
        `Everything: Applied ${toChange} of 35 tweaks; ${inPlace} already in place; 1 left out (another entry writes the same value). ` +
        'Left out: Reset Keyboard Repeat Delay (Keyboard Repeat Delay sets the same value).',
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
    // The high-risk tweak now holds its value, so no risk question is asked.
    await view.clearNotices();
    view.answerDialogs(true);
    await page.getByRole('button', { name: 'Apply Everything', exact: true }).click();
    assert.deepEqual(await waitForNotice(view, 'Profile Unchanged'), {
      type: 'info',
      title: 'Profile Unchanged',
      message:
        'Everything: Applied 0 of 35 tweaks; 34 already in place; 1 left out (another entry writes the same value). ' +
        'Left out: Reset Keyboard Repeat Delay (Keyboard Repeat Delay sets the same value).',
    });
    assert.equal(view.sent('apply_tweak').length, toChange);
    assert.equal(view.dialogs.length, asked + 3);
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
