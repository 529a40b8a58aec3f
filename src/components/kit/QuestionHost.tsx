import clsx from 'clsx';
import { AlertTriangle } from 'lucide-react';
import { useId, useRef, useState, useSyncExternalStore } from 'react';
import { currentQuestion, subscribeQuestions, type Question } from '../../lib/dialogs';
import ModalDialog from './ModalDialog';

// Shows the question asked through askConfirm/askText, one at a time, in
// the kit's modal dialog. Mounted once in the app shell, so every page asks
// through it without mounting anything itself.
export default function QuestionHost() {
  const question = useSyncExternalStore(subscribeQuestions, currentQuestion);
  // A fresh dialog per question: focus starts over and the field holds the
  // new question's default.
  return question ? <QuestionDialog key={question.id} question={question} /> : null;
}

function QuestionDialog({ question }: { question: Question }) {
  const titleId = useId();
  const textId = useId();
  const prompt = question.kind === 'prompt';
  const { title, confirmLabel = 'OK', danger = false } = question.look;
  const fieldRef = useRef<HTMLInputElement>(null);
  const cancelRef = useRef<HTMLButtonElement>(null);
  const [value, setValue] = useState(question.defaultValue);
  const cancel = () => question.answer(prompt ? null : false);

  return (
    // A confirmation starts on Cancel, so a stray Enter never runs the
    // action it guards; a prompt starts in its field.
    <ModalDialog
      labelledBy={title ? titleId : textId}
      onCancel={cancel}
      initialFocus={prompt ? fieldRef : cancelRef}
      className={title ? 'max-w-lg' : 'max-w-md'}
    >
      <form
        className="space-y-4"
        data-testid="question-dialog"
        data-kind={question.kind}
        data-question-id={question.id}
        data-danger={danger || undefined}
        onSubmit={(e) => {
          e.preventDefault();
          question.answer(prompt ? value : true);
        }}
      >
        {title && (
          <div className="flex items-center gap-3">
            {danger && (
              <span className="flex h-12 w-12 shrink-0 items-center justify-center rounded-xl bg-kesta-error/10">
                <AlertTriangle className="h-6 w-6 text-kesta-error" aria-hidden />
              </span>
            )}
            <h2 id={titleId} className="text-heading-md font-semibold" data-testid="question-title">
              {title}
            </h2>
          </div>
        )}
        <p id={textId} className="whitespace-pre-line text-body-md [overflow-wrap:anywhere]" data-testid="question-text">
          {question.text}
        </p>
        {prompt && (
          <input
            ref={fieldRef}
            type="text"
            className="kesta-input w-full"
            aria-labelledby={textId}
            value={value}
            onChange={(e) => setValue(e.target.value)}
          />
        )}
        <div className="flex justify-end gap-2">
          <button type="button" ref={cancelRef} className="kesta-btn-secondary" onClick={cancel}>
            Cancel
          </button>
          <button type="submit" className={clsx(danger ? 'kesta-btn-danger' : 'kesta-btn-primary')}>
            {confirmLabel}
          </button>
        </div>
      </form>
    </ModalDialog>
  );
}
