import { api } from '../../api/client';
import { useState } from 'react';
import { useLatestRead } from '../../api/useLatestRead';
import { useNotify } from '../../components/kit/notify';
import { useBusyIds } from '../../components/kit/useBusyIds';
import { askConfirm, askText } from '../../lib/dialogs';
import { texts } from './power.data';
import type { BatterySaverState, PowerPlanInfo } from '../../api/types';
import { batterySaverText, describePlan, plannedName, resetNotice, resetQuestion, type PlanCard } from './powerPlans';

// The machine's plans and every action that changes them.
export function usePowerPlans() {
  const notify = useNotify();
  const busy = useBusyIds();
  const { value: plans, loading, error: loadError, reload: load } = useLatestRead(async (): Promise<PlanCard[]> => {
    const list = await api.getPowerPlans();
    return Array.isArray(list) ? list.map(describePlan) : [];
  }, []);

  const activate = (plan: PlanCard) =>
    busy.run(plan.guid, async () => {
      try {
        await api.setActivePowerPlan(plan.guid);
        notify.success('Power Plan Changed', `Switched to ${plan.name} power plan`);
      } catch (err) {
        notify.failed('Failed to Change Plan', err);
      }
      // What the machine now has active, whichever way the change went.
      await load();
    });

  const createPlan = () =>
    busy.run('create', async () => {
      const planned = plannedName(await askText(texts.namePrompt));
      if (planned === null) return;
      if ('refuse' in planned) {
        notify.error('Failed to Create Plan', texts.blankName);
        return;
      }
      const name = planned.send;
      try {
        await api.createPowerPlan(name);
        notify.success('Custom Plan Created', `"${name}" was created (based on High Performance) and activated.`);
      } catch (err) {
        notify.failed('Failed to Create Plan', err);
      }
      // A failed later step can leave the copy behind; the list shows it.
      await load();
    });

  // powercfg changes plans and their values for a user without
  // administrator rights too, so none of these asks for them.
  // The page shows no battery saver state until Windows has read one back.
  const [batterySaver, setBatterySaver] = useState<BatterySaverState | null>(null);
  const enableBatterySaver = () =>
    busy.run('battery-saver', async () => {
      try {
        const state = await api.setBatterySaver(true);
        setBatterySaver(state);
        notify.success('Battery Saver', batterySaverText(state));
      } catch (err) {
        notify.failed('Failed', err);
      }
    });

  // The question names the plans the reset deletes, so they are read
  // first; without them it is not asked.
  const resetPlans = () =>
    busy.run('reset', async () => {
      let before: PowerPlanInfo[];
      try {
        const list = await api.getPowerPlans();
        before = Array.isArray(list) ? list : [];
      } catch (err) {
        notify.failed('Failed to Read Power Plans', err);
        return;
      }
      if (!(await askConfirm(resetQuestion(before)))) return;
      try {
        await api.resetPowerPlans();
      } catch (err) {
        notify.failed('Failed', err);
        await load();
        return;
      }
      notify.success('Power Plans Reset', resetNotice(before, await load()));
    });

  return {
    plans,
    loading,
    loadError,
    load,
    activate,
    isActivating: busy.isBusy,
    createPlan,
    enableBatterySaver,
    batterySaver,
    switchingBatterySaver: busy.isBusy('battery-saver'),
    resetPlans,
    resetting: busy.isBusy('reset'),
    calibrate: () => notify.info('Battery Calibration', texts.calibration),
  };
}

export type PowerPlansState = ReturnType<typeof usePowerPlans>;
