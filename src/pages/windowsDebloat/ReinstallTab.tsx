import { Info, Package } from 'lucide-react';
import EmptyState from '../../components/ui/EmptyState';

export default function ReinstallTab() {
  return (
    <div className="space-y-4">
      <section className="kesta-card flex items-start gap-3 border-kesta-info/30 bg-kesta-info/5" aria-label="Reinstall Removed Apps">
        <Info className="mt-0.5 h-5 w-5 shrink-0 text-kesta-info" aria-hidden />
        <div>
          <h2 className="font-semibold">Reinstall Removed Apps</h2>
          <p className="text-body-sm text-kesta-text-muted">
            Apps removed from Windows can be reinstalled from the Microsoft Store or via PowerShell.
          </p>
        </div>
      </section>
      <EmptyState
        icon={Package}
        title="No Removed Apps"
        description="Quillbright has removed no app, so there is nothing of its own to reinstall."
      />
    </div>
  );
}
