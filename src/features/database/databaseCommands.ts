import { api } from '../../api/client';

// What the Settings page does with the app's own database: read it whole
// (for the counts and the backup), compact it, and empty the history.
export const exportDatabase = () => api.exportDatabase();
export const vacuumDatabase = () => api.vacuumDatabase();
export const clearOptimisationHistory = () => api.clearOptimisationHistory();
