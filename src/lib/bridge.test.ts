import { afterEach, describe, expect, it, vi } from 'vitest';
import { BRIDGE_UNAVAILABLE, currentWindowLabel, errorText, invoke, type PageBridge } from './bridge';

function install(bridge: Partial<PageBridge>) {
  vi.stubGlobal('window', { __QUILLBRIGHT__: bridge });
}

afterEach(() => vi.unstubAllGlobals());

describe('bridge', () => {
  it('passes commands and arguments to the injected bridge and hands back its answer', async () => {
    const calls: unknown[] = [];
    install({ windowLabel: 'main', invoke: (cmd, args) => (calls.push([cmd, args]), Promise.resolve({ ok: cmd })) });
    await expect(invoke('export_database')).resolves.toEqual({ ok: 'export_database' });
    await invoke('apply_tweak', { tweakId: 'game-mode' });
    expect(calls).toEqual([
      ['export_database', {}],
      ['apply_tweak', { tweakId: 'game-mode' }],
    ]);
    expect(currentWindowLabel()).toBe('main');
  });

  it('rejects with the bare error text of the command', async () => {
    install({ windowLabel: 'main', invoke: () => Promise.reject('Unknown tweak: x') });
    await expect(invoke('apply_tweak', { tweakId: 'x' })).rejects.toBe('Unknown tweak: x');
  });

  it('outside the application sends nothing and says why', async () => {
    vi.stubGlobal('window', {});
    expect(currentWindowLabel()).toBeNull();
    await expect(invoke('export_database')).rejects.toBe(BRIDGE_UNAVAILABLE);
  });

  const hostile = {
    toString() {
      throw new Error('no');
    },
  };
  it.each([
    ['a bare text', 'boom', 'boom'],
    ['an Error', new Error('bad'), 'bad'],
    ['an object with a message', { message: 'Access is denied. (os error 5)' }, 'Access is denied. (os error 5)'],
    ['a plain object', { code: 1 }, '{"code":1}'],
    ['a value whose conversion throws', hostile, 'The command failed without saying why'],
    ['nothing', undefined, 'undefined'],
  ])('errorText of %s', (_name, err, text) => {
    expect(errorText(err)).toBe(text);
  });
});
