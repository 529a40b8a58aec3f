import { api } from '../../api/client';
import type { PowerPlanInfo, ScanResult, SystemInfo, TweakRecord } from '../../api/types';
import { errorText } from '../../lib/bridge';
import { useSnapshotStore } from '../../store/snapshotStore';
import { loadTweaks, useTweakStore } from '../tweaks/tweakStore';

// A reading that was taken, or why it could not be.
export type Outcome<T> = { ok: true; value: T } | { ok: false; error: string };

export type PowerPlan = Pick<PowerPlanInfo, 'name' | 'isActive'>;

// What one scan read from the machine, once, before any row is built.
export interface Facts {
  catalogue: Outcome<TweakRecord[]>;
  powerPlans: Outcome<PowerPlan[]>;
  health: Outcome<ScanResult>;
  snapshot: SystemInfo | null;
}

function settle<T>(work: Promise<T>): Promise<Outcome<T>> {
  return work.then(
    (value) => ({ ok: true as const, value }),
    (err) => ({ ok: false as const, error: errorText(err) }),
  );
}

// The catalogue is read through the shared tweak store: a Fix then runs
// against the catalogue its row was built from.
async function readCatalogue(): Promise<Outcome<TweakRecord[]>> {
  await loadTweaks();
  const { catalogue, error } = useTweakStore.getState();
  return error === null ? { ok: true, value: [...catalogue.values()] } : { ok: false, error };
}

// Everything a scan row can be read from, asked at once; each part that
// fails says why and leaves the others standing.
export async function readScanFacts(): Promise<Facts> {
  const [catalogue, powerPlans, health] = await Promise.all([readCatalogue(), settle(api.getPowerPlans()), settle(api.scanSystem())]);
  return { catalogue, powerPlans, health, snapshot: useSnapshotStore.getState().systemInfo };
}
