import { useEffect, useMemo } from 'react';
import { create } from 'zustand';
import { useShallow } from 'zustand/react/shallow';
import type { SystemInfo } from '../api/types';
import { cpuUsage, gpuUsage, ramUsage } from '../lib/usage';
import { useSnapshotStore } from './snapshotStore';

// One point of the usage history: when it was taken (ms since 1970) and
// the usages in percent the snapshot held then. `gpu` is absent when the
// snapshot lists no GPU.
export interface UsagePoint {
  at: number;
  cpu: number;
  ram: number;
  gpu?: number;
}

export const SAMPLE_MS = 1000;

interface HistoryState {
  points: UsagePoint[];
}

export const useHistoryStore = create<HistoryState>()(() => ({ points: [] }));

export function pointOf(info: SystemInfo, at: number): UsagePoint {
  const point: UsagePoint = { at, cpu: cpuUsage(info), ram: ramUsage(info) };
  if ((info.gpu?.length ?? 0) > 0) point.gpu = gpuUsage(info);
  return point;
}

// Keeps the points of the last `spanMs` before `now`, oldest first.
export function withinSpan(points: readonly UsagePoint[], now: number, spanMs: number): UsagePoint[] {
  const from = now - spanMs;
  const first = points.findIndex((p) => p.at > from);
  return first < 0 ? [] : first === 0 ? [...points] : points.slice(first);
}

// Every second of real time gets one point. A timer fires late on a busy
// page or in a background tab, so the sampler works from the clock: a tick
// that comes after a gap fills the missed seconds with the snapshot held,
// which is what the machine was known to read then.
export function sampleInto(points: readonly UsagePoint[], info: SystemInfo, now: number, spanMs: number): UsagePoint[] {
  const last = points.length > 0 ? points[points.length - 1].at : null;
  const next = [...points];
  if (last === null) {
    next.push(pointOf(info, now));
  } else {
    const missed = Math.floor((now - last) / SAMPLE_MS);
    // Never more than the span can show: a page asleep for a day needs no
    // 86,400 copies of one reading.
    const most = Math.ceil(spanMs / SAMPLE_MS);
    if (missed > most) {
      for (let i = most - 1; i >= 0; i -= 1) next.push(pointOf(info, now - i * SAMPLE_MS));
    } else {
      // On the second grid of the last point, not at the tick's own time: a
      // tick a little late followed by one a little early would otherwise
      // lose a second each time.
      for (let i = 1; i <= missed; i += 1) next.push(pointOf(info, last + i * SAMPLE_MS));
    }
  }
  return withinSpan(next, now, spanMs);
}

// Who reads the history and how far back each needs it; the sampler keeps
// the longest of these and stops, discarding everything, when no page reads.
const readers = new Map<symbol, number>();
let timer: ReturnType<typeof setInterval> | null = null;

function keptSpan(): number {
  return Math.max(0, ...readers.values());
}

function tick(): void {
  const info = useSnapshotStore.getState().systemInfo;
  if (!info) return;
  const points = sampleInto(useHistoryStore.getState().points, info, Date.now(), keptSpan());
  useHistoryStore.setState({ points });
}

function register(id: symbol, spanMs: number): void {
  readers.set(id, spanMs);
  // A shorter span drops what it no longer shows; a longer one cannot bring
  // dropped points back.
  const span = keptSpan();
  useHistoryStore.setState((s) => ({ points: withinSpan(s.points, Date.now(), span) }));
  if (timer === null) {
    timer = setInterval(tick, SAMPLE_MS);
  }
}

function unregister(id: symbol): void {
  readers.delete(id);
  if (readers.size > 0) return;
  if (timer !== null) clearInterval(timer);
  timer = null;
  useHistoryStore.setState({ points: [] });
}

export function resetUsageHistory(): void {
  readers.clear();
  if (timer !== null) clearInterval(timer);
  timer = null;
  useHistoryStore.setState({ points: [] });
}

// Every `stepMs`-th point on the clock's grid (points whose second is a
// multiple of the step), so a view drawn at a slower pace than the sampler
// keeps the same points from one second to the next.
export function everyStep(points: readonly UsagePoint[], stepMs: number): UsagePoint[] {
  if (stepMs <= SAMPLE_MS) return [...points];
  const per = Math.round(stepMs / SAMPLE_MS);
  return points.filter((p) => Math.round(p.at / SAMPLE_MS) % per === 0);
}

// The usage history of the last `spanMs`, taken from the shared snapshot
// while the calling page is shown: one point per second, or one per
// `stepMs` for a view that needs fewer. The caller redraws only when the
// points it gets change: with a step of 5 s, once in five seconds.
export function useUsageHistory(spanMs: number, stepMs: number = SAMPLE_MS): UsagePoint[] {
  const id = useMemo(() => Symbol('history reader'), []);
  useEffect(() => () => unregister(id), [id]);
  useEffect(() => register(id, spanMs), [id, spanMs]);
  return useHistoryStore(
    useShallow((s) => {
      const points = s.points;
      const newest = points.length > 0 ? points[points.length - 1].at : 0;
      return everyStep(withinSpan(points, newest, spanMs), stepMs);
    }),
  );
}
