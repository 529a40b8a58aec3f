import { Loader2, Plus } from 'lucide-react';
import { useState } from 'react';
import RefreshButton from '../components/kit/RefreshButton';
import PageHeader from '../components/ui/PageHeader';
import Tabs from '../components/ui/Tabs';
import HistoryTab from './restoreCentre/HistoryTab';
import RestorePointsTab from './restoreCentre/RestorePointsTab';
import { useRestoreCentre } from '../features/history/useRestoreCentre';

type TabId = 'history' | 'restore-points';

export default function RestoreCentre() {
  const centre = useRestoreCentre();
  const [activeTab, setActiveTab] = useState<TabId>('history');

  const createButton = (
    <button type="button" className="kesta-btn-primary" disabled={centre.creating} onClick={() => void centre.createPoint()}>
      {centre.creating ? <Loader2 className="h-4 w-4 animate-spin" aria-hidden /> : <Plus className="h-4 w-4" aria-hidden />}
      Create Restore Point
    </button>
  );

  return (
    <div className="space-y-6">
      <PageHeader
        title="Restore Centre"
        subtitle="View history, create restore points, and rollback changes"
        actions={
          <>
            {createButton}
            <RefreshButton onRefresh={centre.load} busy={centre.loading} />
          </>
        }
      />

      <Tabs<TabId>
        label="Restore Centre sections"
        active={activeTab}
        onChange={setActiveTab}
        tabs={[
          { id: 'history', label: `History (${centre.counts?.total ?? centre.history.length})` },
          { id: 'restore-points', label: `Restore Points (${centre.restorePoints.length})` },
        ]}
      />

      {activeTab === 'history' && (
        <section aria-label="History">
          <HistoryTab centre={centre} />
        </section>
      )}
      {activeTab === 'restore-points' && <RestorePointsTab centre={centre} createButton={createButton} />}
    </div>
  );
}
