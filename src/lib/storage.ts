import { LOOPBACK_TOKEN_KEY } from './loopback';

// "Reset UI State": empties the window's local and session storage. The
// loopback mode keeps this tab's command token in session storage, and
// without it every command after a reload would be refused, so it stays.
export function clearInterfaceStorage(): void {
  let token: string | null = null;
  try {
    token = window.sessionStorage.getItem(LOOPBACK_TOKEN_KEY);
  } catch {
    // no session storage: nothing to keep
  }
  try {
    window.localStorage.clear();
  } catch {
    // unavailable storage holds nothing to clear
  }
  try {
    window.sessionStorage.clear();
    if (token !== null) window.sessionStorage.setItem(LOOPBACK_TOKEN_KEY, token);
  } catch {
    // as above
  }
}
