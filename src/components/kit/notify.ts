import { useMemo } from 'react';
import { useAppStore, type NotificationType } from '../../store/appStore';

export type Notify = Record<NotificationType, (title: string, message: string) => void>;

// Page notices go to the store's list, which the top bar shows.
export function notify(type: NotificationType, title: string, message: string): void {
  useAppStore.getState().addNotification({ type, title, message });
}

export function useNotify(): Notify {
  return useMemo(
    () => ({
      success: (title, message) => notify('success', title, message),
      error: (title, message) => notify('error', title, message),
      warning: (title, message) => notify('warning', title, message),
      info: (title, message) => notify('info', title, message),
    }),
    [],
  );
}
