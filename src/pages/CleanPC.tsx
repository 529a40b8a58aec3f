import { CheckCircle } from 'lucide-react';
import { useState } from 'react';
import PageHeader from '../components/ui/PageHeader';
import Tabs, { type TabItem } from '../components/ui/Tabs';
import { sizeText } from '../lib/sizeText';
import CleanerTab from './cleanPC/CleanerTab';
import ServicesTab from './cleanPC/ServicesTab';
import StartupTab from './cleanPC/StartupTab';
import StorageTab from './cleanPC/StorageTab';
import TasksTab from './cleanPC/TasksTab';
import { useCleanPC } from '../features/cleanup/useCleanPC';

type TabId = 'cleaner' | 'startup' | 'storage' | 'services' | 'tasks';

const tabs: TabItem<TabId>[] = [
  { id: 'cleaner', label: 'System Cleaner' },
  { id: 'startup', label: 'Startup Manager' },
  { id: 'storage', label: 'Storage Analyser' },
  { id: 'services', label: 'Windows Services' },
  { id: 'tasks', label: 'Scheduled Tasks' },
];

export default function CleanPC() {
  const page = useCleanPC();
  const [activeTab, setActiveTab] = useState<TabId>('cleaner');
  return (
    <div className="space-y-6">
      <PageHeader
        title="CleanPC"
        subtitle="System maintenance, cleanup, and optimization tools"
        actions={
          activeTab === 'cleaner' &&
          page.cleanupResult && (
            <span className="flex items-center gap-2 font-medium text-kesta-success" data-testid="freed">
              <CheckCircle className="h-5 w-5" aria-hidden />
              Freed {sizeText(page.cleanupResult.freedSpace)}
            </span>
          )
        }
      />
      <Tabs tabs={tabs} active={activeTab} onChange={setActiveTab} label="CleanPC sections" scroll />

      {activeTab === 'cleaner' && <CleanerTab page={page} />}
      {activeTab === 'startup' && <StartupTab page={page} />}
      {activeTab === 'storage' && <StorageTab />}
      {activeTab === 'services' && <ServicesTab />}
      {activeTab === 'tasks' && <TasksTab />}
    </div>
  );
}
