// The calls whose replies replies.json holds, run in this order on a fresh
// data folder (a new simulated PC): scripts/record-fixtures.mjs records them
// and tests/e2e/reply-shapes.test.mjs makes them again on the running
// program, so that together they reach every command. Each is [fixture key,
// command, arguments]; arguments may be a function of the replies so far
// (keyed as here), for a call that needs an id an earlier one answered. The
// assistant's calls stay together after init_ai, which loads it for them.
export const replyCalls = [
  ['check_admin', 'check_admin'],
  ['get_system_info', 'get_system_info'],
  ['get_hardware_snapshot', 'get_hardware_snapshot'],
  ['start_hardware_monitoring', 'start_hardware_monitoring'],
  ['stop_hardware_monitoring', 'stop_hardware_monitoring'],
  ['get_tweak_categories', 'get_tweak_categories'],
  ['get_available_tweaks', 'get_available_tweaks'],
  ['get_tweak_status:game-mode', 'get_tweak_status', { tweakId: 'game-mode' }],
  ['get_tweak_status:menu-show-delay', 'get_tweak_status', { tweakId: 'menu-show-delay' }],
  ['apply_tweak:menu-show-delay', 'apply_tweak', { tweakId: 'menu-show-delay' }],
  ['restore_tweak:menu-show-delay', 'restore_tweak', { tweakId: 'menu-show-delay' }],
  ['disable_fullscreen_optimizations', 'disable_fullscreen_optimizations'],
  ['get_optimisation_history', 'get_optimisation_history'],
  ['get_optimisation_history:counts', 'get_optimisation_history', { counts: true }],
  ['create_optimisation_profile', 'create_optimisation_profile',
    { name: 'Fixture profile', description: 'Recorded', tweakIds: ['game-mode'] }],
  ['get_optimisation_profiles', 'get_optimisation_profiles'],
  ['apply_optimisation_profile', 'apply_optimisation_profile',
    (r) => ({ profileId: r.get_optimisation_profiles.find((p) => p.name === 'Fixture profile').id })],
  ['delete_optimisation_profile', 'delete_optimisation_profile',
    (r) => ({ profileId: r.get_optimisation_profiles.find((p) => p.name === 'Fixture profile').id })],
  ['create_restore_point', 'create_restore_point', { name: 'Fixture point' }],
  ['restore_from_point', 'restore_from_point', (r) => ({ pointId: r.create_restore_point.id })],
  ['scan_system', 'scan_system'],
  ['get_power_plans', 'get_power_plans'],
  ['set_active_power_plan', 'set_active_power_plan', (r) => ({ planGuid: r.get_power_plans[0].guid })],
  ['create_power_plan', 'create_power_plan', { name: 'Fixture plan' }],
  ['reset_power_plans', 'reset_power_plans'],
  ['set_battery_saver', 'set_battery_saver', { enabled: true }],
  ['change_dns', 'change_dns', { primary: '1.1.1.1', secondary: '1.0.0.1' }],
  ['restore_dns', 'restore_dns'],
  ['run_network_diagnostics', 'run_network_diagnostics'],
  ['get_services', 'get_services'],
  ['manage_service', 'manage_service', (r) => ({ name: r.get_services[0].Name, action: 'manual' })],
  ['get_scheduled_tasks', 'get_scheduled_tasks'],
  ['get_startup_apps', 'get_startup_apps'],
  ['manage_startup_app', 'manage_startup_app', (r) => {
    const entry = r.get_startup_apps[0];
    return { name: entry.name, enable: !entry.enabled, location: entry.location };
  }],
  ['get_cleanup_estimates', 'get_cleanup_estimates'],
  ['run_cleanup', 'run_cleanup', { categories: ['temp_files'] }],
  ['init_ai', 'init_ai'],
  ['analyze_ai_intent:cleanup', 'analyze_ai_intent', { question: 'Clean up disk space' }],
  ['analyze_ai_intent:hello', 'analyze_ai_intent', { question: 'hello' }],
  ['get_ai_recommendations', 'get_ai_recommendations'],
  ['ask_ai', 'ask_ai', { question: 'Why is my PC slow?' }],
  ['export_database', 'export_database'],
  ['clear_optimisation_history', 'clear_optimisation_history'],
  ['vacuum_database', 'vacuum_database'],
  ['finish_splash', 'finish_splash'],
];

// The arguments of a call, given the replies so far.
export function callArgs(args, replies) {
  return typeof args === 'function' ? args(replies) : args;
}
