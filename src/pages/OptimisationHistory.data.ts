export const STATUS_OPTIONS = [
  { value: 'all', label: 'All Statuses' },
  { value: 'success', label: 'Successful' },
  { value: 'failed', label: 'Failed' },
  { value: 'rolled-back', label: 'Rolled Back' },
] as const;

export const COLUMNS = ['Tweak', 'Category', 'Change', 'When', 'Status'] as const;

export const NO_RECORDS_TITLE = 'No Records Found';
export const NO_RECORDS_TEXT = 'Try adjusting your search or filters, or apply some tweaks first.';
export const TRANSPARENCY_TITLE = 'Full Transparency';
export const TRANSPARENCY_TEXT =
  'Every tweak application, restoration, and failure is permanently recorded here and in the local SQLite database. Nothing changes on your system without a trace.';
