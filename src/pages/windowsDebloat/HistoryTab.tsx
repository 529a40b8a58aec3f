import { History } from 'lucide-react';
import EmptyState from '../../components/ui/EmptyState';

export default function HistoryTab() {
  return (
    <EmptyState
      icon={History}
      title="No Removals Recorded"
      description="Quillbright removes no app packages, so there is no removal to list."
    />
  );
}
