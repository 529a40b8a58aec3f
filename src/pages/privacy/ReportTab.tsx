import { Check, Copy, Download, FileCode } from 'lucide-react';
import { downloadJson, downloadText } from '../../lib/download';
import { PRIVACY_CATEGORIES, REPORT_HTML_FILE, REPORT_JSON_FILE, type PrivacyCategoryId } from '../Privacy.data';
import { buildReport, reportHtml } from '../Privacy.report';

export default function ReportTab({ report, onCopy }: { report: ReturnType<typeof buildReport>; onCopy: () => void }) {
  return (
    <div className="space-y-4">
      <p className="text-body-sm text-kesta-text-muted" data-testid="report-coverage">
        {report.coverage}; the score and counts below cover only those.
      </p>
      <div className="kesta-grid-3">
        {REPORT_GROUPS.map((g) => (
          <section key={g.title} className="kesta-card space-y-2" aria-label={g.title}>
            <h2 className="font-semibold">{g.title}</h2>
            <ul className="space-y-1.5 text-body-sm">
              {g.withScore && (
                <li className="flex items-center gap-2">
                  <Check className="h-4 w-4 text-kesta-success" aria-hidden />
                  Privacy Score: {report.privacyScore}%
                </li>
              )}
              {g.withScore && <li className="pl-6 text-kesta-text-muted">{report.recommended}</li>}
              {g.categories.map((id) => {
                const name = categoryName(id);
                return (
                  <li key={id} className="flex items-start gap-2" data-testid="report-category">
                    <Check className="mt-0.5 h-4 w-4 shrink-0 text-kesta-success" aria-hidden />
                    {name}: {report.categories[name]}
                  </li>
                );
              })}
            </ul>
          </section>
        ))}
      </div>
      <section className="kesta-card space-y-3" aria-label="Export Privacy Report">
        <h2 className="font-semibold">Export Privacy Report</h2>
        <div className="flex flex-wrap gap-2">
          <button type="button" className="kesta-btn-primary" onClick={() => downloadJson(REPORT_JSON_FILE, report)}>
            <Download className="h-4 w-4" aria-hidden />
            Export JSON
          </button>
          <button type="button" className="kesta-btn-secondary" onClick={() => downloadText(REPORT_HTML_FILE, reportHtml(report), 'text/html')}>
            <FileCode className="h-4 w-4" aria-hidden />
            Export HTML
          </button>
          <button type="button" className="kesta-btn-secondary" onClick={onCopy}>
            <Copy className="h-4 w-4" aria-hidden />
            Copy to Clipboard
          </button>
        </div>
      </section>
    </div>
  );
}

const REPORT_GROUPS: { title: string; categories: PrivacyCategoryId[]; withScore?: boolean }[] = [
  { title: 'Data Collection Summary', categories: ['telemetry', 'advertising', 'location'], withScore: true },
  { title: 'Device Access', categories: ['camera', 'microphone', 'account'] },
  { title: 'Other Categories', categories: ['diagnostics', 'ink', 'speech', 'activity'] },
];

const categoryName = (id: PrivacyCategoryId) => PRIVACY_CATEGORIES.find((c) => c.id === id)?.name ?? id;
