// The mouse and keyboard controls and the catalogue tweak behind each. A
// tweak writes one fixed value (its recommended value) or puts the Windows
// default back, so a control can only be saved when what it shows is one of
// those two.

export interface MouseSettings {
  sensitivity: number;
  doubleClickSpeed: number;
  scrollSpeed: number;
  pointerPrecision: boolean;
  swapButtons: boolean;
  pointerTrail: boolean;
  hidePointerWhileTyping: boolean;
  dpi: number;
  pollingRate: number;
  rawInput: boolean;
}

export interface KeyboardSettings {
  repeatDelay: number;
  repeatRate: number;
  numLockOnStartup: boolean;
  filterKeys: boolean;
  stickyKeys: boolean;
  toggleKeys: boolean;
}

export type Controls = MouseSettings & KeyboardSettings;
export type ControlField = keyof Controls;

export const INITIAL_CONTROLS: Controls = {
  sensitivity: 10,
  doubleClickSpeed: 500,
  scrollSpeed: 3,
  pointerPrecision: false,
  swapButtons: false,
  pointerTrail: false,
  hidePointerWhileTyping: true,
  dpi: 800,
  pollingRate: 1000,
  rawInput: true,
  repeatDelay: 250,
  repeatRate: 30,
  numLockOnStartup: true,
  filterKeys: false,
  stickyKeys: false,
  toggleKeys: false,
};

interface BindingBase {
  field: ControlField;
  label: string;
  tweakId: string;
  line?: string;
  // Registry texts that are Windows' own default as much as the tweak's
  // default value is ("NotSet" where Windows ships no value at all): a
  // reset leaves them as they are.
  alsoWindowsDefault?: readonly string[];
}

export interface SliderBinding extends BindingBase {
  kind: 'slider';
  min: number;
  max: number;
  step: number;
  unit: string;
  // The slider position a registry text stands for (null: none does).
  fromText: (text: string) => number | null;
}

export interface SwitchBinding extends BindingBase {
  kind: 'switch';
  // The switch state that the tweak's recommended value means.
  recommendedState: boolean;
  // The state to show for a value that is neither of the tweak's two.
  guess: (text: string) => boolean;
}

export type TweakBinding = SliderBinding | SwitchBinding;

const whole = (text: string): number | null => (/^-?\d+$/.test(text.trim()) ? Number.parseInt(text, 10) : null);

// A slider whose registry value is its position.
function direct(min: number, max: number) {
  return {
    fromText: (text: string) => {
      const n = whole(text);
      return n !== null && n >= min && n <= max ? n : null;
    },
  };
}

// KeyboardDelay holds 0 to 3, a quarter second each on top of the first.
const repeatDelay = {
  fromText: (text: string) => {
    const n = whole(text);
    return n !== null && n >= 0 && n <= 3 ? (n + 1) * 250 : null;
  },
};

const notSet = (text: string) => text === 'NotSet';
// The accessibility flag values keep "on" in their lowest bit.
const lowestBit = (text: string) => ((whole(text) ?? 0) & 1) === 1;

export const MOUSE_BINDINGS: readonly TweakBinding[] = [
  { kind: 'slider', field: 'sensitivity', label: 'Pointer Speed', tweakId: 'mouse-sensitivity', min: 1, max: 20, step: 1, unit: '', ...direct(1, 20) },
  {
    kind: 'switch',
    field: 'pointerPrecision',
    label: 'Enhance Pointer Precision',
    tweakId: 'mouse-acceleration',
    line: 'Windows mouse acceleration (disable for consistent aim)',
    recommendedState: false,
    guess: (text) => notSet(text) || whole(text) !== 0,
  },
  { kind: 'slider', field: 'doubleClickSpeed', label: 'Double-Click Speed', tweakId: 'mouse-double-click-speed', min: 200, max: 900, step: 1, unit: 'ms', ...direct(200, 900) },
  { kind: 'slider', field: 'scrollSpeed', label: 'Scroll Speed', tweakId: 'mouse-scroll-lines', min: 1, max: 20, step: 1, unit: 'lines', ...direct(1, 20) },
  {
    kind: 'switch',
    field: 'swapButtons',
    label: 'Swap Mouse Buttons',
    tweakId: 'mouse-swap-buttons',
    line: 'Switch left and right buttons',
    recommendedState: true,
    guess: (text) => whole(text) === 1,
  },
  {
    kind: 'switch',
    field: 'pointerTrail',
    label: 'Display Pointer Trails',
    tweakId: 'mouse-pointer-trails',
    recommendedState: true,
    // MouseTrails is a trail length: Windows draws one for 2 to 16 only.
    guess: (text) => {
      const n = whole(text) ?? 0;
      return n >= 2 && n <= 16;
    },
  },
  {
    kind: 'switch',
    field: 'hidePointerWhileTyping',
    label: 'Hide Pointer While Typing',
    tweakId: 'mouse-hide-while-typing',
    recommendedState: true,
    // Windows ships no MouseHideWhileTyping value; it keeps the choice elsewhere.
    alsoWindowsDefault: ['NotSet'],
    guess: (text) => notSet(text) || whole(text) !== 0,
  },
];

export const KEYBOARD_BINDINGS: readonly TweakBinding[] = [
  {
    kind: 'slider',
    field: 'repeatDelay',
    label: 'Repeat Delay',
    tweakId: 'keyboard-repeat-delay',
    line: 'How long to hold a key before it starts repeating',
    min: 250,
    max: 1000,
    step: 1,
    unit: 'ms',
    ...repeatDelay,
  },
  {
    kind: 'slider',
    field: 'repeatRate',
    label: 'Repeat Rate',
    tweakId: 'keyboard-repeat-rate',
    line: 'How fast keys repeat while held',
    min: 2,
    max: 31,
    step: 1,
    unit: 'x',
    ...direct(2, 31),
  },
  {
    kind: 'switch',
    field: 'filterKeys',
    label: 'Filter Keys',
    tweakId: 'keyboard-filter-keys',
    line: 'Ignore brief or repeated keystrokes',
    recommendedState: true,
    guess: lowestBit,
  },
  {
    kind: 'switch',
    field: 'stickyKeys',
    label: 'Sticky Keys',
    tweakId: 'keyboard-sticky-keys',
    line: 'Press modifier keys one at a time',
    recommendedState: true,
    guess: lowestBit,
  },
  {
    kind: 'switch',
    field: 'toggleKeys',
    label: 'Toggle Keys',
    tweakId: 'keyboard-toggle-keys',
    line: 'Play sound when pressing Caps/Num/Scroll Lock',
    recommendedState: true,
    guess: lowestBit,
  },
  {
    kind: 'switch',
    field: 'numLockOnStartup',
    label: 'Num Lock On Startup',
    tweakId: 'keyboard-numlock-startup',
    recommendedState: true,
    // What a new Windows 10 or 11 user profile holds: Num Lock off.
    alsoWindowsDefault: ['2147483648'],
    // Bit 1 of InitialKeyboardIndicators is Num Lock.
    guess: (text) => ((whole(text) ?? 0) & 2) === 2,
  },
];

export const ALL_BINDINGS: readonly TweakBinding[] = [...MOUSE_BINDINGS, ...KEYBOARD_BINDINGS];

export const bindingOf = (field: ControlField) => ALL_BINDINGS.find((b) => b.field === field);

export const POLLING_RATES = [125, 250, 500, 1000, 2000, 4000] as const;

export const GAMING_SUGGESTIONS: readonly { id: string; name: string; line: string; state: boolean }[] = [
  { id: 'acceleration-fix', name: 'Disable Mouse Acceleration', line: 'Remove pointer acceleration for 1:1 aim', state: true },
  { id: 'raw-input', name: 'Force Raw Input', line: 'Games read mouse data directly from hardware', state: true },
  { id: 'key-repeat-fix', name: 'Key Repeat Optimization', line: 'Instant key repeat for faster in-game actions', state: false },
  { id: 'usb-polling', name: 'USB Polling Boost', line: 'Prioritize USB polling for input devices', state: false },
  { id: 'keyboard-latency', name: 'Keyboard Buffer Flush', line: 'Reduce keyboard input buffering', state: false },
  { id: 'game-bar-disable', name: 'Disable Game Bar Hooks', line: 'Remove Game Bar input hooks for lower latency', state: false },
];
