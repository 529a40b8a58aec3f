import { api } from '../../api/client';
import type { CategoryRecord } from '../../api/types';
import { useLatestRead } from '../../api/useLatestRead';
import { useNotify } from '../../components/kit/notify';

// The catalogue's categories, read when the page opens; a failed read is
// said in a notice and leaves the list as it was.
export function useTweakCategories() {
  const notify = useNotify();
  const { value, read, reload } = useLatestRead(() => api.getTweakCategories(), [] as CategoryRecord[], {
    onError: (text) => notify.error('Failed to load tweaks', text),
  });
  return { categories: value, read, reload };
}
