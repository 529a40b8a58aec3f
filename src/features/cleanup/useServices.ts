import { api } from '../../api/client';
import type { ServiceRecord } from '../../api/types';
import { useLatestRead } from '../../api/useLatestRead';
import { useNotify } from '../../components/kit/notify';
import { useBusyIds } from '../../components/kit/useBusyIds';
import { askConfirm } from '../../lib/dialogs';
import type { ServiceAction } from './cleanup.data';
import { serviceQuestion } from './cleanup';

// The Windows services as Windows lists them now, and the one change a row
// offers: asked first, then the list read again.
export function useServices() {
  const notify = useNotify();
  const busy = useBusyIds();
  const { value, error, loading, reload } = useLatestRead(
    async (): Promise<ServiceRecord[]> => {
      const list = await api.getServices();
      return Array.isArray(list) ? list : [];
    },
    [],
    { onError: (text) => notify.error('Failed to Load Services', text) },
  );

  const runAction = (name: string, action: ServiceAction) =>
    busy.run(name, async () => {
      if (!(await askConfirm(serviceQuestion(name, action)))) return;
      try {
        await api.manageService(name, action);
      } catch (err) {
        notify.failed('Service Action Failed', err);
        return;
      }
      notify.success('Service Updated', `"${name}" → ${action}`);
      await reload();
    });

  // A list that could not be read counts nothing.
  return { services: error === null ? value : [], loading, reload, runAction, isBusy: busy.isBusy };
}
