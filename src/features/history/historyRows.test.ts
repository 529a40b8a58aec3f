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

  it('an apply undone by a later successful rollback of its tweak', () => {
    // Newest first: A3 came after the rollback and can still be undone;
    // the failed rollback undid nothing; B's rollback touches only B.
    const log = [
      { id: 'a3', tweak_id: 'a', success: 1, rolled_back: 0 },
      { id: 'ra-failed', tweak_id: 'a', success: 0, rolled_back: 1 },
      { id: 'a2', tweak_id: 'a', success: 1, rolled_back: 0 },
      { id: 'ra', tweak_id: 'a', success: 1, rolled_back: 1 },
      { id: 'rb', tweak_id: 'b', success: 1, rolled_back: 1 },
      { id: 'a1', tweak_id: 'a', success: 1, rolled_back: 0 },
      { id: 'a0-failed', tweak_id: 'a', success: 0, rolled_back: 0 },
      { id: 'c1', tweak_id: 'c', success: 1, rolled_back: 0 },
    ];
    expect([...undoneApplyIds(log)]).toEqual(['a1']);
    expect([...undoneApplyIds([{ id: 'x', tweak_id: 'a', success: 1, rolled_back: 0 }, ...log.slice(3)])]).toEqual(['a1']);
  });

  it('a value a restore point put back can be undone, and stays undoable until a rollback', () => {
    const log = [
      { id: 'r2', tweak_id: 'a', success: 1, rolled_back: 0, rolled_back_at: 30 },
      { id: 'rb', tweak_id: 'a', success: 1, rolled_back: 1, rolled_back_at: 20 },
      { id: 'r1', tweak_id: 'a', success: 1, rolled_back: 0, rolled_back_at: 10 },
    ];
    expect([...undoneApplyIds(log)]).toEqual(['r1']);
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
