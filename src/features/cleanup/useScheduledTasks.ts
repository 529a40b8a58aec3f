import { api } from '../../api/client';
import type { ScheduledTaskRecord } from '../../api/types';
import { useLatestRead } from '../../api/useLatestRead';

// The scheduled tasks not made by Microsoft, as Windows lists them now.
export function useScheduledTasks() {
  const { value, error, loading, reload } = useLatestRead(async (): Promise<ScheduledTaskRecord[]> => {
    const list = await api.getScheduledTasks();
    return Array.isArray(list) ? list : [];
  }, []);
  // A list that could not be read counts nothing.
  return { tasks: error === null ? value : [], error, loading, reload };
}
