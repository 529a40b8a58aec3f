import { AlertTriangle, RefreshCw, Sparkles } from 'lucide-react';
import { useCallback, useEffect, useState } from 'react';
import { api } from '../../api/client';
import { useLatestRequest } from '../../api/latestRequest';
import type { ScheduledTaskRecord } from '../../api/types';
import EmptyState from '../../components/ui/EmptyState';
import Spinner from '../../components/ui/Spinner';
import { errorText } from '../../lib/bridge';
import { taskState, text } from '../CleanPC.logic';

export default function TasksTab() {
  const reads = useLatestRequest();
  const [tasks, setTasks] = useState<ScheduledTaskRecord[]>([]);
  const [error, setError] = useState<string | null>(null);
  const [loading, setLoading] = useState(true);

  const load = useCallback(async () => {
    const request = reads.begin();
    setLoading(true);
    try {
      const list = await api.getScheduledTasks();
      if (!request.isCurrent()) return;
      setTasks(Array.isArray(list) ? list : []);
      setError(null);
    } catch (err) {
      if (!request.isCurrent()) return;
      setTasks([]);
      setError(errorText(err));
    }
    setLoading(false);
  }, [reads]);

  useEffect(() => {
    void load();
  }, [load]);

  if (loading) return <Spinner label="Reading scheduled tasks" />;
  return (
    <section className="kesta-card" aria-label="Scheduled Tasks">
      <div className="mb-4 flex items-center justify-between gap-4">
        <div>
          <h2 className="text-heading-md font-semibold">Scheduled Tasks</h2>
          <p className="text-body-sm text-kesta-text-muted">{tasks.length} non-Microsoft scheduled tasks</p>
        </div>
        <button type="button" className="kesta-btn-secondary kesta-btn-sm" onClick={() => void load()}>
          <RefreshCw className="h-4 w-4" aria-hidden />
          Refresh
        </button>
      </div>
      {error !== null ? (
        <EmptyState icon={AlertTriangle} title="Scheduled tasks could not be read" description={error} />
      ) : tasks.length === 0 ? (
        <EmptyState
          icon={Sparkles}
          title="No Custom Tasks"
          description="No non-Microsoft scheduled tasks were found on this system."
        />
      ) : (
        <div className="max-h-[520px] overflow-auto">
          <table className="kesta-table">
            <thead>
              <tr>
                <th>Task</th>
                <th>Path</th>
                <th>State</th>
                <th>Author</th>
              </tr>
            </thead>
            <tbody>
              {tasks.map((task, i) => {
                const state = taskState(task?.State);
                const author = text(task?.Author);
                return (
                  <tr key={`${text(task?.TaskPath)}${text(task?.TaskName)}-${i}`} data-testid="task-row">
                    <td className="break-all !text-body-sm">{text(task?.TaskName)}</td>
                    <td className="break-all font-mono !text-body-sm">{text(task?.TaskPath)}</td>
                    <td>
                      <span className={state === 'Ready' ? 'kesta-badge-success' : 'kesta-badge-dim'}>{state}</span>
                    </td>
                    <td className="!text-body-sm">{author === '' ? '—' : author}</td>
                  </tr>
                );
              })}
            </tbody>
          </table>
        </div>
      )}
    </section>
  );
}
