import type { OptimisationRecord } from '../../../src/api/types';
import { historyStatus } from '../../../src/features/history/historyRows';

// One row as get_optimisation_history sends it: an applied menu delay
// tweak, with whatever the case changes laid over it.
export function historyRow(over: Partial<OptimisationRecord> = {}): OptimisationRecord {
  return {
    id: 'r',
    tweak_id: 'menu-show-delay',
    name: 'Reduce Menu Show Delay',
    category: 'windows_performance',
    previous_value: '400',
    new_value: '0',
    timestamp: 1_700_000_000,
    success: 1,
    error_message: null,
    rolled_back: 0,
    rolled_back_at: null,
    undoes_id: null,
    ...over,
  };
}

// get_optimisation_history as the native side answers it over `rows` (the
// whole history, newest first): pages of 200 from `offset`, or with
// `counts` the counters of all of it.
export function historyAnswer(rows: readonly OptimisationRecord[]) {
  return (args: Record<string, unknown>): unknown => {
    if (args.counts === true) {
      const kinds = rows.map(historyStatus);
      const count = (k: string) => kinds.filter((s) => s === k).length;
      return { total: rows.length, successful: count('success'), failed: count('failed'), rolledBack: count('rolled-back'), restored: count('restored') };
    }
    const offset = typeof args.offset === 'number' ? args.offset : 0;
    return rows.slice(offset, offset + 200);
  };
}
