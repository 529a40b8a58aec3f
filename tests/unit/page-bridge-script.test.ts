// The script the window hosts inject into every page lives in a native
// header; these tests run that very text in a sandbox with a fake window.
import { readFileSync } from 'node:fs';
import { resolve } from 'node:path';
import vm from 'node:vm';
import { describe, expect, it } from 'vitest';

const header = readFileSync(resolve(__dirname, '../../native/src/shell/page_bridge_script_text.h'), 'utf8');
const scriptText = /R"QBJS\(([\s\S]*?)\)QBJS"/.exec(header)![1];

const os = { eol: '\r\n', type: 'windows', platform: 'windows', family: 'windows', version: '10.0.22631', arch: 'x86_64', exeExtension: 'exe' };

function values(transport: 'webkit' | 'http' | 'webview2', windowLabel = 'main') {
  return {
    windowLabel,
    os,
    transport,
    messageHandler: 'quillbright',
    invokePath: '/invoke',
    tokenHeader: 'X-Quillbright-Token',
    outcomeHeader: 'X-Quillbright-Outcome',
  };
}

interface Bridge {
  windowLabel: string;
  os: typeof os;
  invoke(cmd: string, args?: unknown): Promise<unknown>;
  reply(id: number, ok: boolean, text: string): void;
}

interface Sandbox {
  window: Record<string, unknown> & { __QUILLBRIGHT__?: Bridge };
  posted: string[];
  fetches: { url: string; init: { headers: Record<string, string>; body: string } }[];
  replaced: string[];
}

function load(v: ReturnType<typeof values>, opts: { search?: string; session?: Map<string, string>; fetchReply?: (body: string) => { status: number; outcome: string | null; text: string } } = {}): Sandbox {
  const posted: string[] = [];
  const fetches: Sandbox['fetches'] = [];
  const replaced: string[] = [];
  const session = opts.session ?? new Map<string, string>();
  const window: Record<string, unknown> = {
    location: { search: opts.search ?? '', pathname: '/dashboard', hash: '' },
    history: { state: null, replaceState: (_s: unknown, _t: string, url: string) => replaced.push(url) },
    sessionStorage: { getItem: (k: string) => session.get(k) ?? null, setItem: (k: string, val: string) => session.set(k, val) },
    webkit: { messageHandlers: { quillbright: { postMessage: (m: string) => posted.push(m) } } },
    fetch: (url: string, init: { headers: Record<string, string>; body: string }) => {
      fetches.push({ url, init });
      const r = opts.fetchReply ? opts.fetchReply(init.body) : { status: 200, outcome: 'ok', text: 'null' };
      return Promise.resolve({
        ok: r.status >= 200 && r.status < 300,
        headers: { get: (name: string) => (name === 'X-Quillbright-Outcome' ? r.outcome : null) },
        text: () => Promise.resolve(r.text),
      });
    },
  };
  const context = vm.createContext({ window, URLSearchParams, Map, Promise, JSON, Object, String });
  vm.runInContext(scriptText.replace('/*QB_VALUES*/', JSON.stringify(v)), context);
  return { window: window as Sandbox['window'], posted, fetches, replaced };
}

describe('page bridge script, WebKit transport', () => {
  it('publishes the window label and the operating-system values', () => {
    const s = load(values('webkit', 'splash'));
    expect(s.window.__QUILLBRIGHT__!.windowLabel).toBe('splash');
    expect({ ...s.window.__QUILLBRIGHT__!.os }).toEqual(os);
  });

  it('posts one JSON message per invoke and resolves with the parsed reply', async () => {
    const s = load(values('webkit'));
    const bridge = s.window.__QUILLBRIGHT__!;
    const first = bridge.invoke('export_database');
    const second = bridge.invoke('apply_tweak', { tweakId: 'game-mode' });
    expect(s.posted.map((m) => JSON.parse(m))).toEqual([
      { id: 1, cmd: 'export_database', args: {} },
      { id: 2, cmd: 'apply_tweak', args: { tweakId: 'game-mode' } },
    ]);
    bridge.reply(2, true, '{"success":true}');
    bridge.reply(1, true, '{"tables":[]}');
    await expect(second).resolves.toEqual({ success: true });
    await expect(first).resolves.toEqual({ tables: [] });
  });

  it('rejects with the bare error text and never runs reply text as code', async () => {
    const s = load(values('webkit'));
    const bridge = s.window.__QUILLBRIGHT__!;
    const refused = bridge.invoke('plugin:dialog|message');
    bridge.reply(1, false, 'Command plugin:dialog|message not allowed by ACL');
    await expect(refused).rejects.toBe('Command plugin:dialog|message not allowed by ACL');

    const hostile = bridge.invoke('x');
    bridge.reply(2, true, 'window.hacked = true');
    await expect(hostile).rejects.toMatch(/^Invalid reply to x: /);
    expect(s.window.hacked).toBeUndefined();
  });

  it('ignores replies for unknown or settled calls and cannot be replaced by the page', async () => {
    const s = load(values('webkit'));
    const bridge = s.window.__QUILLBRIGHT__!;
    const call = bridge.invoke('x');
    bridge.reply(99, true, '1');
    bridge.reply(1, true, '"first"');
    bridge.reply(1, true, '"second"');
    await expect(call).resolves.toBe('first');
    expect(() => {
      'use strict';
      (s.window as Record<string, unknown>).__QUILLBRIGHT__ = {};
    }).toThrow();
  });

  it('rejects when the message channel is missing', async () => {
    const s = load(values('webkit'));
    delete (s.window as { webkit?: unknown }).webkit;
    await expect(s.window.__QUILLBRIGHT__!.invoke('x')).rejects.toBe('The command channel is not available');
  });
});

describe('page bridge script, loopback transport', () => {
  it('takes the token from the address once, keeps it for the tab and sends it with every invoke', async () => {
    const session = new Map<string, string>();
    const s = load(values('http'), { search: '?token=abc123&x=1', session, fetchReply: () => ({ status: 200, outcome: 'ok', text: '[1,2]' }) });
    expect(session.get('quillbright-token')).toBe('abc123');
    expect(s.replaced).toEqual(['/dashboard?x=1']);
    await expect(s.window.__QUILLBRIGHT__!.invoke('get_things', { a: 1 })).resolves.toEqual([1, 2]);
    expect(s.fetches).toHaveLength(1);
    expect(s.fetches[0].url).toBe('/invoke');
    expect(s.fetches[0].init.headers['X-Quillbright-Token']).toBe('abc123');
    expect(JSON.parse(s.fetches[0].init.body)).toEqual({ cmd: 'get_things', args: { a: 1 } });

    // A reload of another route finds the token in the tab's storage.
    const reloaded = load(values('http'), { session });
    await reloaded.window.__QUILLBRIGHT__!.invoke('x');
    expect(reloaded.fetches[0].init.headers['X-Quillbright-Token']).toBe('abc123');
  });

  it.each([
    ['command error', { status: 200, outcome: 'error', text: 'Command nope not found' }, 'Command nope not found'],
    ['refused request', { status: 403, outcome: null, text: 'Forbidden' }, 'Forbidden'],
    ['ok status without outcome', { status: 200, outcome: null, text: '{}' }, '{}'],
  ])('rejects on %s', async (_name, reply, text) => {
    const s = load(values('http'), { search: '?token=t', fetchReply: () => reply });
    await expect(s.window.__QUILLBRIGHT__!.invoke('nope')).rejects.toBe(text);
  });
});

describe('page bridge script, WebView2 transport', () => {
  const APP_ORIGIN = 'http://quillbright.localhost';
  function loadWebView2(opts: { withChannel?: boolean; randomByte?: number; origin?: string } = {}) {
    const posted: string[] = [];
    const listeners: ((event: { data: unknown }) => void)[] = [];
    const window: Record<string, unknown> & { __QUILLBRIGHT__?: Bridge } = {
      location: { search: '', pathname: '/', hash: '', origin: opts.origin ?? APP_ORIGIN },
      crypto: { getRandomValues: (a: Uint8Array) => a.fill(opts.randomByte ?? 0xab) },
    };
    if (opts.withChannel !== false) {
      window.chrome = {
        webview: {
          postMessage: (m: unknown) => posted.push(m as string),
          addEventListener: (type: string, f: (event: { data: unknown }) => void) => {
            if (type === 'message') listeners.push(f);
          },
        },
      };
    }
    const context = vm.createContext({ window, Map, Promise, JSON, Object, String, Uint8Array, Date, Math });
    const filled = { ...values('webview2'), appOrigin: APP_ORIGIN };
    vm.runInContext(scriptText.replace('/*QB_VALUES*/', JSON.stringify(filled)), context);
    const hostSends = (data: unknown) => listeners.forEach((f) => f({ data }));
    return { window, posted, hostSends, listeners };
  }

  it('posts each invoke as a JSON string carrying the document token', () => {
    const s = loadWebView2();
    void s.window.__QUILLBRIGHT__!.invoke('check_admin');
    const message = JSON.parse(s.posted[0]);
    expect(message).toEqual({ id: 1, cmd: 'check_admin', args: {}, doc: 'ab'.repeat(16) });
  });

  it('settles only on answers for its own document, as data', async () => {
    const s = loadWebView2();
    const bridge = s.window.__QUILLBRIGHT__!;
    const call = bridge.invoke('check_admin');
    const doc = JSON.parse(s.posted[0]).doc as string;
    // An answer meant for the document shown before a navigation, which
    // numbered its calls from 1 too.
    s.hostSends(JSON.stringify({ doc: 'cd'.repeat(16), id: 1, ok: true, text: 'false' }));
    // Not strings, not JSON, not an answer: ignored.
    s.hostSends({ doc, id: 1, ok: true, text: 'false' });
    s.hostSends('window.hacked = true');
    s.hostSends(JSON.stringify({ doc, id: '1', ok: true, text: 'false' }));
    s.hostSends(JSON.stringify({ doc, id: 1, ok: true, text: 'true' }));
    await expect(call).resolves.toBe(true);
    expect(s.window.hacked).toBeUndefined();

    const refused = bridge.invoke('plugin:dialog|message');
    s.hostSends(JSON.stringify({ doc, id: 2, ok: false, text: 'Command plugin:dialog|message not allowed by ACL' }));
    await expect(refused).rejects.toBe('Command plugin:dialog|message not allowed by ACL');
  });

  it('rejects when the engine offers no message channel', async () => {
    const s = loadWebView2({ withChannel: false });
    await expect(s.window.__QUILLBRIGHT__!.invoke('x')).rejects.toBe('The command channel is not available');
  });

  // The engine runs the script in every document of the window, frames and
  // error pages too: only the app's own documents get the command channel.
  it.each([
    ['another site', 'https://example.com'],
    ['a look-alike host', 'http://quillbright.localhost.example.com'],
    ['another port', 'http://quillbright.localhost:8080'],
    ['https', 'https://quillbright.localhost'],
    ['an opaque origin', 'null'],
  ])('gives a document of %s no bridge and no listener', (_name, origin) => {
    const s = loadWebView2({ origin });
    expect(s.window.__QUILLBRIGHT__).toBeUndefined();
    expect(s.listeners).toHaveLength(0);
  });

  it('gives a document of the app origin its bridge', () => {
    expect(loadWebView2({ origin: APP_ORIGIN }).window.__QUILLBRIGHT__).toBeDefined();
  });
});
