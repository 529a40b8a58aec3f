import type { OptimisationRecord } from '../../../src/api/types';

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
    ...over,
  };
}
