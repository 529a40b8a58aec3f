import { Battery, Database, Gauge, Zap, type LucideIcon } from 'lucide-react';
import type { TweakEntry as ToggleRow } from '../tweaks/TweakRow';

export type PowerScheme = 'balanced' | 'high-performance' | 'power-saver' | 'ultimate' | 'custom';

export interface PowerPlanSettings {
  processorMinState: number;
  processorMaxState: number;
  coolingPolicy: 'active' | 'passive';
  displayTimeout: number;
  sleepTimeout: number;
  hibernateTimeout: number;
  usbSelectiveSuspend: boolean;
  pcieAspm: 'off' | 'l1' | 'l0s';
  wirelessPowerSaving: 'max-performance' | 'low-power' | 'medium-power' | 'max-power-saving';
}

export interface KnownScheme {
  scheme: Exclude<PowerScheme, 'custom'>;
  description: string;
  // Windows' own defaults for the scheme, not what this PC has set.
  settings: PowerPlanSettings;
}

// Windows' built-in schemes by their fixed GUIDs. Any other plan on the
// machine is a custom one.
export const knownSchemes: Record<string, KnownScheme> = {
  '381b4222-f694-41f0-9685-ff5bb260df2e': {
    scheme: 'balanced',
    description: 'Automatically balances performance with energy consumption on capable hardware.',
    settings: {
      processorMinState: 5,
      processorMaxState: 100,
      coolingPolicy: 'active',
      displayTimeout: 10,
      sleepTimeout: 30,
      hibernateTimeout: 180,
      usbSelectiveSuspend: true,
      pcieAspm: 'l1',
      wirelessPowerSaving: 'medium-power',
    },
  },
  '8c5e7fda-e8bf-4a96-9a85-a6e23a8c635c': {
    scheme: 'high-performance',
    description: 'Favors performance but may use more energy. Best for desktops and plugged-in laptops.',
    settings: {
      processorMinState: 100,
      processorMaxState: 100,
      coolingPolicy: 'active',
      displayTimeout: 15,
      sleepTimeout: 0,
      hibernateTimeout: 0,
      usbSelectiveSuspend: false,
      pcieAspm: 'off',
      wirelessPowerSaving: 'max-performance',
    },
  },
  'a1841308-3541-4fab-bc81-f71556f20b4a': {
    scheme: 'power-saver',
    description: 'Reduces system performance to save energy. Best for battery life.',
    settings: {
      processorMinState: 0,
      processorMaxState: 70,
      coolingPolicy: 'passive',
      displayTimeout: 5,
      sleepTimeout: 15,
      hibernateTimeout: 60,
      usbSelectiveSuspend: true,
      pcieAspm: 'l1',
      wirelessPowerSaving: 'max-power-saving',
    },
  },
  'e9a42b02-d5df-448d-aa00-03f14749eb61': {
    scheme: 'ultimate',
    description: 'Maximum performance for workstations. Hidden by default on some systems.',
    settings: {
      processorMinState: 100,
      processorMaxState: 100,
      coolingPolicy: 'active',
      displayTimeout: 0,
      sleepTimeout: 0,
      hibernateTimeout: 0,
      usbSelectiveSuspend: false,
      pcieAspm: 'off',
      wirelessPowerSaving: 'max-performance',
    },
  },
};

export const customPlanDescription = 'Custom power plan.';

export interface PowerProfile {
  id: string;
  name: string;
  description: string;
  icon: LucideIcon;
  tweaks: string[];
  // The Windows scheme the profile switches to; the rest of its list has no
  // command behind it.
  planGuid: string;
}

export const ULTIMATE_GUID = 'e9a42b02-d5df-448d-aa00-03f14749eb61';
export const HIGH_PERFORMANCE_GUID = '8c5e7fda-e8bf-4a96-9a85-a6e23a8c635c';
export const POWER_SAVER_GUID = 'a1841308-3541-4fab-bc81-f71556f20b4a';

export const powerProfiles: PowerProfile[] = [
  {
    id: 'gaming',
    name: 'Gaming/Maximum Performance',
    description: 'Ultimate performance for gaming and heavy workloads. Disables all power saving.',
    icon: Zap,
    tweaks: ['ultimate-performance', 'disable-core-parking', 'disable-throttling', 'max-cpu-frequency', 'gpu-performance'],
    planGuid: ULTIMATE_GUID,
  },
  {
    id: 'productivity',
    name: 'Productivity Balanced',
    description: 'Good performance for daily work with reasonable power usage.',
    icon: Gauge,
    tweaks: ['high-performance', 'moderate-core-parking', 'display-never-sleep', 'usb-no-suspend'],
    planGuid: HIGH_PERFORMANCE_GUID,
  },
  {
    id: 'battery',
    name: 'Battery Saver (Laptop)',
    description: 'Maximum battery life for mobile use. Reduces background activity.',
    icon: Battery,
    tweaks: ['power-saver', 'aggressive-core-parking', 'dim-display', 'limit-background-apps', 'wifi-power-save'],
    planGuid: POWER_SAVER_GUID,
  },
  {
    id: 'server',
    name: 'Server/Always On',
    description: 'Optimized for 24/7 operation. No sleep, maximum throughput.',
    icon: Database,
    tweaks: ['high-performance', 'no-sleep-ever', 'network-throughput', 'disk-performance'],
    planGuid: HIGH_PERFORMANCE_GUID,
  },
];

export const advancedPowerSettings: ToggleRow[] = [
  { id: 'core-parking', name: 'CPU Core Parking', description: 'Control CPU core parking behavior', category: 'Processor', risk: 'medium', requiresAdmin: true, requiresRestart: true },
  { id: 'processor-throttling', name: 'Processor Throttling', description: 'Disable CPU throttling for maximum performance', category: 'Processor', risk: 'high', requiresAdmin: true, requiresRestart: true },
  { id: 'timer-resolution', name: 'Timer Resolution', description: 'Set system timer to 1ms for lower latency', category: 'System', risk: 'low', requiresAdmin: true, requiresRestart: false },
  { id: 'interrupt-affinity', name: 'Interrupt Affinity', description: 'Distribute hardware interrupts across cores', category: 'System', risk: 'high', requiresAdmin: true, requiresRestart: true },
  { id: 'pci-express', name: 'PCIe Link Power Management', description: 'Control PCIe ASPM power states', category: 'Bus', risk: 'medium', requiresAdmin: true, requiresRestart: true },
  { id: 'usb-suspend', name: 'USB Selective Suspend', description: 'Allow USB devices to enter low power state', category: 'Bus', risk: 'low', requiresAdmin: false, requiresRestart: false },
  { id: 'display-brightness', name: 'Adaptive Brightness', description: 'Automatically adjust display brightness', category: 'Display', risk: 'low', requiresAdmin: false, requiresRestart: false },
  { id: 'video-playback', name: 'Video Playback Quality', description: 'Optimize video playback for quality or battery', category: 'Display', risk: 'low', requiresAdmin: false, requiresRestart: false },
  { id: 'wifi-power', name: 'WiFi Power Saving', description: 'Configure wireless adapter power management', category: 'Network', risk: 'low', requiresAdmin: true, requiresRestart: false },
  { id: 'disk-burst', name: 'Disk Burst Ignore Time', description: 'Ignore brief disk activity bursts for sleep', category: 'Storage', risk: 'low', requiresAdmin: true, requiresRestart: true },
  { id: 'modern-standby', name: 'Modern Standby (S0ix)', description: 'Enable/disable modern standby mode', category: 'Sleep', risk: 'medium', requiresAdmin: true, requiresRestart: true },
  { id: 'hibernate', name: 'Hibernate Settings', description: 'Configure hibernation behavior and file size', category: 'Sleep', risk: 'low', requiresAdmin: true, requiresRestart: false },
];

// Example figures of a laptop battery. The program has no way to read the
// battery, so the page shows these only under a "sample" label.
export const sampleBattery = {
  designCapacity: 56000,
  fullChargeCapacity: 52340,
  cycleCount: 142,
  currentCapacity: 41200,
  voltage: 11.4,
  dischargeRate: 18.5,
  estimatedTime: '2h 15m',
  health: 93,
};

export const texts = {
  namePrompt: 'Enter name for custom power plan:',
  blankName: 'A plan name cannot be only spaces.',
  resetQuestion: 'Reset all power plans to Windows defaults?',
  resetKeeps:
    'Balanced, High performance and Power saver get their Windows settings back, and Balanced will be the active plan.',
  batterySaverDoes:
    'Enable Battery Saver sets the active power plan to turn battery saver on whenever this PC runs on battery, as Windows\' "Always" setting does.',
  calibration:
    'To calibrate: 1) Charge to 100%, 2) Keep plugged in 2hrs, 3) Unplug and drain to 0%, 4) Charge to 100% uninterrupted.',
};

// What Windows' reset leaves: its three own schemes, by GUID, with the
// names it gives them; every other plan is deleted, and Balanced is made
// active.
export const windowsDefaultPlans: Record<string, string> = {
  '381b4222-f694-41f0-9685-ff5bb260df2e': 'Balanced',
  '8c5e7fda-e8bf-4a96-9a85-a6e23a8c635c': 'High performance',
  'a1841308-3541-4fab-bc81-f71556f20b4a': 'Power saver',
};
