import { api } from '../../api/client';
import { errorText } from '../../lib/bridge';

// The restore point a change promised to make first: null once it was
// made, otherwise why it was not (and the change must not be sent).
export async function restorePointBefore(name: string): Promise<string | null> {
  try {
    const point = await api.createRestorePoint(name);
    return point && point.success === true ? null : point?.message || 'the restore point was refused';
  } catch (err) {
    return errorText(err);
  }
}
