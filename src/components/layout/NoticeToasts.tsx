import clsx from 'clsx';
import { AlertTriangle, Info } from 'lucide-react';
import { useEffect } from 'react';
import toast, { ToastBar, useToaster, type ToastOptions } from 'react-hot-toast';
import { useAppStore, type AppNotification, type NoticePrefs, type NotificationType } from '../../store/appStore';

// A warning is something that went wrong without failing outright, so the
// "Error Notifications" switch is the one that speaks for it.
const switchFor: Record<NotificationType, keyof NoticePrefs> = {
  success: 'success',
  error: 'error',
  warning: 'error',
  info: 'info',
};

export function showsAsToast(type: NotificationType, prefs: NoticePrefs): boolean {
  return prefs.enabled && prefs[switchFor[type]];
}

// The design system's colours through its custom properties, so a toast
// follows the theme the document carries.
const toastOptions: ToastOptions & { success: ToastOptions; error: ToastOptions } = {
  duration: 4000,
  style: {
    background: 'var(--color-panel)',
    color: 'var(--color-text)',
    border: '1px solid var(--color-border)',
    borderRadius: '0.75rem',
    padding: '1rem',
    width: '100%',
    maxWidth: '100%',
    boxShadow: 'var(--shadow-toast)',
  },
  success: { iconTheme: { primary: 'var(--color-success)', secondary: 'var(--color-panel)' } },
  error: { iconTheme: { primary: 'var(--color-error)', secondary: 'var(--color-panel)' } },
};

function NoticeBody({ notice }: { notice: AppNotification }) {
  return (
    <div className="w-full min-w-0 break-words [overflow-wrap:anywhere]" data-testid="toast" data-type={notice.type}>
      <p className="text-sm font-semibold text-kesta-text">{notice.title}</p>
      {notice.message && <p className="mt-0.5 whitespace-pre-line text-xs text-kesta-text-muted">{notice.message}</p>}
    </div>
  );
}

function raise(notice: AppNotification) {
  const body = <NoticeBody notice={notice} />;
  const options = { id: notice.id };
  if (notice.type === 'success') toast.success(body, options);
  else if (notice.type === 'error') toast.error(body, options);
  else if (notice.type === 'warning') toast(body, { ...options, icon: <AlertTriangle className="h-5 w-5 shrink-0 text-kesta-warning" aria-hidden /> });
  else toast(body, { ...options, icon: <Info className="h-5 w-5 shrink-0 text-kesta-info" aria-hidden /> });
}

// Every record added to the store's notice list also shows once as a toast,
// unless the Settings switches say otherwise; a record removed from the
// list takes its toast with it.
export function followNotices(store: typeof useAppStore): () => void {
  const seen = new Set(store.getState().notifications.map((n) => n.id));
  return store.subscribe((state, prev) => {
    if (state.notifications === prev.notifications) return;
    const now = new Set<string>();
    for (const n of state.notifications) {
      now.add(n.id);
      if (seen.has(n.id)) continue;
      seen.add(n.id);
      if (showsAsToast(n.type, state.noticePrefs)) raise(n);
    }
    for (const id of seen) {
      if (!now.has(id)) {
        seen.delete(id);
        toast.dismiss(id);
      }
    }
  });
}

// Raises the toasts; the layout draws them (NoticeStack) in a place of its
// own, so that a notice never lies over a page's buttons.
export default function NoticeToasts() {
  useEffect(() => followNotices(useAppStore), []);
  return null;
}

// The toasts as a column in the layout's flow: the sidebar gives it the room
// above its footer, and the entries above make way for it. Hovering a toast
// holds it, which covers nothing since it lies over nothing.
export function NoticeStack({ className }: { className?: string }) {
  const { toasts, handlers } = useToaster(toastOptions);
  if (toasts.length === 0) return null;
  return (
    <div
      className={clsx('flex flex-col-reverse gap-2', className)}
      data-testid="notice-stack"
      onMouseEnter={handlers.startPause}
      onMouseLeave={handlers.endPause}
    >
      {toasts.map((t) => (
        <div
          key={t.id}
          role={t.ariaProps.role}
          aria-live={t.ariaProps['aria-live']}
          // A toast is drawn once the toaster knows its height.
          ref={(el) => {
            if (el && !t.height) handlers.updateHeight(t.id, el.getBoundingClientRect().height);
          }}
        >
          <ToastBar toast={t} position="bottom-left" />
        </div>
      ))}
    </div>
  );
}
