// The page's side of the command channel. The window host installs
// window.__QUILLBRIGHT__ before any page script runs; everything here goes
// through it. A rejected call carries the command's bare error text.

export interface OsValues {
  eol: string;
  type: string;
  platform: string;
  family: string;
  version: string;
  arch: string;
  exeExtension: string;
}

export interface PageBridge {
  readonly windowLabel: string;
  readonly os: OsValues;
  invoke(cmd: string, args?: Record<string, unknown>): Promise<unknown>;
}

declare global {
  interface Window {
    __QUILLBRIGHT__?: PageBridge;
  }
}

export const BRIDGE_UNAVAILABLE = 'Quillbright is not running: commands are only available inside the application';

function bridge(): PageBridge | undefined {
  return typeof window === 'undefined' ? undefined : window.__QUILLBRIGHT__;
}

// True inside a window of the application (WebKit or loopback mode), false
// in an ordinary browser tab opened on the development server. Fixed for the
// page's lifetime: the host installs its object before any page script.
export const IS_APP_WINDOW: boolean = bridge() !== undefined;

// True in the Windows host (WebView2), which keeps the answer of a native
// run of several changes whose page went away and tells it to the page that
// comes back (src/features/tweaks/unseenRuns.ts).
export const HOST_KEEPS_RUN_ANSWERS: boolean =
  typeof window !== 'undefined' && typeof (window as { chrome?: { webview?: unknown } }).chrome?.webview === 'object';

// The label of the window this page is in ("main", "splash"); null outside
// the application.
export function currentWindowLabel(): string | null {
  return bridge()?.windowLabel ?? null;
}

export function invoke<T = unknown>(cmd: string, args?: Record<string, unknown>): Promise<T> {
  const b = bridge();
  if (!b) return Promise.reject(BRIDGE_UNAVAILABLE);
  return b.invoke(cmd, args ?? {}) as Promise<T>;
}

// The text to show for a failure. Commands reject with their bare error
// text, and that text is what the user sees; anything else thrown on the way
// (a programming error, a host that broke) is still turned into readable
// text without being able to throw again.
export function errorText(err: unknown): string {
  if (typeof err === 'string') return err || 'The command failed without saying why';
  if (err instanceof Error) return err.message || err.name || 'Error';
  if (err !== null && typeof err === 'object') {
    const message = (err as { message?: unknown }).message;
    if (typeof message === 'string' && message) return message;
  }
  try {
    const text = String(err);
    if (text && text !== '[object Object]') return text;
    return JSON.stringify(err) ?? 'The command failed without saying why';
  } catch {
    return 'The command failed without saying why';
  }
}
