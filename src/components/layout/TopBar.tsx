import clsx from 'clsx';
import { AlertTriangle, Bell, Bot, Brush, CheckCircle, Monitor, Moon, RefreshCw, Search, Sun, X, Zap } from 'lucide-react';
import { useCallback, useEffect, useMemo, useRef, useState, type ReactNode, type RefObject } from 'react';
import { useNavigate } from 'react-router-dom';
import { cpuUsage, gpuUsage, ramUsage, toneText, usageTone } from '../../lib/usage';
import { useAppStore, type AiStatus, type NotificationType } from '../../store/appStore';
import { refreshSystemInfo, useSnapshotStore } from '../../store/snapshotStore';
import { useShownLook } from './appearance';
import Tooltip from '../ui/Tooltip';
import { capitalised } from '../../lib/format';

const aiButtonTone: Record<AiStatus, string> = {
  ready: 'text-kesta-success',
  initializing: 'text-kesta-warning animate-pulse-soft',
  error: 'text-kesta-error',
  offline: '',
};

const dotTone: Record<NotificationType, string> = {
  success: 'bg-kesta-success',
  error: 'bg-kesta-error',
  warning: 'bg-kesta-warning',
  info: 'bg-kesta-info',
};

// A reading not held (none read yet, the read failed, or the machine has
// no such part) shows a dash and says why, never a 0 % that was not read.
function Reading({ label, value, tip, missing }: { label: string; value: number | null; tip: string; missing: string }) {
  return (
    <Tooltip content={value === null ? `${tip}: ${missing}` : tip}>
      <span className="flex items-center gap-1.5 px-2 text-xs" data-testid={`reading-${label}`}>
        <Monitor className="h-3.5 w-3.5 text-kesta-text-muted" aria-hidden />
        <span className="text-kesta-text-muted">{label}</span>
        {value === null ? (
          <span className="font-mono text-kesta-text-muted">—</span>
        ) : (
          <span className={clsx('font-mono tabular-nums', toneText[usageTone(value)])}>{value.toFixed(0)}%</span>
        )}
      </span>
    </Tooltip>
  );
}

// Closes a drop-down on a press outside it and outside its own button; a
// press on the button is the button's to handle.
function useOutsidePress(open: boolean, refs: RefObject<HTMLElement>[], close: () => void) {
  useEffect(() => {
    if (!open) return;
    const onDown = (e: MouseEvent) => {
      if (refs.some((r) => r.current?.contains(e.target as Node))) return;
      close();
    };
    document.addEventListener('mousedown', onDown);
    return () => document.removeEventListener('mousedown', onDown);
  }, [open, refs, close]);
}

function DropDown({ width, label, children, panelRef }: { width: string; label: string; children: ReactNode; panelRef: RefObject<HTMLDivElement> }) {
  return (
    <div
      ref={panelRef}
      role="region"
      aria-label={label}
      className={clsx('kesta-panel fixed right-4 top-16 z-topbar animate-in overflow-hidden shadow-lg', width)}
    >
      {children}
    </div>
  );
}

export default function TopBar() {
  const navigate = useNavigate();
  // Whole percentages, so the bar redraws only when a shown figure changes.
  const cpu = useSnapshotStore((s) => (s.systemInfo?.cpu ? Math.round(cpuUsage(s.systemInfo)) : null));
  const ram = useSnapshotStore((s) => (s.systemInfo?.memory?.total ? Math.round(ramUsage(s.systemInfo)) : null));
  const gpu = useSnapshotStore((s) => (s.systemInfo?.gpu?.length ? Math.round(gpuUsage(s.systemInfo)) : null));
  const snapshotMissing = useSnapshotStore((s) =>
    s.systemInfo ? 'not reported by this machine' : s.isLoading ? 'not read yet' : 'could not be read',
  );
  const aiStatus = useAppStore((s) => s.aiStatus);
  const isAdmin = useAppStore((s) => s.isAdmin);
  const theme = useAppStore((s) => s.theme);
  const isSidebarOpen = useAppStore((s) => s.isSidebarOpen);
  const setTheme = useAppStore((s) => s.setTheme);
  const notifications = useAppStore((s) => s.notifications);
  const removeNotification = useAppStore((s) => s.removeNotification);
  const clearNotifications = useAppStore((s) => s.clearNotifications);

  const [showNotifications, setShowNotifications] = useState(false);
  const [showActions, setShowActions] = useState(false);
  const bellRef = useRef<HTMLButtonElement>(null);
  const notifyRef = useRef<HTMLDivElement>(null);
  const actionsButtonRef = useRef<HTMLButtonElement>(null);
  const actionsRef = useRef<HTMLDivElement>(null);
  const notifyRefs = useMemo(() => [bellRef, notifyRef] as RefObject<HTMLElement>[], []);
  const actionRefs = useMemo(() => [actionsButtonRef, actionsRef] as RefObject<HTMLElement>[], []);
  const closeNotifications = useCallback(() => setShowNotifications(false), []);
  const closeActions = useCallback(() => setShowActions(false), []);
  useOutsidePress(showNotifications, notifyRefs, closeNotifications);
  useOutsidePress(showActions, actionRefs, closeActions);

  const count = notifications.length;
  // "System" counts as the look it shows now, so the button always switches
  // to the other one.
  const shownLook = useShownLook(theme);
  const nextTheme = shownLook === 'dark' ? 'light' : 'dark';
  const quickActions = [
    { label: 'Refresh System Info', icon: RefreshCw, run: () => void refreshSystemInfo(), accent: false },
    { label: 'Run System Scan', icon: Search, run: () => navigate('/system-scanner'), accent: false },
    { label: 'Quick Cleanup', icon: Brush, run: () => navigate('/clean-pc'), accent: false },
    { label: 'Ask Kesta AI', icon: Bot, run: () => navigate('/kesta-ai'), accent: true },
  ];

  return (
    <header
      className={clsx(
        'fixed inset-x-0 top-0 z-topbar flex h-14 items-center justify-between border-b bg-kesta-panel/80 px-4 backdrop-blur-lg transition-[padding] duration-300 ease-out',
        // The sidebar's toggle sits in the bar at every width; the bar's own
        // content starts beyond it so the two never overlap.
        isSidebarOpen ? 'pl-80' : 'pl-16 lg:pl-20',
      )}
      data-testid="topbar"
    >
      {/* The left group gives way first, so the right group (the privilege
          chip last) always stays whole inside the window. */}
      <div className="flex min-w-0 items-center gap-4 overflow-hidden">
        <span className="shrink-0 text-heading-sm font-bold">Quillbright</span>
        <span className="kesta-badge kesta-badge-accent hidden shrink-0 text-xs xl:inline-flex">v0.1.0</span>
        <div
          className={clsx(
            'hidden shrink-0 items-center rounded-lg border bg-kesta-bg p-1',
            isSidebarOpen ? 'lg:flex' : 'md:flex',
          )}
        >
          <Reading label="CPU" value={cpu} tip="CPU Usage" missing={snapshotMissing} />
          <Reading label="RAM" value={ram} tip="RAM Usage" missing={snapshotMissing} />
          <Reading label="GPU" value={gpu} tip="GPU Usage" missing={snapshotMissing} />
        </div>
      </div>

      <div className="flex shrink-0 items-center gap-1">
        <Tooltip content={`Kesta AI: ${capitalised(aiStatus)}`}>
          <button
            type="button"
            className={clsx('kesta-btn-ghost rounded-lg p-2', aiButtonTone[aiStatus])}
            aria-label="Kesta AI Status"
            onClick={() => navigate('/kesta-ai')}
          >
            <Bot className="h-5 w-5" />
          </button>
        </Tooltip>

        <Tooltip content="Notifications" disabled={showNotifications}>
          <button
            ref={bellRef}
            type="button"
            className="kesta-btn-ghost relative rounded-lg p-2"
            aria-label={count > 0 ? `Notifications (${count})` : 'Notifications'}
            aria-expanded={showNotifications}
            onClick={() => setShowNotifications((v) => !v)}
          >
            <Bell className="h-5 w-5" />
            {count > 0 && (
              <span
                className="absolute -right-0.5 -top-0.5 flex h-5 w-5 items-center justify-center rounded-full bg-kesta-error text-[10px] font-bold text-white"
                data-testid="notification-count"
              >
                {count > 9 ? '9+' : count}
              </span>
            )}
          </button>
        </Tooltip>

        <Tooltip content="Quick Actions" disabled={showActions}>
          <button
            ref={actionsButtonRef}
            type="button"
            className="kesta-btn-ghost rounded-lg p-2"
            aria-label="Quick Actions"
            aria-expanded={showActions}
            onClick={() => setShowActions((v) => !v)}
          >
            <Zap className="h-5 w-5" />
          </button>
        </Tooltip>

        <Tooltip content="Toggle Theme">
          <button
            type="button"
            className="kesta-btn-ghost rounded-lg p-2"
            aria-label={`Switch to ${nextTheme} mode`}
            onClick={() => setTheme(nextTheme)}
          >
            {shownLook === 'dark' ? <Sun className="h-5 w-5" /> : <Moon className="h-5 w-5" />}
          </button>
        </Tooltip>

        {isAdmin ? (
          <Tooltip content="Running with Administrator privileges">
            <span
              className="ml-1 flex shrink-0 items-center gap-1.5 rounded-lg bg-kesta-success/10 px-2.5 py-1 text-xs font-medium text-kesta-success"
              data-testid="privilege-chip"
            >
              <CheckCircle className="h-3.5 w-3.5" aria-hidden />
              Admin
            </span>
          </Tooltip>
        ) : (
          <Tooltip content="Limited privileges - some features unavailable">
            <span
              className="ml-1 flex shrink-0 items-center gap-1.5 rounded-lg bg-kesta-warning/10 px-2.5 py-1 text-xs font-medium text-kesta-warning"
              data-testid="privilege-chip"
            >
              <AlertTriangle className="h-3.5 w-3.5" aria-hidden />
              Limited
            </span>
          </Tooltip>
        )}
      </div>

      {showNotifications && (
        <DropDown width="w-80" label="Notification list" panelRef={notifyRef}>
          <div className="flex items-center justify-between border-b px-4 py-3">
            <span className="text-sm font-semibold">Notifications</span>
            {count > 0 && (
              <button
                type="button"
                className="kesta-btn-ghost kesta-btn-sm"
                onClick={() => {
                  clearNotifications();
                  setShowNotifications(false);
                }}
              >
                Clear all
              </button>
            )}
          </div>
          <div className="max-h-[400px] overflow-y-auto">
            {count === 0 ? (
              <p className="p-6 text-center text-sm text-kesta-text-muted">No notifications</p>
            ) : (
              <ul>
                {[...notifications].reverse().map((n) => (
                  <li
                    key={n.id}
                    className="flex items-start gap-3 border-b border-kesta-border/50 px-4 py-3 hover:bg-kesta-panel-hover"
                    data-testid="notification"
                    data-type={n.type}
                  >
                    <span className={clsx('mt-1.5 h-2 w-2 shrink-0 rounded-full', dotTone[n.type])} aria-hidden />
                    <div className="min-w-0 flex-1">
                      <p className="break-words text-sm font-medium" data-testid="notification-title">
                        {n.title}
                      </p>
                      <p className="whitespace-pre-line break-words text-xs text-kesta-text-muted" data-testid="notification-message">
                        {n.message}
                      </p>
                      <p className="text-xs text-kesta-text-dim">{new Date(n.timestamp).toLocaleTimeString()}</p>
                    </div>
                    <button
                      type="button"
                      className="kesta-btn-ghost rounded p-1"
                      aria-label={`Dismiss ${n.title}`}
                      onClick={() => removeNotification(n.id)}
                    >
                      <X className="h-3.5 w-3.5" />
                    </button>
                  </li>
                ))}
              </ul>
            )}
          </div>
        </DropDown>
      )}

      {showActions && (
        <DropDown width="w-56" label="Quick action list" panelRef={actionsRef}>
          <ul className="p-1">
            {quickActions.map((a) => (
              <li key={a.label}>
                <button
                  type="button"
                  className={clsx(
                    'flex w-full items-center gap-3 rounded-lg px-3 py-2 text-left text-sm',
                    a.accent ? 'text-kesta-accent hover:bg-kesta-accent/10' : 'text-kesta-text hover:bg-kesta-panel-hover',
                  )}
                  onClick={() => {
                    a.run();
                    setShowActions(false);
                  }}
                >
                  <a.icon className="h-4 w-4" aria-hidden />
                  {a.label}
                </button>
              </li>
            ))}
          </ul>
        </DropDown>
      )}
    </header>
  );
}
