import { Battery, Layers, Settings, TrendingUp } from 'lucide-react';
import { useState } from 'react';
import RefreshButton from '../components/kit/RefreshButton';
import TweakListCard from '../features/tweaks/TweakListCard';
import PageHeader from '../components/ui/PageHeader';
import Tabs, { type TabItem } from '../components/ui/Tabs';
import { advancedPowerSettings } from '../features/power/power.data';
import BatteryTab from './power/BatteryTab';
import PlansTab from './power/PlansTab';
import ProfilesTab from './power/ProfilesTab';
import { usePowerPlans } from '../features/power/usePowerPlans';

type TabId = 'plans' | 'profiles' | 'advanced' | 'battery';

const tabs: TabItem<TabId>[] = [
  { id: 'plans', label: 'Power Plans', icon: Battery },
  { id: 'profiles', label: 'Quick Profiles', icon: Layers },
  { id: 'advanced', label: 'Advanced Settings', icon: Settings },
  { id: 'battery', label: 'Battery Health', icon: TrendingUp },
];

export default function PowerManagement() {
  const power = usePowerPlans();
  const [activeTab, setActiveTab] = useState<TabId>('plans');
  const [expandedPlan, setExpandedPlan] = useState<string | null>(null);

  return (
    <div className="space-y-6">
      <PageHeader
        title="Power Management"
        subtitle="Power plans, profiles, and advanced energy settings"
        actions={
          <>
            <RefreshButton onRefresh={power.load} busy={power.loading} />
            <button type="button" className="kesta-btn-primary" onClick={() => void power.createPlan()}>
              <Settings className="h-4 w-4" aria-hidden />
              Create Custom Plan
            </button>
          </>
        }
      />
      <Tabs tabs={tabs} active={activeTab} onChange={setActiveTab} label="Power management sections" />

      {activeTab === 'plans' && (
        <PlansTab
          plans={power.plans}
          loading={power.loading}
          loadError={power.loadError}
          expandedPlan={expandedPlan}
          onExpand={(guid) => setExpandedPlan((cur) => (cur === guid ? null : guid))}
          onActivate={(plan) => void power.activate(plan)}
          canActivate={(plan) => !power.isActivating(plan.guid)}
        />
      )}
      {activeTab === 'profiles' && <ProfilesTab power={power} />}
      {activeTab === 'advanced' && (
        <TweakListCard title="Advanced Power Settings" entries={advancedPowerSettings} icon={Settings} compact />
      )}
      {activeTab === 'battery' && (
        <BatteryTab
          onBatterySaver={() => void power.enableBatterySaver()}
          batterySaver={power.batterySaver}
          switchingBatterySaver={power.switchingBatterySaver}
          onCalibrate={power.calibrate}
          onReset={() => void power.resetPlans()}
          resetting={power.resetting}
        />
      )}
    </div>
  );
}
