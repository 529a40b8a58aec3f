import { Download, Upload } from 'lucide-react';
import type { Profile } from '../../features/profiles/profiles.data';

interface Props {
  custom: readonly Profile[];
  importText: string;
  onImportText: (text: string) => void;
  exported: string;
  working: boolean;
  onImport: () => void;
  onImportFile: (file: File) => void;
  onExportList: (list: readonly Profile[], label: string) => void;
}

export default function ImportExportTab({ custom, importText, onImportText, exported, working, onImport, onImportFile, onExportList }: Props) {
  return (
    <div className="kesta-grid-2">
      <section className="kesta-card min-w-0 space-y-3" aria-label="Import Profile">
        <h2 className="text-heading-md font-semibold">Import Profile</h2>
        <p className="text-body-sm text-kesta-text-muted">Paste a profile JSON exported from Quillbright</p>
        <textarea
          className="kesta-input font-mono text-xs"
          rows={10}
          aria-label="Profile JSON to import"
          value={importText}
          placeholder={'{ "name": "My Profile", "tweaks": ["game-mode", ...] }'}
          onChange={(e) => onImportText(e.target.value)}
        />
        <button type="button" className="kesta-btn-primary w-full" disabled={importText.trim() === '' || working} onClick={onImport}>
          <Upload className="h-4 w-4" aria-hidden />
          Import Profile
        </button>
        <label className="block space-y-1.5">
          <span className="text-body-sm text-kesta-text-muted">Or import an exported file</span>
          <input
            type="file"
            accept=".json,application/json,text/plain"
            className="kesta-input w-full min-w-0 text-xs"
            aria-label="Profile file to import"
            disabled={working}
            onChange={(e) => {
              const file = e.currentTarget.files?.[0];
              // The same file chosen again is a new choice.
              e.currentTarget.value = '';
              if (file) onImportFile(file);
            }}
          />
        </label>
      </section>
      <section className="kesta-card min-w-0 space-y-3" aria-label="Export Profiles">
        <h2 className="text-heading-md font-semibold">Export Profiles</h2>
        <p className="text-body-sm text-kesta-text-muted">Export your custom profiles to share or backup</p>
        <button type="button" className="kesta-btn-secondary w-full" onClick={() => onExportList(custom, 'All custom profiles')}>
          <Download className="h-4 w-4" aria-hidden />
          Export All Custom Profiles
        </button>
        {custom.length > 0 && (
          <select
            className="kesta-input w-full min-w-0"
            aria-label="Export a single profile"
            value=""
            onChange={(e) => {
              const p = custom.find((c) => c.id === e.target.value);
              if (p) onExportList([p], `"${p.name}"`);
            }}
          >
            <option value="" disabled>
              Export a single profile…
            </option>
            {custom.map((c) => (
              <option key={c.id} value={c.id}>
                {c.name}
              </option>
            ))}
          </select>
        )}
        {exported && (
          <textarea
            className="kesta-input font-mono text-xs"
            rows={8}
            readOnly
            aria-label="Exported profile JSON"
            value={exported}
            onClick={(e) => e.currentTarget.select()}
          />
        )}
      </section>
    </div>
  );
}
