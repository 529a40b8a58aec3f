import { Cpu } from 'lucide-react';
import { useNavigate } from 'react-router-dom';
import { useSnapshotStore } from '../../store/snapshotStore';
import { ABOUT_FACTS, APP_VERSION, CREDITS, DEFAULT_OS_TEXT } from '../SettingsPage.data';
import { osLabel } from '../../lib/osLabel';

export default function AboutTab() {
  const navigate = useNavigate();
  // The system the snapshot describes; the plain default until one arrives.
  const system = useSnapshotStore((s) => (s.systemInfo ? osLabel(s.systemInfo.os, { capitalised: false, fallback: DEFAULT_OS_TEXT }) : DEFAULT_OS_TEXT));
  return (
    <div className="space-y-6">
      <div className="kesta-card flex items-center gap-4">
        <span className="kesta-accent-gradient-bg flex h-14 w-14 items-center justify-center rounded-2xl text-white">
          <Cpu className="h-7 w-7" aria-hidden />
        </span>
        <div className="min-w-0">
          <h2 className="text-heading-lg font-bold">Quillbright</h2>
          <p className="text-body-sm text-kesta-text-muted">Windows Optimization Suite</p>
          <p className="mt-1 font-mono text-xs text-kesta-text-dim" data-testid="about-version">
            v{APP_VERSION} • {system}
          </p>
        </div>
      </div>
      <div className="kesta-grid-3">
        {ABOUT_FACTS.map((f) => (
          <div key={f.label} className="kesta-card-sm">
            <p className="text-body-sm text-kesta-text-muted">{f.label}</p>
            <p className="font-medium">{f.value}</p>
          </div>
        ))}
      </div>
      <div className="kesta-card">
        <h3 className="mb-3 text-heading-sm font-semibold">Built with</h3>
        <ul className="space-y-1 text-body-sm text-kesta-text-muted">
          {CREDITS.map((c) => (
            <li key={c}>• {c}</li>
          ))}
        </ul>
      </div>
      <button type="button" className="kesta-btn-secondary" onClick={() => navigate('/hardware-info')}>
        <Cpu className="h-4 w-4" aria-hidden />
        System Info
      </button>
    </div>
  );
}
