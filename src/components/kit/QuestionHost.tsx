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
  const textId = useId();
  const prompt = question.kind === 'prompt';
  const fieldRef = useRef<HTMLInputElement>(null);
  const cancelRef = useRef<HTMLButtonElement>(null);
  const [value, setValue] = useState(question.defaultValue);
  const cancel = () => question.answer(prompt ? null : false);

  return (
    // A confirmation starts on Cancel, so a stray Enter never runs the
    // action it guards; a prompt starts in its field.
    <ModalDialog labelledBy={textId} onCancel={cancel} initialFocus={prompt ? fieldRef : cancelRef} className="max-w-md">
      <form
        className="space-y-4"
        data-testid="question-dialog"
        data-kind={question.kind}
        data-question-id={question.id}
        onSubmit={(e) => {
          e.preventDefault();
          question.answer(prompt ? value : true);
        }}
      >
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
          <button type="submit" className="kesta-btn-primary">
            OK
          </button>
        </div>
      </form>
    </ModalDialog>
  );
}
