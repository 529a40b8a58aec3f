import { Languages, LifeBuoy, RotateCcw, Wrench } from 'lucide-react';
import { useState } from 'react';
import { Link } from 'react-router-dom';
import { useNotify } from '../../components/kit/notify';
import { clearInterfaceStorage } from '../../lib/storage';
import { FACTORY_RESET_GUIDANCE, LANGUAGE_REASON, LANGUAGES } from '../SettingsPage.data';
import { SettingsSection } from './SettingsSection';

export default function AdvancedTab() {
  const notify = useNotify();
  const [showGuidance, setShowGuidance] = useState(false);

  const resetUiState = () => {
    try {
      clearInterfaceStorage();
      notify.success('UI State Reset', 'Saved UI state cleared. It will rebuild as you use the app.');
    } catch (err) {
      notify.failed('Reset Failed', err);
    }
  };

  // There is no one-step reset: say at once where tweaks are put back.
  const factoryReset = () => {
    setShowGuidance(true);
    notify.info('Use Restore Centre', FACTORY_RESET_GUIDANCE);
  };

  return (
    <div className="space-y-6">
      <SettingsSection icon={Languages} title="Language">
        <div className="flex flex-wrap items-center gap-3">
          <select className="kesta-input max-w-xs" aria-label="Language" value="en" disabled>
            {LANGUAGES.map((l) => (
              <option key={l.value} value={l.value}>
                {l.label}
              </option>
            ))}
          </select>
          <span className="kesta-badge-dim">Not available</span>
        </div>
        <p className="text-body-xs text-kesta-text-dim" data-testid="unavailable-reason">
          {LANGUAGE_REASON}
        </p>
      </SettingsSection>
      <SettingsSection icon={Wrench} title="Reset & Repair">
        <div className="flex flex-wrap gap-2">
          <button type="button" className="kesta-btn-secondary" onClick={resetUiState}>
            <RotateCcw className="h-4 w-4" aria-hidden />
            Reset UI State
          </button>
          <button type="button" className="kesta-btn-danger" onClick={factoryReset}>
            Factory Reset
          </button>
        </div>
        {showGuidance && (
          <div className="flex items-start gap-3 rounded-xl border border-kesta-info/30 bg-kesta-info/5 p-4" data-testid="factory-reset-guidance">
            <LifeBuoy className="mt-0.5 h-5 w-5 shrink-0 text-kesta-info" aria-hidden />
            <div className="space-y-2">
              <p className="text-body-sm">{FACTORY_RESET_GUIDANCE}</p>
              <Link to="/restore-centre" className="kesta-btn-secondary kesta-btn-sm">
                Open Restore Centre
              </Link>
            </div>
          </div>
        )}
      </SettingsSection>
    </div>
  );
}
