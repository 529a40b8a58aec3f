import { Download, Layers, Plus } from 'lucide-react';
import { useState } from 'react';
import PageHeader from '../components/ui/PageHeader';
import Tabs, { type TabItem } from '../components/ui/Tabs';
import { useTweaks } from '../features/tweaks/useTweaks';
import { notify } from '../components/kit/notify';
import { BUILTIN_PROFILES, type Profile } from '../features/profiles/profiles.data';
import { importSizeRefusal } from '../features/profiles/profiles';
import CreateTab from './profiles/CreateTab';
import ImportExportTab from './profiles/ImportExportTab';
import MyProfilesTab from './profiles/MyProfilesTab';
import { exportList, exportOne, useProfiles, type NewProfile } from '../features/profiles/useProfiles';

type Tab = 'my-profiles' | 'create' | 'import-export';

const TABS: readonly TabItem<Tab>[] = [
  { id: 'my-profiles', label: 'My Profiles', icon: Layers },
  { id: 'create', label: 'Create New', icon: Plus },
  { id: 'import-export', label: 'Import / Export', icon: Download },
];

const EMPTY_FORM: NewProfile = { name: '', description: '', tweaks: [] };

export default function Profiles() {
  const tweaks = useTweaks();
  const state = useProfiles();
  const [activeTab, setActiveTab] = useState<Tab>('my-profiles');
  const [searchQuery, setSearchQuery] = useState('');
  const [expandedProfile, setExpandedProfile] = useState<string | null>(null);
  const [form, setForm] = useState<NewProfile>(EMPTY_FORM);
  const [importText, setImportText] = useState('');
  const [exported, setExported] = useState('');

  const profiles: Profile[] = [...BUILTIN_PROFILES, ...state.custom];

  // The import and export boxes belong to their tab.
  const changeTab = (tab: Tab) => {
    if (tab !== 'import-export') {
      setImportText('');
      setExported('');
    }
    setActiveTab(tab);
  };

  const create = async () => {
    if (await state.create(form)) {
      setForm(EMPTY_FORM);
      changeTab('my-profiles');
    }
  };

  const exportCard = async (p: Profile) => {
    const text = await exportOne(p);
    if (text === null) return;
    // The copy was refused: show the text where it can be copied by hand.
    setImportText('');
    setExported(text);
    setActiveTab('import-export');
  };

  const exportSome = async (list: readonly Profile[], label: string) => {
    const text = await exportList(list, label);
    if (text !== null) setExported(text);
  };

  const importPasted = async () => {
    if (await state.importProfiles(importText)) setImportText('');
  };

  // A file is read straight into the import, never into the text field: a
  // field holding tens of megabytes stops the page for minutes. Its size is
  // judged before a byte of it is read.
  const importFile = async (file: File) => {
    const tooLarge = importSizeRefusal('file', file.size);
    if (tooLarge) notify('error', 'Import Failed', tooLarge);
    else await state.importProfiles(await file.text());
  };

  return (
    <div className="min-w-0 space-y-6">
      <PageHeader
        title="Profiles"
        subtitle="Save and switch between optimization configurations"
        actions={
          <button type="button" className="kesta-btn-primary" onClick={() => changeTab('create')}>
            <Plus className="h-4 w-4" aria-hidden />
            Create Profile
          </button>
        }
      />
      <Tabs tabs={TABS} active={activeTab} onChange={changeTab} label="Profile views" />

      {activeTab === 'my-profiles' && (
        <MyProfilesTab
          state={state}
          profiles={profiles}
          catalogue={tweaks.read && tweaks.error === null ? tweaks.catalogue : null}
          searchQuery={searchQuery}
          onSearch={setSearchQuery}
          expandedProfile={expandedProfile}
          onExpand={setExpandedProfile}
          onExport={(p) => void exportCard(p)}
        />
      )}
      {activeTab === 'create' && (
        <CreateTab form={form} onForm={setForm} catalogue={tweaks.catalogue} working={state.working} onCreate={() => void create()} />
      )}
      {activeTab === 'import-export' && (
        <ImportExportTab
          custom={state.custom}
          importText={importText}
          onImportText={setImportText}
          exported={exported}
          working={state.working}
          onImport={() => void importPasted()}
          onImportFile={(file) => void importFile(file)}
          onExportList={(list, label) => void exportSome(list, label)}
        />
      )}
    </div>
  );
}
