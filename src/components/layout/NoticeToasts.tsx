import clsx from 'clsx';
import { AlertTriangle, Info } from 'lucide-react';
import { useEffect } from 'react';
import toast, { ToastBar, useToaster, useToasterStore, type Toast, type ToastOptions } from 'react-hot-toast';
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
    <div className="w-full min-w-0 break-words [overflow-wrap:anywhere]" data-testid="toast" data-type={notice.type} title={notice.message || undefined}>
      <p className="text-sm font-semibold text-kesta-text">{notice.title}</p>
      {notice.message && (
        <p className="mt-0.5 whitespace-pre-line text-xs text-kesta-text-muted" data-notice-message>
          {notice.message}
        </p>
      )}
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

// Whether any notice shows as a toast now.
export function useNoticesShown(): boolean {
  return useToasterStore().toasts.some((t) => t.visible);
}

// The toasts, hovering one holds them all. Beside the collapsed sidebar
// (`stack`) they form a column in the layout's flow, lying over nothing:
// the page moves over for them. In the open sidebar's footer (`footer`)
// only the newest shows, in the footer's own room: the entries above keep
// their place, so on a short window (1366 x 768) no page link is pushed out
// of view while notices show; its message is cut to two lines (whole on
// hover and in the bell's list) and the older ones still showing are
// counted.
export function NoticeStack({ className, place }: { className?: string; place: 'stack' | 'footer' }) {
  const { toasts, handlers } = useToaster(toastOptions);
  const showing = toasts.filter((t) => t.visible);
  if (place === 'footer' ? showing.length === 0 : toasts.length === 0) return null;
  // The toaster keeps its newest notice first.
  const drawn = place === 'footer' ? showing.slice(0, 1) : toasts;
  return (
    <div
      className={clsx(place === 'footer' ? 'notice-compact flex flex-col justify-center overflow-hidden' : 'flex flex-col-reverse gap-2', className)}
      data-testid="notice-stack"
      onMouseEnter={handlers.startPause}
      onMouseLeave={handlers.endPause}
    >
      {drawn.map((t) => (
        <ToastSlot key={t.id} toast={t} measure={handlers.updateHeight} />
      ))}
      {place === 'footer' && showing.length > 1 && (
        <span
          className="kesta-badge-dim absolute right-5 top-3 text-[10px]"
          data-testid="notice-more"
          title={`${showing.length - 1} more showing: see Notifications`}
        >
          +{showing.length - 1}
        </span>
      )}
    </div>
  );
}

function ToastSlot({ toast: t, measure }: { toast: Toast; measure: (id: string, height: number) => void }) {
  return (
    <div
      role={t.ariaProps.role}
      aria-live={t.ariaProps['aria-live']}
      // A toast is drawn once the toaster knows its height.
      ref={(el) => {
        if (el && !t.height) measure(t.id, el.getBoundingClientRect().height);
      }}
    >
      <ToastBar toast={t} position="bottom-left" />
    </div>
  );
}
