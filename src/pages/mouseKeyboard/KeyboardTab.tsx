import { type ReactNode } from 'react';
import { type ControlField } from '../MouseKeyboard.data';
import { Card } from './rows';

export default function KeyboardTab({ control, saveButton }: { control: (field: ControlField) => ReactNode; saveButton: ReactNode }) {
  return (
    <div className="space-y-4">
      <div className="kesta-grid-2">
        <Card title="Typing Behavior">{(['repeatDelay', 'repeatRate', 'numLockOnStartup'] as const).map(control)}</Card>
        <Card title="Accessibility Features">{(['filterKeys', 'stickyKeys', 'toggleKeys'] as const).map(control)}</Card>
      </div>
      <section className="kesta-card">
        {saveButton}
      </section>
    </div>
  );
}
