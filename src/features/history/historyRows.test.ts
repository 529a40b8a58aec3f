import { describe, expect, it } from 'vitest';
import { failedChecks } from '../../lib/diagnostics';
import { restorePointsOf, snapshotSize } from '../../api/databaseExport';
import { analysisOf } from '../../api/analysis';
import {
  historyCategories,
  historyRowsOf,
  historyStatus,
  matchesResult,
  undoneApplyIds,
  type HistoryResultFilter,
} from './historyRows';

describe('history rows', () => {
  // An apply, a rollback, a failed rollback, a failed apply, a value a
  // restore point put back, and one it failed to put back.
  const rows = [
    { success: 1, rolled_back: 0, rolled_back_at: null, category: 'gaming' },
    { success: 1, rolled_back: 1, rolled_back_at: 7, category: 'privacy' },
    { success: 0, rolled_back: 1, rolled_back_at: 7, category: 'gaming' },
    { success: 0, rolled_back: 0, rolled_back_at: null, category: 'advanced' },
    { success: 1, rolled_back: 0, rolled_back_at: 9, category: 'input' },
    { success: 0, rolled_back: 0, rolled_back_at: 9, category: 'input' },
  ];
  it.each<[HistoryResultFilter, boolean[]]>([
    ['all', [true, true, true, true, true, true]],
    ['success', [true, false, false, false, false, false]],
    ['failed', [false, false, true, true, false, true]],
    ['rolled-back', [false, true, false, false, false, false]],
    ['restored', [false, false, false, false, true, false]],
  ])('the %s filter', (filter, expected) => {
    expect(rows.map((r) => matchesResult(r, filter))).toEqual(expected);
  });

  it('a failed rollback or restore is a failure; a restore is not a rollback', () => {
    expect(rows.map(historyStatus)).toEqual(['success', 'rolled-back', 'failed', 'failed', 'restored', 'failed']);
    expect(historyCategories(rows)).toEqual(['advanced', 'gaming', 'input', 'privacy']);
  });

  // Rows newest first, each [id, tweak, previous → new, kind, link]: "a"
  // an apply, "r" a successful rollback, "x" a failed one, "p" a value a
  // restore point put back.
  type Row = [string, string, string, 'a' | 'r' | 'x' | 'p', string?];
  const history = (rows: Row[]) =>
    rows.map(([id, tweak_id, change, kind, link]) => {
      const [previous_value, new_value] = change.split('→');
      return {
        id,
        tweak_id,
        previous_value,
        new_value,
        success: kind === 'x' ? 0 : 1,
        rolled_back: kind === 'r' || kind === 'x' ? 1 : 0,
        rolled_back_at: kind === 'a' ? null : 5,
        undoes_id: link ?? null,
      };
    });

  it.each<[string, Row[], string[]]>([
    [
      // The fault this guards: a change of nothing rolled back marked the real change too.
      'a rollback marks the row it names, not an older change of its tweak',
      [
        ['r1', 'menu', '0→0', 'r', 'a2'],
        ['a2', 'menu', '0→0', 'a'],
        ['a1', 'menu', '400→0', 'a'],
      ],
      ['a2'],
    ],
    [
      'the row named may be older than a later change, which stays undoable',
      [
        ['r1', 'menu', '5→400', 'r', 'a1'],
        ['p1', 'menu', '0→5', 'p'],
        ['a1', 'menu', '400→0', 'a'],
      ],
      ['a1'],
    ],
    [
      'a rollback stored without its link undid the newest change that found the value it put back',
      [
        ['r1', 'menu', '0→0', 'r'],
        ['a2', 'menu', '0→0', 'a'],
        ['a1', 'menu', '400→0', 'a'],
      ],
      ['a2'],
    ],
    [
      'a Restore to the Windows default undoes the apply that found the default',
      [
        ['r1', 'menu', '0→400', 'r'],
        ['a1', 'menu', '400→0', 'a'],
      ],
      ['a1'],
    ],
    [
      'a change after the rollback, a failed rollback, and another tweak are left alone',
      [
        ['a3', 'menu', '400→0', 'a'],
        ['x1', 'menu', '0→0', 'x', 'a2'],
        ['a2', 'menu', '400→0', 'a'],
        ['r1', 'menu', '0→400', 'r', 'a1'],
        ['rb', 'dvr', '0→1', 'r', 'b1'],
        ['b1', 'dvr', '1→0', 'a'],
        ['a1', 'menu', '400→0', 'a'],
        ['c1', 'game', '1→1', 'a'],
      ],
      ['b1', 'a1'],
    ],
    [
      'each row is undone once: two rollbacks without links take two rows',
      [
        ['r2', 'menu', '0→400', 'r'],
        ['a2', 'menu', '400→0', 'a'],
        ['r1', 'menu', '0→400', 'r'],
        ['a1', 'menu', '400→0', 'a'],
      ],
      ['a1', 'a2'],
    ],
    [
      'a value a restore point put back stays undoable until its own rollback',
      [
        ['p2', 'menu', '0→5', 'p'],
        ['r1', 'menu', '5→0', 'r', 'p1'],
        ['p1', 'menu', '0→5', 'p'],
      ],
      ['p1'],
    ],
  ])('%s', (_name, rows, undone) => {
    expect([...undoneApplyIds(history(rows))]).toEqual(undone);
  });

  it('a reply that is not a list of rows gives no rows', () => {
    expect(historyRowsOf(null)).toEqual([]);
    expect(historyRowsOf({ rows: [] })).toEqual([]);
    expect(historyRowsOf([null, 3, { id: 'a' }])).toEqual([{ id: 'a' }]);
  });
});

describe('reply readers', () => {
  it('restore points newest first, broken rows left out', () => {
    const points = restorePointsOf({
      restore_points: [
        { id: 'a', name: 'A', created_at: 5 },
        { id: 'b', name: 'B', created_at: 9 },
        { id: 'c', created_at: 'soon' },
        null,
        { id: 'd', name: null, created_at: 5 },
      ],
    });
    expect(points.map((p) => [p.id, p.name])).toEqual([['b', 'B'], ['a', 'A'], ['d', '']]);
    expect(restorePointsOf({})).toEqual([]);
    expect(snapshotSize('[{"id":"x"}]')).toBe(1);
    expect(snapshotSize('not json')).toBeNull();
  });

  it.each([
    [{ passed: true, checks: [{ name: 'A', passed: true, details: 'ok' }] }, { passed: true, failed: [] }],
    [
      { passed: false, checks: [{ name: 'A', passed: true }, { name: 'B', passed: false, details: 'No default gateway found' }] },
      { passed: false, failed: ['B (No default gateway found)'] },
    ],
    [{ passed: false }, { passed: false, failed: [] }],
    // A reply that says passed but lists a failed check is not a pass.
    [{ passed: true, checks: [{ name: 'C', passed: false }] }, { passed: false, failed: ['C'] }],
    ['garbage', { passed: false, failed: [] }],
  ])('diagnostics %j', (reply, expected) => {
    expect(failedChecks(reply)).toEqual(expected);
  });

  it('an analysis reply is read defensively', () => {
    const read = analysisOf({ summary: 'S', proposals: [null, 'x', { id: 'p', actionType: 'open_page', settingsPage: '', requiresAdmin: 'yes' }] });
    expect(read.summary).toBe('S');
    expect(read.proposals).toHaveLength(1);
    expect(read.proposals[0]).toMatchObject({ id: 'p', settingsPage: null, requiresAdmin: false, title: '' });
    expect(analysisOf(undefined)).toEqual({ summary: '', proposals: [] });
  });
});
