// The one road from the pages to the native commands: one function per
// command, its arguments and its reply type written here and nowhere else.
//
// Every failure reaches the caller in one form, a rejected CommandError whose
// message is the command's own text (what the user is shown). Outside the
// application window nothing is sent; the development server answers the
// commands that have a preview with sample data, and the shipped bundle has
// none, so it can never report a made-up success.
import { BRIDGE_UNAVAILABLE, IS_APP_WINDOW, errorText, invoke } from '../lib/bridge';
import type {
  AIAnalysisResponse,
  AIRecommendation,
  BatterySaverState,
  CategoryRecord,
  CleanupEstimates,
  CleanupResult,
  DatabaseExport,
  HistoryCounts,
  NetworkDiagnostics,
  OptimisationRecord,
  PowerPlanInfo,
  ProfileRunReply,
  RestoreFromPointReply,
  RestorePointReply,
  ScanResult,
  ScheduledTaskRecord,
  ServiceRecord,
  StartupApp,
  StoredProfileRow,
  SystemInfo,
  TweakRecord,
  TweakReply,
  TweakStatus,
} from './types';

type Preview = typeof import('./preview');

export class CommandError extends Error {
  readonly command: string;
  // True when nothing was sent because the page runs outside the application.
  readonly skipped: boolean;
  constructor(command: string, text: string, skipped = false) {
    super(text);
    this.name = 'CommandError';
    this.command = command;
    this.skipped = skipped;
  }
}

const loadPreview: (() => Promise<Preview>) | null = import.meta.env.DEV ? () => import('./preview') : null;

type Args = Record<string, unknown>;

async function send<T>(command: string, args?: Args, preview?: (p: Preview) => T): Promise<T> {
  if (!IS_APP_WINDOW) {
    console.info(`Not running inside the app: ${command} was not sent`);
    if (preview && loadPreview) return preview(await loadPreview());
    throw new CommandError(command, BRIDGE_UNAVAILABLE, true);
  }
  try {
    return await invoke<T>(command, args);
  } catch (err) {
    const text = errorText(err);
    console.warn(`Command ${command} failed:`, text);
    throw new CommandError(command, text);
  }
}

// Optional arguments are left out rather than sent as undefined or null,
// since a present key is read by the command.
function withOptional(args: Args, optional: Args): Args {
  const out = { ...args };
  for (const [key, value] of Object.entries(optional)) if (value !== undefined) out[key] = value;
  return out;
}

// The 200 newest history rows after skipping `offset` of them; or, asked
// for `counts`, the counters of the whole history.
function getOptimisationHistory(query?: { offset?: number }): Promise<OptimisationRecord[]>;
function getOptimisationHistory(query: { counts: true }): Promise<HistoryCounts>;
function getOptimisationHistory(query: { offset?: number; counts?: true } = {}): Promise<OptimisationRecord[] | HistoryCounts> {
  if (query.counts) return send<HistoryCounts>('get_optimisation_history', { counts: true }, (p) => p.previewHistoryCounts());
  return send<OptimisationRecord[]>('get_optimisation_history', withOptional({}, { offset: query.offset }), (p) =>
    p.previewHistory(query.offset),
  );
}

export const api = {
  // Application core
  finishSplash: () => send<null>('finish_splash'),
  exportDatabase: () => send<DatabaseExport>('export_database'),
  vacuumDatabase: () => send<null>('vacuum_database'),

  // System information and hardware
  checkAdmin: () => send<boolean>('check_admin'),
  // `freshNetwork`: the network figures are read from Windows for this call
  // rather than reused from a recent snapshot.
  getSystemInfo: (options: { freshNetwork?: true } = {}) =>
    send<SystemInfo>('get_system_info', withOptional({}, { freshNetwork: options.freshNetwork }), (p) => p.previewSystemInfo()),
  getHardwareSnapshot: () => send<SystemInfo>('get_hardware_snapshot', undefined, (p) => p.previewSystemInfo()),
  startHardwareMonitoring: () => send<null>('start_hardware_monitoring'),
  stopHardwareMonitoring: () => send<null>('stop_hardware_monitoring'),
  scanSystem: () => send<ScanResult>('scan_system', undefined, (p) => p.previewScan()),

  // Tweaks
  getTweakCategories: () => send<CategoryRecord[]>('get_tweak_categories', undefined, (p) => p.previewCategories()),
  getAvailableTweaks: () => send<TweakRecord[]>('get_available_tweaks', undefined, (p) => p.previewTweaks()),
  getTweakStatus: (tweakId: string) =>
    send<TweakStatus>('get_tweak_status', { tweakId }, (p) => p.previewTweakStatus()),
  // The command writes the catalogue's recommended value; its optional
  // `value` argument changes nothing, so none is sent.
  applyTweak: (tweakId: string) => send<TweakReply>('apply_tweak', { tweakId }, (p) => p.previewApplied(tweakId)),
  // With `historyId`, back to the value that history row found before its
  // change rather than to the Windows default.
  restoreTweak: (tweakId: string, historyId?: string) =>
    send<TweakReply>('restore_tweak', withOptional({ tweakId }, { historyId }), (p) => p.previewRestored(tweakId)),
  getOptimisationHistory,
  clearOptimisationHistory: () => send<number>('clear_optimisation_history'),
  disableFullscreenOptimizations: () => send<string>('disable_fullscreen_optimizations'),

  // Profiles and restore points
  getOptimisationProfiles: () => send<StoredProfileRow[]>('get_optimisation_profiles'),
  createOptimisationProfile: (name: string, description: string, tweakIds: readonly string[]) =>
    send<null>('create_optimisation_profile', { name, description, tweakIds }),
  deleteOptimisationProfile: (profileId: string) => send<null>('delete_optimisation_profile', { profileId }),
  applyOptimisationProfile: (profileId: string) => send<ProfileRunReply>('apply_optimisation_profile', { profileId }),
  createRestorePoint: (name: string) =>
    send<RestorePointReply>('create_restore_point', { name }, (p) => p.previewRestorePoint()),
  restoreFromPoint: (pointId: string) =>
    send<RestoreFromPointReply>('restore_from_point', { pointId }, (p) => p.previewRestoreFromPoint()),

  // Maintenance tools
  getServices: () => send<ServiceRecord[]>('get_services'),
  getScheduledTasks: () => send<ScheduledTaskRecord[]>('get_scheduled_tasks'),
  manageService: (name: string, action: string) => send<null>('manage_service', { name, action }),
  getStartupApps: () => send<StartupApp[]>('get_startup_apps'),
  // `location` as get_startup_apps lists it: the approval is written in that hive.
  manageStartupApp: (name: string, enable: boolean, location: string) =>
    send<null>('manage_startup_app', { name, enable, location }),
  getCleanupEstimates: () => send<CleanupEstimates>('get_cleanup_estimates'),
  runCleanup: (categories: readonly string[]) =>
    send<CleanupResult>('run_cleanup', { categories }, (p) => p.previewCleanup([...categories])),

  // Power and network
  getPowerPlans: () => send<PowerPlanInfo[]>('get_power_plans'),
  setActivePowerPlan: (planGuid: string) => send<null>('set_active_power_plan', { planGuid }),
  createPowerPlan: (name: string) => send<PowerPlanInfo>('create_power_plan', { name }),
  resetPowerPlans: () => send<null>('reset_power_plans'),
  setBatterySaver: (enabled: boolean) => send<BatterySaverState>('set_battery_saver', { enabled }),
  changeDns: (primary: string, secondary?: string) =>
    send<null>('change_dns', withOptional({ primary }, { secondary })),
  restoreDns: () => send<null>('restore_dns'),
  // `tool` names the page's tool that asked; every tool runs the same checks.
  runNetworkDiagnostics: (tool?: string) =>
    send<NetworkDiagnostics>('run_network_diagnostics', withOptional({}, { tool })),

  // Assistant
  initAi: () => send<boolean>('init_ai'),
  askAi: (question: string, context?: Args) =>
    send<string>('ask_ai', withOptional({ question }, { context }), (p) => p.previewAnswer(question)),
  analyzeAiIntent: (question: string, context?: Args) =>
    send<AIAnalysisResponse>('analyze_ai_intent', withOptional({ question }, { context })),
  getAiRecommendations: () =>
    send<AIRecommendation[]>('get_ai_recommendations', undefined, (p) => p.previewRecommendations()),
} as const;

export type Api = typeof api;
