// The one way a page asks the user something. Questions are answered in the
// page's own dialog (QuestionHost, mounted once in the app shell): the
// webview's confirm and prompt boxes can open behind the window of an
// elevated program, where a destructive action would wait unseen. Tests put
// their own answers in with setDialogs. Only a plain true from the
// confirmation runs an action: Cancel, Escape, closing the dialog or a
// broken dialog all say no.

// How a confirmation looks beyond its text: a heading that names what is
// asked, the word on its yes button (a risky change names itself rather
// than a plain "OK") and a warning look.
export interface ConfirmLook {
  title?: string;
  confirmLabel?: string;
  danger?: boolean;
}

// What answers the questions: `yesNo` a confirmation, `text` a question
// with a text field (null for Cancel).
export interface Dialogs {
  yesNo: (text: string, look?: ConfirmLook) => boolean | Promise<boolean>;
  text: (text: string, defaultValue?: string) => string | null | Promise<string | null>;
}

// One question waiting for the host. `answer` settles it (true/false for a
// confirmation, the text or null for a prompt) and takes it off the queue.
export interface Question {
  id: number;
  kind: 'confirm' | 'prompt';
  text: string;
  defaultValue: string;
  look: ConfirmLook;
  answer(value: boolean | string | null): void;
}

// Questions are shown one at a time, in the order they were asked; the
// first in the queue is the one on screen.
let waiting: readonly Question[] = [];
let nextId = 1;
const listeners = new Set<() => void>();

function changed(next: readonly Question[]) {
  waiting = next;
  for (const listener of listeners) listener();
}

function enqueue(kind: Question['kind'], text: string, defaultValue = '', look: ConfirmLook = {}): Promise<boolean | string | null> {
  return new Promise((resolve) => {
    const question: Question = {
      id: nextId++,
      kind,
      text,
      defaultValue,
      look,
      answer(value) {
        if (!waiting.includes(question)) return; // answered already
        changed(waiting.filter((q) => q !== question));
        resolve(value);
      },
    };
    changed([...waiting, question]);
  });
}

export function subscribeQuestions(listener: () => void): () => void {
  listeners.add(listener);
  return () => listeners.delete(listener);
}

export function currentQuestion(): Question | null {
  return waiting[0] ?? null;
}

const pageDialogs: Dialogs = {
  yesNo: async (text, look) => (await enqueue('confirm', text, '', look)) === true,
  text: async (text, defaultValue) => {
    const answer = await enqueue('prompt', text, defaultValue);
    return typeof answer === 'string' ? answer : null;
  },
};

let current: Dialogs = pageDialogs;

export function setDialogs(dialogs: Dialogs | null): void {
  current = dialogs ?? pageDialogs;
}

export async function askConfirm(text: string, look?: ConfirmLook): Promise<boolean> {
  try {
    return (await current.yesNo(text, look)) === true;
  } catch {
    return false;
  }
}

// The typed text (empty when the field was left blank), or null when the
// user cancelled.
export async function askText(text: string, defaultValue?: string): Promise<string | null> {
  try {
    const answer = await current.text(text, defaultValue);
    return typeof answer === 'string' ? answer : null;
  } catch {
    return null;
  }
}
