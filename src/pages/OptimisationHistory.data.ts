export const STATUS_OPTIONS = [
  { value: 'all', label: 'All Statuses' },
  { value: 'success', label: 'Successful' },
  { value: 'failed', label: 'Failed' },
  { value: 'rolled-back', label: 'Rolled Back' },
  { value: 'restored', label: 'Restored' },
] as const;


export const COLUMNS = ['Tweak', 'Category', 'Change', 'When', 'Status'] as const;

export const NO_RECORDS_TITLE = 'No Records Found';
export const NO_RECORDS_TEXT = 'Try adjusting your search or filters, or apply some tweaks first.';
export const TRANSPARENCY_TITLE = 'Full Transparency';
// Say exactly what the history holds: the registry changes of tweaks,
// whichever way they were made, failures included, and the assistant's
// fullscreen switch; the other tools keep no rows here.
export const HISTORY_SUBTITLE = 'Every tweak change Quillbright has made, and the fullscreen optimisation switch';
export const TRANSPARENCY_TEXT =
  "Every tweak change Quillbright makes is recorded here and in the local SQLite database, failed attempts included: tweaks applied or rolled back one at a time, with a profile or from a restore point, and the assistant's Turn Off Fullscreen Optimizations. Other changes are not recorded in this history: DNS servers, power plans, services, startup entries and disk cleanups.";
