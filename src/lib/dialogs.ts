// The one way a page asks the user something. Both questions are the
// webview's own modal boxes (the desktop host keeps them); tests put their
// own answers in with setDialogs. Only a plain true from the confirmation
// runs an action: Cancel, closing the box or a broken dialog all say no.

export interface Dialogs {
  confirm(text: string): boolean | Promise<boolean>;
  prompt(text: string, defaultValue?: string): string | null | Promise<string | null>;
}

const webviewDialogs: Dialogs = {
  confirm: (text) => window.confirm(text),
  prompt: (text, defaultValue) => window.prompt(text, defaultValue),
};

let current: Dialogs = webviewDialogs;

export function setDialogs(dialogs: Dialogs | null): void {
  current = dialogs ?? webviewDialogs;
}

export async function askConfirm(text: string): Promise<boolean> {
  try {
    return (await current.confirm(text)) === true;
  } catch {
    return false;
  }
}

// The typed text, or null when the user cancelled.
export async function askText(text: string, defaultValue?: string): Promise<string | null> {
  try {
    const answer = await current.prompt(text, defaultValue);
    return typeof answer === 'string' ? answer : null;
  } catch {
    return null;
  }
}
