import { api } from '../../api/client';

// What the Network Optimiser changes and runs: the system DNS servers (set,
// or handed back to the network) and the connection checks.
export const changeDns = (primary: string, secondary?: string) => api.changeDns(primary, secondary);
export const restoreDns = () => api.restoreDns();
export const runNetworkDiagnostics = () => api.runNetworkDiagnostics();
