// A stand-in for the window host's command object, installed as
// window.__QUILLBRIGHT__ before any app module loads (see setup.ts), so the
// real bridge, store and pages run unchanged on top of it.
import type { OsValues, PageBridge } from '../../../src/lib/bridge';
import replies from './replies.json';

export type Handler = (args: Record<string, unknown>) => unknown | Promise<unknown>;

export interface Call {
  cmd: string;
  args: Record<string, unknown>;
}

export interface Deferred {
  resolve(value: unknown): void;
  reject(text: string): void;
  // Resolves once the command has been invoked.
  readonly invoked: Promise<Record<string, unknown>>;
}

export const recorded = replies as Record<string, unknown>;

// A deep copy of a recorded reply, so tests may change it freely.
export function reply<T = unknown>(key: string): T {
  if (!(key in recorded)) throw new Error(`no recorded reply ${key}`);
  return structuredClone(recorded[key]) as T;
}

const os: OsValues = {
  eol: '\r\n',
  type: 'windows',
  platform: 'windows',
  family: 'windows',
  version: '10.0.22631',
  arch: 'x86_64',
  exeExtension: 'exe',
};

interface CatalogueEntry {
  id: string;
  name: string;
  registry_path: string;
  registry_value_name: string;
  risk_rating?: string;
  current_value: string;
  original_value: string;
  recommended_value: string;
  is_applied: boolean;
}

// The tweak commands answer from the recorded catalogue as a small machine
// would: a tweak the catalogue holds succeeds and its value changes (apply
// writes the recommended value, restore the Windows default), any other id
// is refused as the native side refuses it. Values are kept per registry
// value, so two tweaks that write one value read the same.
const registryValues = new Map<string, string>();
const extraTweaks: CatalogueEntry[] = [];
// Registry values another program puts back right after each write.
const putBack = new Set<string>();

const keyOf = (t: Pick<CatalogueEntry, 'registry_path' | 'registry_value_name'>) =>
  `${t.registry_path}\\${t.registry_value_name}`.toLowerCase();

function catalogueNow(): CatalogueEntry[] {
  return [...(structuredClone(recorded.get_available_tweaks) as CatalogueEntry[]), ...structuredClone(extraTweaks)].map((t) => {
    const current = registryValues.get(keyOf(t)) ?? t.current_value;
    return { ...t, current_value: current, is_applied: current === t.recommended_value };
  });
}

function tweakReply(cmd: string, args: Record<string, unknown>): unknown {
  const id = String(args.tweakId);
  const entry = catalogueNow().find((t) => t.id === id);
  if (!entry) return Promise.reject(`Unknown tweak: ${id}`);
  if (cmd !== 'get_tweak_status' && putBack.has(keyOf(entry))) {
    const verb = cmd === 'apply_tweak' ? 'written but verification read a different value' : 'restore completed with mismatch';
    return { message: `Tweak '${entry.name}' ${verb}`, newValue: entry.current_value, previousValue: entry.current_value, success: false };
  }
  if (cmd === 'get_tweak_status') {
    return {
      current: entry.current_value,
      isApplied: entry.is_applied,
      original: entry.original_value,
      recommended: entry.recommended_value,
    };
  }
  // A value already at its target is not written, and the answer says so.
  const target = cmd === 'apply_tweak' ? entry.recommended_value : entry.original_value;
  if (entry.current_value === target) {
    const where = cmd === 'apply_tweak' ? 'already applied' : 'already at the Windows default';
    return { message: `Tweak '${entry.name}' was ${where}; nothing was changed`, newValue: target, previousValue: target, success: true };
  }
  if (cmd === 'apply_tweak') {
    registryValues.set(keyOf(entry), entry.recommended_value);
    return {
      message: `Tweak '${entry.name}' applied`,
      newValue: entry.recommended_value,
      previousValue: entry.current_value,
      success: true,
    };
  }
  registryValues.set(keyOf(entry), entry.original_value);
  return {
    message: `Tweak '${entry.name}' restored to Windows default`,
    newValue: entry.original_value,
    previousValue: entry.current_value,
    success: true,
  };
}

// Recorded replies answer by default: the plain command name, or
// "command:first-argument" where one command was recorded several ways.
function recordedHandler(cmd: string): Handler | undefined {
  if (cmd === 'get_tweak_status' || cmd === 'apply_tweak' || cmd === 'restore_tweak') {
    return (args) => tweakReply(cmd, args);
  }
  if (cmd === 'get_available_tweaks') return () => catalogueNow();
  if (cmd in recorded) return () => reply(cmd);
  const variants = Object.keys(recorded).filter((k) => k.startsWith(`${cmd}:`));
  if (variants.length === 0) return undefined;
  return (args) => {
    const key = `${cmd}:${String(Object.values(args)[0])}`;
    return reply(key in recorded ? key : variants[0]);
  };
}

export class FakeBridge implements PageBridge {
  windowLabel = 'main';
  readonly os = os;
  readonly calls: Call[] = [];
  private handlers = new Map<string, Handler>();
  private useRecorded = true;

  invoke = (cmd: string, args?: Record<string, unknown>): Promise<unknown> => {
    const a = args ?? {};
    this.calls.push({ cmd, args: a });
    const handler = this.handlers.get(cmd) ?? (this.useRecorded ? recordedHandler(cmd) : undefined);
    if (!handler) return Promise.reject(`Command ${cmd} not found`);
    try {
      return Promise.resolve(handler(a));
    } catch (err) {
      return Promise.reject(err);
    }
  };

  // Every later call of `cmd` answers `value` (or what the function gives).
  answer(cmd: string, value: unknown | Handler): this {
    this.handlers.set(cmd, typeof value === 'function' ? (value as Handler) : () => structuredClone(value));
    return this;
  }

  // Every later call of `cmd` fails with the bare text, as commands do.
  reject(cmd: string, text: string): this {
    this.handlers.set(cmd, () => Promise.reject(text));
    return this;
  }

  // The next call of `cmd` waits until the test settles it.
  defer(cmd: string): Deferred {
    let settle!: { resolve(v: unknown): void; reject(t: string): void };
    let markInvoked!: (args: Record<string, unknown>) => void;
    const invoked = new Promise<Record<string, unknown>>((r) => (markInvoked = r));
    const previous = this.handlers.get(cmd);
    this.handlers.set(cmd, (args) => {
      if (previous) this.handlers.set(cmd, previous);
      else this.handlers.delete(cmd);
      markInvoked(args);
      return new Promise((resolve, reject) => (settle = { resolve, reject }));
    });
    return {
      resolve: (v) => settle.resolve(v),
      reject: (t) => settle.reject(t),
      invoked,
    };
  }

  // Only explicit handlers answer; anything else is "not found".
  withoutRecordedReplies(): this {
    this.useRecorded = false;
    return this;
  }

  callsOf(cmd: string): Record<string, unknown>[] {
    return this.calls.filter((c) => c.cmd === cmd).map((c) => c.args);
  }

  commands(): string[] {
    return this.calls.map((c) => c.cmd);
  }

  // The value a catalogue tweak's registry holds from now on, as the
  // catalogue, status and tweak commands read it.
  setTweakValue(id: string, current: string): this {
    const entry = catalogueNow().find((t) => t.id === id);
    if (!entry) throw new Error(`no tweak ${id} in the catalogue`);
    registryValues.set(keyOf(entry), current);
    return this;
  }

  // Another program puts the value of tweak `id` back right after every
  // write of it: applies and restores answer that the value read back differs.
  putBackWritesOf(id: string): this {
    const entry = catalogueNow().find((t) => t.id === id);
    if (!entry) throw new Error(`no tweak ${id} in the catalogue`);
    putBack.add(keyOf(entry));
    return this;
  }

  // A catalogue that holds one more tweak, shaped like the recorded ones:
  // its Windows default and current value "0", recommended "1".
  addTweak(id: string, name = id, facts: Partial<CatalogueEntry> = {}): this {
    const model = (recorded.get_available_tweaks as CatalogueEntry[])[0];
    // A value of its own, shared with no other tweak.
    extraTweaks.push({
      ...structuredClone(model),
      id,
      name,
      registry_value_name: id,
      original_value: '0',
      current_value: '0',
      recommended_value: '1',
      is_applied: false,
      ...facts,
    });
    return this;
  }

  reset(): void {
    registryValues.clear();
    putBack.clear();
    extraTweaks.length = 0;
    this.calls.length = 0;
    this.handlers.clear();
    this.useRecorded = true;
    this.windowLabel = 'main';
  }
}

export const fakeBridge = new FakeBridge();
