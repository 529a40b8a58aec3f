import { Wrench } from 'lucide-react';
import { useId, useRef, useState } from 'react';
import ModalDialog from '../../components/kit/ModalDialog';
import { counted } from '../../lib/format';
import type { FixTweak } from '../SystemScanner.readings';

// Names every tweak a Fix of several would change, each with the value it
// holds and the one it would get, ticked; the user unticks what to leave
// alone. Answers the ids still ticked, or null for Cancel.
export default function FixDialog({
  finding,
  tweaks,
  onAnswer,
}: {
  finding: string;
  tweaks: readonly FixTweak[];
  onAnswer: (ids: string[] | null) => void;
}) {
  const titleId = useId();
  const cancelRef = useRef<HTMLButtonElement>(null);
  const [chosen, setChosen] = useState<ReadonlySet<string>>(() => new Set(tweaks.map((t) => t.id)));
  const toggle = (id: string) =>
    setChosen((now) => {
      const next = new Set(now);
      if (next.has(id)) next.delete(id);
      else next.add(id);
      return next;
    });
  const picked = tweaks.filter((t) => chosen.has(t.id)).map((t) => t.id);

  return (
    <ModalDialog labelledBy={titleId} initialFocus={cancelRef} onCancel={() => onAnswer(null)}>
      <div>
        <h2 id={titleId} className="text-heading-md font-semibold">
          Fix “{finding}”
        </h2>
        <p className="mt-1 text-body-sm text-kesta-text-muted">
          These {tweaks.length} tweaks will be changed. Untick any you want to leave as they are.
        </p>
      </div>
      <ul className="max-h-80 space-y-1 overflow-y-auto" aria-label="Tweaks to change">
        {tweaks.map((t) => (
          <li key={t.id}>
            <label className="flex cursor-pointer items-start gap-3 rounded-lg px-2 py-1.5 hover:bg-kesta-panel-hover">
              <input
                type="checkbox"
                className="mt-1 accent-kesta-accent"
                checked={chosen.has(t.id)}
                onChange={() => toggle(t.id)}
              />
              <span className="min-w-0">
                <span className="block text-body-sm font-medium">{t.name}</span>
                <span className="block font-mono text-xs text-kesta-text-dim [overflow-wrap:anywhere]">
                  {t.currentValue} → {t.recommendedValue}
                </span>
              </span>
            </label>
          </li>
        ))}
      </ul>
      <div className="flex justify-end gap-2">
        <button type="button" ref={cancelRef} className="kesta-btn-secondary" onClick={() => onAnswer(null)}>
          Cancel
        </button>
        <button type="button" className="kesta-btn-primary" disabled={picked.length === 0} onClick={() => onAnswer(picked)}>
          <Wrench className="h-4 w-4" aria-hidden />
          Apply {counted(picked.length, 'tweak')}
        </button>
      </div>
    </ModalDialog>
  );
}
