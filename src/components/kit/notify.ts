import { useMemo } from 'react';
import { errorText } from '../../lib/bridge';
import { useAppStore, type NotificationType } from '../../store/appStore';

export type Notify = Record<NotificationType, (title: string, message: string) => void> & {
  failed: typeof notifyFailure;
};

// Page notices go to the store's list, which the top bar shows.
export function notify(type: NotificationType, title: string, message: string): void {
  useAppStore.getState().addNotification({ type, title, message });
}

// The notice of a command that failed: its title and the command's own
// text (`fallback` where the failure carries none).
export function notifyFailure(title: string, err: unknown, fallback = ''): void {
  notify('error', title, errorText(err) || fallback);
}

export function useNotify(): Notify {
  return useMemo(
    () => ({
      success: (title, message) => notify('success', title, message),
      error: (title, message) => notify('error', title, message),
      warning: (title, message) => notify('warning', title, message),
      info: (title, message) => notify('info', title, message),
      failed: notifyFailure,
    }),
    [],
  );
}
