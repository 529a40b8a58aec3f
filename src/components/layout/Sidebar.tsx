import clsx from 'clsx';
import { Bot } from 'lucide-react';
import { useEffect, useRef } from 'react';
import { Link, useLocation } from 'react-router-dom';
import { capitalised } from '../../lib/format';
import { useAppStore, type AiStatus } from '../../store/appStore';
import { badgeColors, navigation } from './Sidebar.data';

const statusDot: Record<AiStatus, string> = {
  ready: 'bg-kesta-success',
  initializing: 'bg-kesta-warning animate-pulse-soft',
  error: 'bg-kesta-error',
  offline: 'bg-kesta-error',
};

export default function Sidebar() {
  const isOpen = useAppStore((s) => s.isSidebarOpen);
  const aiStatus = useAppStore((s) => s.aiStatus);
  const setActiveModule = useAppStore((s) => s.setActiveModule);
  const { pathname } = useLocation();
  const activeId = pathname.replace(/^\//, '');
  const activeRef = useRef<HTMLAnchorElement>(null);

  // The list scrolls when the window is too short for every entry; the
  // current page's entry is brought into view whenever it changes, and
  // again when the window is resized under it.
  useEffect(() => {
    const show = () => activeRef.current?.scrollIntoView?.({ block: 'nearest' });
    show();
    window.addEventListener('resize', show);
    return () => window.removeEventListener('resize', show);
  }, [activeId, isOpen]);

  return (
    <aside
      className={clsx(
        'fixed left-0 top-0 z-sidebar flex h-full flex-col border-r bg-kesta-panel transition-[width] duration-300 ease-out',
        isOpen ? 'w-72' : 'w-20',
      )}
      data-testid="sidebar"
      data-open={isOpen}
    >
      {/* The top bar lies over this row and carries the product name; the
          row only keeps the entries below the bar, with its bottom border
          on the same line as the bar's. */}
      <div className="h-14 shrink-0 border-b" aria-hidden />

      <nav aria-label="Main navigation" className="min-h-0 flex-1 space-y-1 overflow-y-auto overscroll-contain p-3">
        {navigation.map((entry) => {
          const active = activeId === entry.id;
          const Icon = entry.icon;
          return (
            <Link
              key={entry.id}
              ref={active ? activeRef : undefined}
              to={`/${entry.id}`}
              onClick={() => setActiveModule(entry.id)}
              aria-current={active ? 'page' : undefined}
              title={isOpen ? undefined : entry.label}
              className={clsx(
                'relative flex items-center gap-3 rounded-xl border px-3 py-2.5 transition-colors',
                isOpen ? '' : 'justify-center',
                active
                  ? 'border-kesta-accent/20 bg-kesta-accent/10 text-kesta-accent'
                  : 'border-transparent text-kesta-text-muted hover:bg-kesta-panel-hover hover:text-kesta-text',
              )}
            >
              {active && isOpen && (
                <span className="absolute left-0 top-1/2 h-6 w-1 -translate-y-1/2 rounded-r-full bg-kesta-accent" aria-hidden />
              )}
              <Icon className="h-5 w-5 shrink-0" aria-hidden />
              {isOpen && <span className="truncate text-sm font-medium">{entry.label}</span>}
              {isOpen && entry.badge && (
                <span
                  className={clsx(
                    badgeColors[entry.badge],
                    'ml-auto rounded-full px-1.5 py-0.5 text-[10px] font-semibold',
                  )}
                >
                  {entry.badge}
                </span>
              )}
            </Link>
          );
        })}
      </nav>

      <div className="border-t p-3" data-testid="sidebar-footer">
        {isOpen ? (
          <div className="kesta-card-sm">
            <div className="flex items-center gap-3">
              <span className="flex h-10 w-10 shrink-0 items-center justify-center rounded-xl kesta-accent-gradient-bg">
                <Bot className="h-5 w-5 text-white" />
              </span>
              <div className="min-w-0">
                <p className="text-sm font-semibold text-kesta-text">Kesta AI</p>
                <p className="truncate text-xs text-kesta-text-muted">Local offline assistant</p>
              </div>
            </div>
            <div className="mt-3 flex items-center gap-2">
              <span className={clsx('h-2 w-2 rounded-full', statusDot[aiStatus])} data-testid="ai-status-dot" />
              <span className="text-xs text-kesta-text-muted">{capitalised(aiStatus)}</span>
            </div>
          </div>
        ) : (
          <Link to="/kesta-ai" title="Kesta AI" className="flex justify-center py-2 text-kesta-text-muted">
            <Bot className="h-5 w-5" />
          </Link>
        )}
      </div>
    </aside>
  );
}
