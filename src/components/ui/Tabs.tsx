import clsx from 'clsx';
import type { LucideIcon } from 'lucide-react';

export interface TabItem<T extends string> {
  id: T;
  label: string;
  icon?: LucideIcon;
}

interface TabsProps<T extends string> {
  tabs: readonly TabItem<T>[];
  active: T;
  onChange: (id: T) => void;
  label?: string;
  // One row that scrolls sideways when narrow, instead of wrapping.
  scroll?: boolean;
}

// The design system's tab row. Pages draw only the active tab's content.
export default function Tabs<T extends string>({ tabs, active, onChange, label, scroll }: TabsProps<T>) {
  return (
    <div
      role="tablist"
      aria-label={label}
      className={clsx('kesta-tabs w-fit', scroll ? 'max-w-full flex-nowrap overflow-x-auto' : 'flex-wrap')}
    >
      {tabs.map((tab) => {
        const selected = tab.id === active;
        const Icon = tab.icon;
        return (
          <button
            key={tab.id}
            type="button"
            role="tab"
            aria-selected={selected}
            className={clsx(
              selected ? 'kesta-tab-active' : 'kesta-tab',
              'inline-flex items-center gap-2',
              // Tighter below 1280 px, so a long row still fits at 1024.
              scroll && 'shrink-0 whitespace-nowrap max-xl:px-2.5 max-xl:text-[0.8125rem]',
            )}
            onClick={() => onChange(tab.id)}
          >
            {Icon && <Icon className="h-4 w-4" aria-hidden />}
            {tab.label}
          </button>
        );
      })}
    </div>
  );
}
