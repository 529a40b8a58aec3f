import { lazy, type ComponentType, type LazyExoticComponent } from 'react';

// The nineteen pages under the layout, in the order the route table
// declares them. Each is its own chunk, fetched the first time its route is
// shown.
export interface PageRoute {
  path: string;
  Component: LazyExoticComponent<ComponentType>;
}

export const pageRoutes: PageRoute[] = [
  { path: 'dashboard', Component: lazy(() => import('./pages/Dashboard')) },
  { path: 'system-monitor', Component: lazy(() => import('./pages/SystemMonitor')) },
  { path: 'hardware-info', Component: lazy(() => import('./pages/HardwareInfo')) },
  { path: 'pc-tweaks', Component: lazy(() => import('./pages/PCTweaks')) },
  { path: 'gaming-optimisation', Component: lazy(() => import('./pages/GamingOptimisation')) },
  { path: 'performance', Component: lazy(() => import('./pages/Performance')) },
  { path: 'power-management', Component: lazy(() => import('./pages/PowerManagement')) },
  { path: 'windows-debloat', Component: lazy(() => import('./pages/WindowsDebloat')) },
  { path: 'privacy', Component: lazy(() => import('./pages/Privacy')) },
  { path: 'advanced-tweaks', Component: lazy(() => import('./pages/AdvancedTweaks')) },
  { path: 'mouse-keyboard', Component: lazy(() => import('./pages/MouseKeyboard')) },
  { path: 'network-optimiser', Component: lazy(() => import('./pages/NetworkOptimiser')) },
  { path: 'clean-pc', Component: lazy(() => import('./pages/CleanPC')) },
  { path: 'kesta-ai', Component: lazy(() => import('./pages/KestaAI')) },
  { path: 'restore-centre', Component: lazy(() => import('./pages/RestoreCentre')) },
  { path: 'optimisation-history', Component: lazy(() => import('./pages/OptimisationHistory')) },
  { path: 'profiles', Component: lazy(() => import('./pages/Profiles')) },
  { path: 'settings', Component: lazy(() => import('./pages/SettingsPage')) },
  { path: 'system-scanner', Component: lazy(() => import('./pages/SystemScanner')) },
];
