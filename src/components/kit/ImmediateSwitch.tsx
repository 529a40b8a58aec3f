import { useState } from 'react';
import Switch from '../ui/Switch';

interface ImmediateSwitchProps {
  // The state as last read or confirmed by the native side.
  checked: boolean;
  // Carries out the change; answers whether it was accepted. The parent
  // updates `checked` itself once it was.
  onToggle: (next: boolean) => Promise<boolean>;
  label: string;
  disabled?: boolean;
}

// A switch that changes a backend setting at once. While the call runs it
// shows the requested position as busy; afterwards it shows what the parent
// holds, so a refused change springs back.
export default function ImmediateSwitch({ checked, onToggle, label, disabled }: ImmediateSwitchProps) {
  const [pending, setPending] = useState<boolean | null>(null);
  const change = async (next: boolean) => {
    setPending(next);
    try {
      await onToggle(next);
    } finally {
      setPending(null);
    }
  };
  return (
    <Switch
      checked={pending ?? checked}
      onChange={(next) => void change(next)}
      label={label}
      disabled={disabled}
      busy={pending !== null}
    />
  );
}
