import clsx from 'clsx';
import { ChevronLeft, ChevronRight } from 'lucide-react';
import { useState } from 'react';
import { useToasterStore } from 'react-hot-toast';
import { Outlet } from 'react-router-dom';
import { useAppStore } from '../../store/appStore';
import { NoticeStack } from './NoticeToasts';
import Sidebar from './Sidebar';
import TopBar from './TopBar';

export default function MainLayout() {
  const isOpen = useAppStore((s) => s.isSidebarOpen);
  const setSidebarOpen = useAppStore((s) => s.setSidebarOpen);
  const toggleSidebar = useAppStore((s) => s.toggleSidebar);
  // The layout slides only when the user opens or closes the sidebar; a
  // window that changes size (or is first given one) jumps straight there.
  const [sliding, setSliding] = useState(false);
  // With the sidebar collapsed the notices get a column of their own beside
  // it, and the page moves over for as long as they show.
  const noticesShown = useToasterStore().toasts.length > 0;
  const noticeColumn = !isOpen && noticesShown;
  const onToggle = () => {
    setSliding(true);
    toggleSidebar();
  };

  return (
    <div className="min-h-screen bg-kesta-bg">
      <TopBar />
      <Sidebar />
      <button
        type="button"
        onClick={onToggle}
        aria-label={isOpen ? 'Collapse sidebar' : 'Expand sidebar'}
        className={clsx(
          'kesta-btn-ghost fixed top-4 z-[120] rounded p-2',
          sliding && 'transition-[left] duration-300 ease-out',
          isOpen ? 'left-[280px]' : 'left-4',
        )}
      >
        {isOpen ? <ChevronLeft className="h-4 w-4" /> : <ChevronRight className="h-4 w-4" />}
      </button>
      {isOpen && (
        <div
          className="fixed inset-0 z-[99] bg-black/50 backdrop-blur-[4px] lg:hidden"
          onClick={() => setSidebarOpen(false)}
          aria-hidden
        />
      )}
      {!isOpen && <NoticeStack place="stack" className="fixed bottom-3 left-[5.75rem] z-sidebar w-[15.5rem]" />}
      <main
        className={clsx(
          'min-h-[calc(100vh-3.5rem)] min-w-0 pt-14',
          sliding && 'transition-[padding] duration-300 ease-out',
          isOpen ? 'lg:pl-72' : noticeColumn ? 'lg:pl-[22rem]' : 'lg:pl-20',
        )}
      >
        <div className="kesta-page-column p-4 lg:p-6 xl:p-8">
          <Outlet />
        </div>
      </main>
    </div>
  );
}
