import clsx from 'clsx';
import { Bot, ChevronDown } from 'lucide-react';
import { useCallback, useEffect, useRef, useState } from 'react';
import { Link, useLocation } from 'react-router-dom';
import { capitalised } from '../../lib/format';
import { useAppStore, type AiStatus } from '../../store/appStore';
import { NoticeStack, useNoticesShown } from './NoticeToasts';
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
  const noticeShown = useNoticesShown() && isOpen;
  const { pathname } = useLocation();
  const activeId = pathname.replace(/^\//, '');
  const activeRef = useRef<HTMLAnchorElement>(null);
  const navRef = useRef<HTMLElement>(null);
  // Entries hidden below or above the list's visible part, for the hints.
  const [hidden, setHidden] = useState({ above: false, below: false });
  const measure = useCallback(() => {
    const nav = navRef.current;
    if (!nav) return;
    const above = nav.scrollTop > 1;
    const below = nav.scrollTop + nav.clientHeight < nav.scrollHeight - 1;
    setHidden((h) => (h.above === above && h.below === below ? h : { above, below }));
  }, []);

  // The list scrolls when the window is too short for every entry; the
  // current page's entry is brought into view whenever it changes, and
  // again when the list's room changes.
  useEffect(() => {
    const show = () => {
      activeRef.current?.scrollIntoView?.({ block: 'nearest' });
      measure();
    };
    show();
    window.addEventListener('resize', show);
    const nav = navRef.current;
    const watcher = typeof ResizeObserver === 'undefined' || !nav ? null : new ResizeObserver(show);
    if (nav) watcher?.observe(nav);
    return () => {
      window.removeEventListener('resize', show);
      watcher?.disconnect();
    };
  }, [activeId, isOpen, measure]);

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

      <div className="relative flex min-h-0 flex-1 flex-col">
      <nav
        ref={navRef}
        aria-label="Main navigation"
        className="min-h-0 flex-1 scroll-py-12 space-y-0.5 overflow-y-auto overscroll-contain p-3"
        onScroll={measure}
      >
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
                'relative flex items-center gap-3 rounded-xl border px-3 py-2 transition-colors',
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
      {/* A short window hides entries: a fade says the list goes on, and
          below it a button that scrolls to the rest. */}
      {hidden.above && (
        <div
          className="pointer-events-none absolute inset-x-0 top-0 h-8 bg-gradient-to-b from-kesta-panel to-transparent"
          data-testid="sidebar-fade-top"
          aria-hidden
        />
      )}
      {hidden.below && (
        <div
          className="pointer-events-none absolute inset-x-0 bottom-0 flex h-12 items-end justify-center bg-gradient-to-t from-kesta-panel via-kesta-panel/90 to-transparent pb-1"
          data-testid="sidebar-more"
        >
          <button
            type="button"
            className="pointer-events-auto flex items-center gap-1 rounded-full border bg-kesta-panel px-2 py-0.5 text-[11px] font-medium text-kesta-text-muted shadow-sm hover:text-kesta-text"
            onClick={() => navRef.current?.scrollBy?.({ top: navRef.current.clientHeight - 48, behavior: 'smooth' })}
            aria-label="More pages below"
            title="More pages below"
          >
            {isOpen && 'More'}
            <ChevronDown className="h-3 w-3" aria-hidden />
          </button>
        </div>
      )}
      </div>

      {/* A notice takes the footer's place, not the entries' room: the
          footer keeps its height and the notice is drawn over it. */}
      <div className="relative border-t p-3" data-testid="sidebar-footer">
        {isOpen && <NoticeStack place="footer" className="absolute inset-0 bg-kesta-panel px-3 py-1.5" />}
        {isOpen ? (
          // Kept low, so that every entry above fits in a laptop's window.
          <div className={clsx('kesta-card-sm flex items-center gap-3 !py-2.5', noticeShown && 'invisible')} aria-hidden={noticeShown || undefined}>
            <span className="flex h-9 w-9 shrink-0 items-center justify-center rounded-xl kesta-accent-gradient-bg">
              <Bot className="h-5 w-5 text-white" />
            </span>
            <div className="min-w-0 flex-1">
              <p className="flex items-center gap-2 text-sm font-semibold text-kesta-text">
                Kesta AI
                <span className={clsx('h-2 w-2 rounded-full', statusDot[aiStatus])} data-testid="ai-status-dot" />
                <span className="text-xs font-normal text-kesta-text-muted">{capitalised(aiStatus)}</span>
              </p>
              <p className="truncate text-xs text-kesta-text-muted">Local offline assistant</p>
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
