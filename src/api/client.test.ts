// @vitest-environment jsdom
import { readdirSync, readFileSync } from 'node:fs';
import { join } from 'node:path';
import { beforeEach, describe, expect, it, vi } from 'vitest';
import { fakeBridge } from '../../tests/unit/support/fakeBridge';
import { api, CommandError, type Api } from './client';

// Every call of the client with every optional argument given, and what
// goes over the bridge for it.
const calls: [keyof Api, (a: Api) => Promise<unknown>, string, Record<string, unknown>][] = [
  ['finishSplash', (a) => a.finishSplash(), 'finish_splash', {}],
  ['exportDatabase', (a) => a.exportDatabase(), 'export_database', {}],
  ['vacuumDatabase', (a) => a.vacuumDatabase(), 'vacuum_database', {}],
  ['checkAdmin', (a) => a.checkAdmin(), 'check_admin', {}],
  ['getSystemInfo', (a) => a.getSystemInfo(), 'get_system_info', {}],
  ['getHardwareSnapshot', (a) => a.getHardwareSnapshot(), 'get_hardware_snapshot', {}],
  ['startHardwareMonitoring', (a) => a.startHardwareMonitoring(), 'start_hardware_monitoring', {}],
  ['stopHardwareMonitoring', (a) => a.stopHardwareMonitoring(), 'stop_hardware_monitoring', {}],
  ['scanSystem', (a) => a.scanSystem(), 'scan_system', {}],
  ['getTweakCategories', (a) => a.getTweakCategories(), 'get_tweak_categories', {}],
  ['getAvailableTweaks', (a) => a.getAvailableTweaks(), 'get_available_tweaks', {}],
  ['getTweakStatus', (a) => a.getTweakStatus('game-dvr'), 'get_tweak_status', { tweakId: 'game-dvr' }],
  ['applyTweak', (a) => a.applyTweak('game-dvr'), 'apply_tweak', { tweakId: 'game-dvr' }],
  ['restoreTweak', (a) => a.restoreTweak('game-dvr'), 'restore_tweak', { tweakId: 'game-dvr' }],
  ['getOptimisationHistory', (a) => a.getOptimisationHistory(), 'get_optimisation_history', {}],
  ['getOptimisationHistory', (a) => a.getOptimisationHistory({ offset: 200 }), 'get_optimisation_history', { offset: 200 }],
  ['getOptimisationHistory', (a) => a.getOptimisationHistory({ counts: true }), 'get_optimisation_history', { counts: true }],
  ['clearOptimisationHistory', (a) => a.clearOptimisationHistory(), 'clear_optimisation_history', {}],
  ['disableFullscreenOptimizations', (a) => a.disableFullscreenOptimizations(), 'disable_fullscreen_optimizations', {}],
  ['getOptimisationProfiles', (a) => a.getOptimisationProfiles(), 'get_optimisation_profiles', {}],
  [
    'createOptimisationProfile',
    (a) => a.createOptimisationProfile('Mine', 'For games', ['game-dvr']),
    'create_optimisation_profile',
    { name: 'Mine', description: 'For games', tweakIds: ['game-dvr'] },
  ],
  ['deleteOptimisationProfile', (a) => a.deleteOptimisationProfile('p1'), 'delete_optimisation_profile', { profileId: 'p1' }],
  ['applyOptimisationProfile', (a) => a.applyOptimisationProfile('p1'), 'apply_optimisation_profile', { profileId: 'p1' }],
  ['createRestorePoint', (a) => a.createRestorePoint('Before'), 'create_restore_point', { name: 'Before' }],
  ['restoreFromPoint', (a) => a.restoreFromPoint('r1'), 'restore_from_point', { pointId: 'r1' }],
  ['getServices', (a) => a.getServices(), 'get_services', {}],
  ['getScheduledTasks', (a) => a.getScheduledTasks(), 'get_scheduled_tasks', {}],
  ['manageService', (a) => a.manageService('DiagTrack', 'stop'), 'manage_service', { name: 'DiagTrack', action: 'stop' }],
  ['getStartupApps', (a) => a.getStartupApps(), 'get_startup_apps', {}],
  [
    'manageStartupApp',
    (a) => a.manageStartupApp('Updater', false, 'HKLM\\Software\\Microsoft\\Windows\\CurrentVersion\\Run'),
    'manage_startup_app',
    { name: 'Updater', enable: false, location: 'HKLM\\Software\\Microsoft\\Windows\\CurrentVersion\\Run' },
  ],
  ['getCleanupEstimates', (a) => a.getCleanupEstimates(), 'get_cleanup_estimates', {}],
  ['runCleanup', (a) => a.runCleanup(['temp_files']), 'run_cleanup', { categories: ['temp_files'] }],
  ['getPowerPlans', (a) => a.getPowerPlans(), 'get_power_plans', {}],
  ['setActivePowerPlan', (a) => a.setActivePowerPlan('g1'), 'set_active_power_plan', { planGuid: 'g1' }],
  ['createPowerPlan', (a) => a.createPowerPlan('Mine'), 'create_power_plan', { name: 'Mine' }],
  ['resetPowerPlans', (a) => a.resetPowerPlans(), 'reset_power_plans', {}],
  ['setBatterySaver', (a) => a.setBatterySaver(true), 'set_battery_saver', { enabled: true }],
  ['changeDns', (a) => a.changeDns('1.1.1.1', '1.0.0.1'), 'change_dns', { primary: '1.1.1.1', secondary: '1.0.0.1' }],
  ['restoreDns', (a) => a.restoreDns(), 'restore_dns', {}],
  ['runNetworkDiagnostics', (a) => a.runNetworkDiagnostics('ping'), 'run_network_diagnostics', { tool: 'ping' }],
  ['initAi', (a) => a.initAi(), 'init_ai', {}],
  ['askAi', (a) => a.askAi('hi', { cpu: 'x' }), 'ask_ai', { question: 'hi', context: { cpu: 'x' } }],
  ['analyzeAiIntent', (a) => a.analyzeAiIntent('hi', { cpu: 'x' }), 'analyze_ai_intent', { question: 'hi', context: { cpu: 'x' } }],
  ['getAiRecommendations', (a) => a.getAiRecommendations(), 'get_ai_recommendations', {}],
];

// The names the native command table registers, read from its sources.
function nativeCommands(): string[] {
  const dir = join(__dirname, '../../native/src/commands');
  const names = new Set<string>();
  for (const file of readdirSync(dir).filter((f) => f.endsWith('.cpp'))) {
    for (const m of readFileSync(join(dir, file), 'utf8').matchAll(/table\.add\("([a-z_]+)"/g)) names.add(m[1]);
  }
  return [...names].sort();
}

beforeEach(() => {
  fakeBridge.reset();
  vi.spyOn(console, 'warn').mockImplementation(() => undefined);
});

describe('command client', () => {
  it('has one function for each command the native side registers, and no other', () => {
    // A command with several shapes of call is listed once per shape.
    expect([...new Set(calls.map((c) => c[2]))].sort()).toEqual(nativeCommands());
    expect(Object.keys(api).sort()).toEqual([...new Set(calls.map((c) => c[0]))].sort());
  });

  it.each(calls)('%s sends %s with exactly its argument keys', async (_name, call, command, args) => {
    fakeBridge.withoutRecordedReplies().answer(command, null);
    await call(api);
    expect(fakeBridge.calls).toEqual([{ cmd: command, args }]);
  });

  it('leaves an optional argument out instead of sending it empty', async () => {
    fakeBridge.withoutRecordedReplies().answer('apply_tweak', null).answer('change_dns', null).answer('ask_ai', '');
    await api.applyTweak('game-dvr');
    await api.changeDns('1.1.1.1');
    await api.askAi('hi');
    expect(fakeBridge.calls.map((c) => c.args)).toEqual([{ tweakId: 'game-dvr' }, { primary: '1.1.1.1' }, { question: 'hi' }]);
  });

  it.each([
    ['a bare text', 'Unknown tweak: nope', 'Unknown tweak: nope'],
    ['an empty text', '', 'The command failed without saying why'],
    ['an object with a message', { message: 'Access denied' }, 'Access denied'],
    ['something unreadable', { code: 5 }, '{"code":5}'],
  ])('a failure given as %s rejects as one CommandError with readable text', async (_name, thrown, text) => {
    fakeBridge.answer('get_tweak_status', () => Promise.reject(thrown));
    const failure = await api.getTweakStatus('nope').then(
      () => null,
      (err: unknown) => err,
    );
    expect(failure).toBeInstanceOf(CommandError);
    expect(failure).toMatchObject({ message: text, command: 'get_tweak_status', skipped: false });
  });
});
