// @vitest-environment jsdom
import { fireEvent, screen, waitFor, within } from '@testing-library/react';
import { afterEach, describe, expect, it, vi } from 'vitest';
import { renderPage } from '../../tests/unit/support/renderPage';
import { reply, type FakeBridge } from '../../tests/unit/support/fakeBridge';
// Loaded up front, so the route's lazy import finds it ready.
import './Profiles';
import { BUILTIN_PROFILES, type Profile } from '../features/profiles/profiles.data';
import { formatBytes } from '../lib/format';
import {
  checkImport,
  copyName,
  customProfiles,
  enterDelay,
  exportText,
  largestImportBytes,
  NAME_LIMIT,
  nameRefusal,
  NEEDS_NAME_AND_TWEAK,
  takenNames,
  utf8Bytes,
} from '../features/profiles/profiles';

afterEach(() => {
  vi.unstubAllGlobals();
});

const custom = (name: string, tweaks: string[], description = 'mine'): Profile => ({
  id: `id-${name}`,
  name,
  description,
  icon: 'Gamepad2',
  color: 'text-kesta-accent',
  tweaks,
  createdAt: 1,
  updatedAt: 2,
  isBuiltIn: false,
});

describe('checkImport', () => {
  it('takes back what "Export All" and a card\'s "Export" write', () => {
    const list = [custom('One', ['game-mode']), custom('Two', ['hag', 'game-mode'], '')];
    const all = checkImport(exportText(list));
    expect(all).toEqual({
      ok: true,
      profiles: [
        { name: 'One', description: 'mine', tweaks: ['game-mode'] },
        { name: 'Two', description: '', tweaks: ['hag', 'game-mode'] },
      ],
    });
    const single = checkImport(exportText(BUILTIN_PROFILES[0]));
    expect(single.ok && single.profiles.map((p) => [p.name, p.tweaks.length])).toEqual([['Competitive Gaming', 7]]);
  });

  it.each([
    ['a minimal object', '{"name":"Mine","tweaks":["game-mode"]}', null],
    ['a missing description reads as imported', '{"name":"Mine","tweaks":["a"],"description":null}', null],
    ['text that is not JSON', '{name: x}', 'Invalid profile JSON'],
    ['JSON null', 'null', 'Paste one profile object or a list of them'],
    ['a number', '42', 'Paste one profile object or a list of them'],
    ['an empty list', '[]', 'The list holds no profiles'],
    ['no name', '{"tweaks":["a"]}', NEEDS_NAME_AND_TWEAK],
    ['a blank name', '{"name":"   ","tweaks":["a"]}', NEEDS_NAME_AND_TWEAK],
    ['a name that is a number', '{"name":7,"tweaks":["a"]}', NEEDS_NAME_AND_TWEAK],
    ['no tweaks', '{"name":"x","tweaks":[]}', NEEDS_NAME_AND_TWEAK],
    ['tweaks as text', '{"name":"x","tweaks":"game-mode"}', NEEDS_NAME_AND_TWEAK],
    ['an object id', '{"name":"x","tweaks":[{"id":"a"}]}', 'Every tweak id must be non-empty text'],
    ['a number id', '{"name":"x","tweaks":[1]}', 'Every tweak id must be non-empty text'],
    ['an empty id', '{"name":"x","tweaks":["a",""]}', 'Every tweak id must be non-empty text'],
    ['a description that is not text', '{"name":"x","tweaks":["a"],"description":{}}', 'The description must be text'],
    ['one bad element spoils the list', '[{"name":"ok","tweaks":["a"]},{"name":"","tweaks":["a"]}]', `Profile 2: ${NEEDS_NAME_AND_TWEAK}`],
    ['a list element that is not an object', '[{"name":"ok","tweaks":["a"]},"x"]', 'Profile 2: Not a profile object'],
    ['the same name twice', '[{"name":"a","tweaks":["a"]},{"name":"a","tweaks":["b"]}]', 'Profile 2: the name "a" is used twice'],
    // The rules a stored profile keeps, named before anything is sent: at
    // each limit it goes through, one past it is refused.
    ['everything at its limit', JSON.stringify({ name: '😀'.repeat(256), description: 'd'.repeat(2000), tweaks: Array(100).fill('😀'.repeat(100)) }), null],
    ['a name too long', JSON.stringify({ name: 'n'.repeat(257), tweaks: ['a'] }), 'Profile name must be at most 256 characters long'],
    ['a name with a control character', JSON.stringify({ name: 'a\u0085b', tweaks: ['a'] }), 'Profile name must not contain control characters'],
    ['a description too long', JSON.stringify({ name: 'x', description: 'd'.repeat(2001), tweaks: ['a'] }), 'Profile description must be at most 2000 characters long'],
    ['too many tweaks', JSON.stringify([{ name: 'x', tweaks: ['a'] }, { name: 'y', tweaks: Array(101).fill('a') }]), 'Profile 2: A profile may hold at most 100 tweaks'],
    ['a tweak id too long', JSON.stringify({ name: 'x', tweaks: ['i'.repeat(101)] }), 'Tweak ids must be 1 to 100 characters without control characters'],
    ['too many profiles', JSON.stringify(Array.from({ length: 501 }, (_, i) => ({ name: `p${i}`, tweaks: ['a'] }))), 'At most 500 profiles can be kept: 0 are stored and the text holds 501'],
    ['deep nesting', `${'['.repeat(100_000)}${']'.repeat(100_000)}`, 'Profile 1: Not a profile object'],
  ])('%s', (_name, text, error) => {
    const checked = checkImport(text);
    if (error === null) expect(checked.ok).toBe(true);
    else expect(checked).toEqual({ ok: false, error });
  });

  it('counts the profiles already stored against the limit', () => {
    const text = JSON.stringify(Array.from({ length: 10 }, (_, i) => ({ name: `p${i}`, tweaks: ['a'] })));
    expect(checkImport(text, 490).ok).toBe(true);
    expect(checkImport(text, 491)).toEqual({ ok: false, error: 'At most 500 profiles can be kept: 491 are stored and the text holds 10' });
  });

  // The largest export within the rules is what the import takes; a text
  // one byte longer is refused before it is parsed, with the limit named.
  it('takes the largest export within the rules and refuses a longer text by its size', () => {
    const wide = '😀';
    const worst = (i: number) =>
      custom(`${String(i).padStart(3, '0')}${wide.repeat(253)}`, Array.from({ length: 100 }, () => wide.repeat(100)), '\u0001'.repeat(2000));
    const text = exportText(Array.from({ length: 500 }, (_, i) => ({ ...worst(i), id: '00000000-0000-0000-0000-000000000000', createdAt: -Number.MAX_VALUE, updatedAt: -Number.MAX_VALUE })));
    const limit = largestImportBytes();
    expect(utf8Bytes(text)).toBeLessThanOrEqual(limit);
    const checked = checkImport(text);
    expect(checked.ok && checked.profiles.length).toBe(500);
    const over = `${text}${' '.repeat(limit - utf8Bytes(text) + 1)}`;
    expect(checkImport(over)).toEqual({
      ok: false,
      error: `The text is ${formatBytes(limit + 1)}; an export of profiles within the rules (500 profiles of 100 tweaks) is at most ${formatBytes(limit)}`,
    });
  });

  it('a copy takes the first free name and stays within the name limit', () => {
    const taken = (...names: string[]) => takenNames(names.map((name) => ({ name, is_custom: 1 })));
    expect(copyName('Night', taken('Night'))).toBe('Night (Copy)');
    expect(copyName('Night', taken('Night (Copy)', 'Night (Copy 2)'))).toBe('Night (Copy 3)');
    // A name that differs only in letter case is taken too.
    expect(copyName('Night', taken('NIGHT (COPY)'))).toBe('Night (Copy 2)');
    const long = 'é'.repeat(NAME_LIMIT);
    const copy = copyName(long, taken(long));
    expect(Array.from(copy)).toHaveLength(NAME_LIMIT);
    expect(copy.endsWith(' (Copy)')).toBe(true);
    // However long the list, the last card is in within half a second.
    expect(enterDelay(1000)).toBeLessThanOrEqual(0.5);
  });

  it.each([
    ['taken', 'A profile named "Taken" already exists'],
    ['  TAKEN\u3000', 'A profile named "Taken" already exists'],
    ['battery saver ', '"Battery Saver" is the name of a built-in profile shown here; choose another name'],
    ['gaming', '"Gaming" is reserved by Quillbright; choose another name'],
    ['Taken too', null],
    ['Bat tery Saver', null],
  ])('the name %j is refused as a name already shown or kept, by letter case and outer spaces alike', (name, refusal) => {
    const taken = takenNames([
      { name: 'Taken', is_custom: 1 },
      { name: 'Gaming', is_custom: 0 },
    ]);
    expect(nameRefusal(name, taken)).toBe(refusal);
  });

  it('an import holding one name twice but for letter case is refused whole', () => {
    const text = JSON.stringify([
      { name: 'Night', tweaks: ['game-mode'] },
      { name: 'night ', tweaks: ['game-dvr'] },
    ]);
    expect(checkImport(text)).toEqual({ ok: false, error: 'Profile 2: the name "night " is used twice' });
  });

  it('lists only the user\'s rows, oldest first, and survives a stored id list that is not one', () => {
    const rows = [
      { id: 'balanced', name: 'Balanced', is_custom: 0, is_default: 1, tweak_ids: '[]', created_at: 1, updated_at: 1 },
      { id: 'b', name: 'Newer', is_custom: 1, is_default: 0, tweak_ids: '{"x":1}', created_at: 20, updated_at: 20, description: 'd' },
      { id: 'a', name: 'Older', is_custom: 1, is_default: 0, tweak_ids: '["game-mode",2]', created_at: 10, updated_at: 10 },
      { id: 'c', name: 'Good', is_custom: 1, is_default: 0, tweak_ids: '["game-mode"]', created_at: 30, updated_at: 30 },
    ];
    expect(customProfiles(rows).map((p) => [p.id, p.tweaks, p.createdAt])).toEqual([
      ['a', [], 10_000],
      ['b', [], 20_000],
      ['c', ['game-mode'], 30_000],
    ]);
    expect(customProfiles({ not: 'a list' })).toEqual([]);
  });
});

// The profile table of the native side, with its unique names.
function storedProfiles(bridge: FakeBridge) {
  const rows: Record<string, unknown>[] = [];
  let n = 0;
  bridge.answer('get_optimisation_profiles', () => structuredClone(rows));
  bridge.answer('create_optimisation_profile', (args: Record<string, unknown>) => {
    if (rows.some((r) => r.name === args.name)) {
      return Promise.reject(`A profile named "${String(args.name)}" already exists`);
    }
    n += 1;
    rows.push({
      id: `uuid-${n}`,
      name: args.name,
      description: args.description,
      tweak_ids: JSON.stringify(args.tweakIds),
      is_custom: 1,
      is_default: 0,
      created_at: 1797196157 + n,
      updated_at: 1797196157 + n,
      created_by: 'user',
    });
    return null;
  });
  bridge.answer('delete_optimisation_profile', (args: Record<string, unknown>) => {
    const i = rows.findIndex((r) => r.id === args.profileId);
    if (i >= 0) rows.splice(i, 1);
    return null;
  });
  return rows;
}

const lastNotice = (view: { notifications: () => { type: string; title: string; message: string }[] }) => {
  const all = view.notifications();
  const n = all[all.length - 1];
  return n && [n.type, n.title, n.message];
};

describe('Profiles page', { timeout: 20_000 }, () => {
  it('creates through the native side, lists the stored row and shows the database\'s refusal of a taken name', async () => {
    let rows: Record<string, unknown>[] = [];
    const view = await renderPage('/profiles', { bridge: (b) => (rows = storedProfiles(b)) });
    await view.flush();
    for (const name of ['Night', 'Night']) {
      fireEvent.click(screen.getByRole('tab', { name: 'Create New' }));
      fireEvent.change(screen.getByPlaceholderText('My Custom Profile'), { target: { value: name } });
      // Not in the catalogue: it cannot be chosen.
      expect((screen.getByLabelText(/High Precision Timer/) as HTMLInputElement).disabled).toBe(true);
      fireEvent.click(screen.getByLabelText(/NTFS Memory Usage/));
      fireEvent.click(screen.getByLabelText(/Game Mode/));
      fireEvent.click(screen.getAllByRole('button', { name: 'Create Profile' })[1]);
      await view.flush();
    }
    // The form's own name for an entry is stored as the catalogue tweak it writes.
    expect(view.bridge.callsOf('create_optimisation_profile')[0]).toEqual({
      name: 'Night',
      description: '',
      tweakIds: ['ntfs-memory-usage', 'game-mode'],
    });
    expect(rows).toHaveLength(1);
    expect(view.notifications().map((n) => n.title)).toEqual(['Profile Created', 'Create Failed']);
    expect(lastNotice(view)).toEqual(['error', 'Create Failed', 'A profile named "Night" already exists']);
    // The form keeps what was typed after a refusal.
    expect((screen.getByPlaceholderText('My Custom Profile') as HTMLInputElement).value).toBe('Night');
    fireEvent.click(screen.getByRole('tab', { name: 'My Profiles' }));
    const card = screen.getByTestId('profile-uuid-1');
    expect(within(card).getByText('Custom')).toBeTruthy();
    expect(within(card).getByText(/^2 tweaks/)).toBeTruthy();
  });

  // Game Mode already reads its value and five ids are not in the catalogue:
  // the question and the notice count each, and only the one change is sent.
  it.each([
    [false, []],
    [true, ['network-throttling']],
  ])('applies only the catalogue tweaks of "Competitive Gaming" that change after OK (%s); a double click asks once', async (ok, sent) => {
    const view = await renderPage('/profiles', { dialogs: { confirm: [ok] } });
    await view.flush();
    const button = screen.getByRole('button', { name: 'Apply Competitive Gaming' });
    fireEvent.click(button);
    fireEvent.click(button);
    await view.flush();
    await view.flush();
    expect(view.asked.confirm).toEqual([
      'Apply "Competitive Gaming" profile? This will enable 1 tweak. 1 already in place. 5 not available in this version.',
    ]);
    expect(view.bridge.callsOf('apply_tweak')).toEqual(sent.map((tweakId) => ({ tweakId })));
    expect(view.notifications().map((n) => [n.type, n.title, n.message])).toEqual(
      ok
        ? [['info', 'Profile Applied', 'Competitive Gaming: Applied 1 of 7 tweaks; 1 already in place; 5 skipped (not available in this version).']]
        : [],
    );
  });

  it('a refusal stops the run with the command text', async () => {
    const view = await renderPage('/profiles', { dialogs: { confirm: [true] }, bridge: (b) => b.reject('apply_tweak', 'Access is denied.') });
    await view.flush();
    fireEvent.click(screen.getByRole('button', { name: 'Apply Competitive Gaming' }));
    await view.flush();
    await view.flush();
    expect(view.bridge.callsOf('apply_tweak')).toEqual([{ tweakId: 'network-throttling' }]);
    expect(view.notifications().map((n) => [n.type, n.title, n.message])).toEqual([
      [
        'warning',
        'Profile Not Applied',
        'Competitive Gaming: Applied 0 of 7 tweaks; 1 already in place; 5 skipped (not available in this version); 1 failed. ' +
          'Failed: Disable Network Throttling (Access is denied.).',
      ],
    ]);
  });

  // Two values were changed before the third entry was refused: the notice
  // names them, the refusal and what was never sent, and the tweaks are read
  // again so every page shows what the machine now holds.
  it('a run stopped part way names what it changed, what failed and what it did not try', async () => {
    const ids = ['startup-delay', 'game-dvr', 'menu-show-delay', 'large-system-cache'];
    const view = await renderPage('/profiles', {
      dialogs: { confirm: [true] },
      bridge: (b) => {
        storedProfiles(b);
        b.answer('apply_tweak', (args: Record<string, unknown>) =>
          args.tweakId === 'menu-show-delay'
            ? Promise.reject('Access is denied.')
            : { message: 'applied', newValue: undefined, previousValue: '0', success: true },
        );
      },
    });
    await view.flush();
    fireEvent.click(screen.getByRole('tab', { name: 'Import / Export' }));
    fireEvent.change(screen.getByPlaceholderText(/My Profile/), { target: { value: JSON.stringify({ name: 'Three', tweaks: ids }) } });
    fireEvent.click(screen.getByRole('button', { name: 'Import Profile' }));
    await view.flush();
    fireEvent.click(screen.getByRole('tab', { name: 'My Profiles' }));
    const reads = view.bridge.callsOf('get_available_tweaks').length;
    fireEvent.click(screen.getByRole('button', { name: 'Apply Three' }));
    await view.flush();
    await view.flush();
    expect(view.bridge.callsOf('apply_tweak').map((a) => a.tweakId)).toEqual(ids.slice(0, 3));
    expect(view.notifications().at(-1)).toMatchObject({
      type: 'warning',
      title: 'Profile Partly Applied',
      message:
        'Three: Applied 2 of 4 tweaks; 1 failed; 1 not tried after the failure. Changed: Remove Startup Delay, Disable Game DVR Recording. ' +
        'Failed: Reduce Menu Show Delay (Access is denied.). ' +
        'Not tried: Large System Cache.',
    });
    expect(view.bridge.callsOf('get_available_tweaks').length).toBeGreaterThan(reads);
  });

  it('keeps "Apply" inert without administrator rights', async () => {
    await renderPage('/profiles', { bridge: (b) => b.answer('check_admin', false) });
    await waitFor(() => expect((screen.getByRole('button', { name: 'Apply Balanced Daily' }) as HTMLButtonElement).disabled).toBe(true));
  });

  it('imports a whole list or nothing: a name the page knows is taken refuses it before any create; one taken since is taken out again', async () => {
    let rows: Record<string, unknown>[] = [];
    const view = await renderPage('/profiles', {
      bridge: (b) => {
        rows = storedProfiles(b);
        rows.push({ id: 'old', name: 'Taken', description: '', tweak_ids: '["a"]', is_custom: 1, is_default: 0, created_at: 1, updated_at: 1 });
      },
    });
    await view.flush();
    fireEvent.click(screen.getByRole('tab', { name: 'Import / Export' }));
    const box = screen.getByLabelText('Profile JSON to import');
    const text = exportText([custom('Fresh', ['game-mode']), custom('Taken', ['hag'])]);
    fireEvent.change(box, { target: { value: text } });
    fireEvent.click(screen.getByRole('button', { name: 'Import Profile' }));
    await view.flush();
    await view.flush();
    // Refused before the first create: nothing was stored, nothing taken out.
    expect(rows.map((r) => r.name)).toEqual(['Taken']);
    expect(lastNotice(view)).toEqual(['error', 'Import Failed', 'Profile 2: A profile named "Taken" already exists']);
    expect(view.bridge.callsOf('create_optimisation_profile')).toEqual([]);
    expect(view.bridge.callsOf('delete_optimisation_profile')).toEqual([]);
    expect((box as HTMLTextAreaElement).value).toBe(text);

    // Stored elsewhere just after the page read the list: the native side
    // refuses it, and only the one this import stored is taken out again.
    rows.push({ id: 'late', name: 'Late', description: '', tweak_ids: '["a"]', is_custom: 1, is_default: 0, created_at: 2, updated_at: 2 });
    view.bridge.answer('get_optimisation_profiles', () => structuredClone(rows.filter((r) => r.id !== 'late' || view.bridge.callsOf('create_optimisation_profile').length > 0)));
    fireEvent.change(box, { target: { value: exportText([custom('Fresh', ['game-mode']), custom('Late', ['hag'])]) } });
    fireEvent.click(screen.getByRole('button', { name: 'Import Profile' }));
    await view.flush();
    await view.flush();
    expect(rows.map((r) => r.name)).toEqual(['Taken', 'Late']);
    expect(lastNotice(view)).toEqual(['error', 'Import Failed', 'A profile named "Late" already exists']);
    expect(view.bridge.callsOf('delete_optimisation_profile')).toHaveLength(1);

    fireEvent.change(box, { target: { value: exportText([custom('Fresh', ['game-mode']), custom('Other', ['hag'])]) } });
    fireEvent.click(screen.getByRole('button', { name: 'Import Profile' }));
    await view.flush();
    await view.flush();
    expect(rows.map((r) => r.name)).toEqual(['Taken', 'Late', 'Fresh', 'Other']);
    expect(lastNotice(view)).toEqual(['success', 'Profiles Imported', '2 profiles imported']);
    expect((box as HTMLTextAreaElement).value).toBe('');
  });

  it('each Duplicate takes the next free copy name', async () => {
    let rows: Record<string, unknown>[] = [];
    const view = await renderPage('/profiles', { bridge: (b) => (rows = storedProfiles(b)) });
    await view.flush();
    fireEvent.click(screen.getByRole('button', { name: 'Expand Battery Saver' }));
    for (let i = 0; i < 3; i += 1) {
      fireEvent.click(screen.getByRole('button', { name: 'Duplicate' }));
      await view.flush();
      await view.flush();
    }
    expect(rows.map((r) => r.name)).toEqual(['Battery Saver (Copy)', 'Battery Saver (Copy 2)', 'Battery Saver (Copy 3)']);
    expect(view.notifications().map((n) => n.title)).toEqual(['Duplicated', 'Duplicated', 'Duplicated']);
  });

  it('a search that matches nothing says so', async () => {
    const view = await renderPage('/profiles');
    await view.flush();
    fireEvent.change(screen.getByRole('searchbox', { name: 'Search profiles' }), { target: { value: 'zzz' } });
    expect(screen.getByText('No profiles match')).toBeTruthy();
    expect(screen.queryByText(/Create your first profile/)).toBeNull();
    fireEvent.click(screen.getByRole('button', { name: 'Clear Search' }));
    // Every built-in card again, and each custom profile the recording stored.
    const stored = reply<{ is_custom: number }[]>('get_optimisation_profiles').filter((p) => p.is_custom === 1);
    expect(screen.getAllByRole('article')).toHaveLength(BUILTIN_PROFILES.length + stored.length);
  });

  it('a card\'s export reports a refused copy and shows the JSON to copy by hand', async () => {
    vi.stubGlobal('navigator', { ...navigator, clipboard: { writeText: () => Promise.reject(new Error('denied')) } });
    const view = await renderPage('/profiles');
    fireEvent.click(screen.getByRole('button', { name: 'Expand Battery Saver' }));
    fireEvent.click(screen.getByRole('button', { name: 'Export' }));
    await view.flush();
    expect(lastNotice(view)?.slice(0, 2)).toEqual(['info', 'Exported']);
    const shown = screen.getByLabelText('Exported profile JSON') as HTMLTextAreaElement;
    expect(JSON.parse(shown.value)).toMatchObject({ id: 'power-saver', name: 'Battery Saver' });
    // Nothing applies a profile by itself: the export claims no automatic use.
    expect(JSON.parse(shown.value)).not.toHaveProperty('autoApply');
  });

  it('deletes a stored profile only after OK; built-ins offer no delete', async () => {
    let rows: Record<string, unknown>[] = [];
    const view = await renderPage('/profiles', {
      bridge: (b) => {
        rows = storedProfiles(b);
        rows.push({ id: 'x1', name: 'Mine', description: 'd', tweak_ids: '["a"]', is_custom: 1, is_default: 0, created_at: 1, updated_at: 1 });
      },
      dialogs: { confirm: [false, true] },
    });
    await view.flush();
    fireEvent.click(screen.getByRole('button', { name: 'Expand Mine' }));
    fireEvent.click(screen.getByRole('button', { name: 'Delete' }));
    await view.flush();
    expect(view.bridge.callsOf('delete_optimisation_profile')).toEqual([]);
    expect(view.notifications()).toEqual([]);
    fireEvent.click(screen.getByRole('button', { name: 'Delete' }));
    await view.flush();
    await view.flush();
    expect(view.asked.confirm).toEqual(['Delete "Mine"?', 'Delete "Mine"?']);
    expect(view.bridge.callsOf('delete_optimisation_profile')).toEqual([{ profileId: 'x1' }]);
    expect(rows).toEqual([]);
    expect(lastNotice(view)).toEqual(['success', 'Deleted', '"Mine" removed']);
    expect(screen.queryByTestId('profile-x1')).toBeNull();
    fireEvent.click(screen.getByRole('button', { name: 'Expand Balanced Daily' }));
    expect(screen.queryByRole('button', { name: 'Delete' })).toBeNull();
  });
});
