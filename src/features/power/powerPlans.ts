import { Battery, Cpu, Database, Monitor, Moon, Usb, Wifi, Wind, type LucideIcon } from 'lucide-react';
import type { BatterySaverState, PowerPlanInfo } from '../../api/types';
import {
  customPlanDescription,
  knownSchemes,
  type PowerPlanSettings,
  type PowerProfile,
  type PowerScheme,
  type sampleBattery,
  texts,
  windowsDefaultPlans,
} from './power.data';

export interface PlanCard extends PowerPlanInfo {
  scheme: PowerScheme;
  description: string;
  settings: PowerPlanSettings | null;
}

// A plan as the machine lists it, with the fixed texts of the Windows
// scheme it is (by GUID); anything else is a custom plan.
export function describePlan(plan: PowerPlanInfo): PlanCard {
  const known = knownSchemes[String(plan.guid).toLowerCase()];
  if (known) return { ...plan, scheme: known.scheme, description: known.description, settings: known.settings };
  return { ...plan, scheme: 'custom', description: customPlanDescription, settings: null };
}

const minutes = (m: number) => (m === 0 ? 'Never' : `${m} min`);

export function settingRows(s: PowerPlanSettings): { label: string; value: string; icon: LucideIcon }[] {
  return [
    { label: 'Min Processor State', value: `${s.processorMinState}%`, icon: Cpu },
    { label: 'Max Processor State', value: `${s.processorMaxState}%`, icon: Cpu },
    { label: 'Cooling Policy', value: s.coolingPolicy === 'active' ? 'Active (Fan)' : 'Passive (Throttle)', icon: Wind },
    { label: 'Display Timeout', value: `${s.displayTimeout} min`, icon: Monitor },
    { label: 'Sleep Timeout', value: minutes(s.sleepTimeout), icon: Moon },
    { label: 'Hibernate Timeout', value: minutes(s.hibernateTimeout), icon: Battery },
    { label: 'USB Selective Suspend', value: s.usbSelectiveSuspend ? 'Enabled' : 'Disabled', icon: Usb },
    { label: 'PCIe ASPM', value: s.pcieAspm.toUpperCase(), icon: Database },
    { label: 'Wireless Power Saving', value: s.wirelessPowerSaving.replace('-', ' '), icon: Wifi },
  ];
}

// What the name prompt's answer leads to: nothing for Cancel or an empty
// answer, a refusal for a name of white space only (it would list as a
// blank card), otherwise the name exactly as typed.
export function plannedName(answer: string | null): { send: string } | { refuse: true } | null {
  if (answer === null || answer === '') return null;
  if (answer.trim() === '') return { refuse: true };
  return { send: answer };
}

// The plan a quick profile switches to, when this PC lists it.
export type ProfileTarget = { kind: 'missing' } | { kind: 'active'; plan: PlanCard } | { kind: 'ready'; plan: PlanCard };

export function profileTarget(profile: PowerProfile, plans: readonly PlanCard[]): ProfileTarget {
  const plan = plans.find((p) => String(p.guid).toLowerCase() === profile.planGuid);
  if (!plan) return { kind: 'missing' };
  return plan.isActive ? { kind: 'active', plan } : { kind: 'ready', plan };
}

type Health = 'good' | 'warning' | 'critical';

export function batteryFigures(b: typeof sampleBattery) {
  const cycles: [string, Health] =
    b.cycleCount < 300 ? ['Low', 'good'] : b.cycleCount < 500 ? ['Moderate', 'warning'] : ['High', 'critical'];
  const wear: Health = b.health > 90 ? 'good' : b.health > 80 ? 'warning' : 'critical';
  return {
    designCapacity: `${(b.designCapacity / 1000).toFixed(0)} Wh`,
    currentCapacity: `${(b.fullChargeCapacity / 1000).toFixed(1)} Wh`,
    health: `${b.health}%`,
    cycleCount: String(b.cycleCount),
    currentCharge: `${(b.currentCapacity / 1000).toFixed(1)} Wh (${Math.round((b.currentCapacity / b.fullChargeCapacity) * 100)}%)`,
    voltage: `${b.voltage} V`,
    dischargeRate: `${b.dischargeRate} W`,
    estimatedTime: b.estimatedTime,
    analysis: [
      { label: 'Capacity Retention', value: `${b.health}%`, status: 'good' as Health },
      { label: 'Cycle Count', value: cycles[0], status: cycles[1] },
      { label: 'Wear Level', value: `${(100 - b.health).toFixed(1)}%`, status: wear },
      { label: 'Estimated Lifespan', value: '2-3 years remaining', status: 'good' as Health },
    ],
  };
}

const quoted = (plans: readonly PowerPlanInfo[]) => plans.map((p) => `"${String(p.name)}"`).join(', ');

// The plans a reset to Windows' defaults deletes: every plan that is not
// one of Windows' own schemes.
export const plansResetDeletes = (plans: readonly PowerPlanInfo[]) =>
  plans.filter((p) => !(String(p.guid).toLowerCase() in windowsDefaultPlans));

// The question before a reset, naming each plan it deletes and the plan
// that will be active.
export function resetQuestion(plans: readonly PowerPlanInfo[]): string {
  const deleted = plansResetDeletes(plans);
  const goes =
    deleted.length === 0
      ? 'No plan of your own will be deleted.'
      : `${deleted.length === 1 ? 'This plan' : `These ${deleted.length} plans`} will be deleted: ${quoted(deleted)}.`;
  return `${texts.resetQuestion}\n\n${goes} ${texts.resetKeeps}`;
}

// The notice after a reset, from the plans read before and after it: what
// went and what is active. `after` is null when the plans could not be
// read again.
export function resetNotice(before: readonly PowerPlanInfo[], after: readonly PowerPlanInfo[] | null): string {
  const done = 'All power plans restored to Windows defaults.';
  if (after === null) return `${done} The plans could not be read again to name what was removed.`;
  const left = new Set(after.map((p) => String(p.guid).toLowerCase()));
  const removed = before.filter((p) => !left.has(String(p.guid).toLowerCase()));
  const went = removed.length === 0 ? 'No plan was removed.' : `Removed: ${quoted(removed)}.`;
  const active = after.find((p) => p.isActive);
  return `${done} ${went}${active ? ` Active plan: ${String(active.name)}.` : ''}`;
}

// What the battery saver's threshold means, as Windows read it back: at 100
// it is on whenever the PC runs on battery, at 0 it never turns on by
// itself, otherwise it turns on at that charge.
export function batterySaverText(state: BatterySaverState): string {
  const t = state.onBatteryThreshold;
  const read = `Windows reads its threshold as ${t}% on battery and ${state.pluggedInThreshold}% plugged in.`;
  if (t >= 100) return `Battery saver is on whenever this PC runs on battery: ${read}`;
  if (t <= 0) return `Battery saver never turns on by itself: ${read}`;
  return `Battery saver turns on at ${t}% battery: ${read}`;
}
