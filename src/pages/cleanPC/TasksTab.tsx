import { Sparkles } from 'lucide-react';
import Spinner from '../../components/ui/Spinner';
import { taskState, text } from '../../features/cleanup/cleanup';
import { useScheduledTasks } from '../../features/cleanup/useScheduledTasks';
import { ListHeading, ListTable, StateBadge } from './ListTable';

export default function TasksTab() {
  const { tasks, error, loading, reload: load } = useScheduledTasks();

  if (loading) return <Spinner label="Reading scheduled tasks" />;
  return (
    <section className="kesta-card" aria-label="Scheduled Tasks">
      <ListHeading title="Scheduled Tasks" summary={`${tasks.length} non-Microsoft scheduled tasks`} onRefresh={load} />
      <ListTable
        columns={['Task', 'Path', 'State', 'Author']}
        count={tasks.length}
        error={error}
        errorTitle="Scheduled tasks could not be read"
        empty={{ icon: Sparkles, title: 'No Custom Tasks', description: 'No non-Microsoft scheduled tasks were found on this system.' }}
      >
        {tasks.map((task, i) => {
          const state = taskState(task?.State);
          const author = text(task?.Author);
          return (
            <tr key={`${text(task?.TaskPath)}${text(task?.TaskName)}-${i}`} data-testid="task-row">
              <td className="break-all !text-body-sm">{text(task?.TaskName)}</td>
              <td className="break-all font-mono !text-body-sm">{text(task?.TaskPath)}</td>
              <td>
                <StateBadge good={state === 'Ready'}>{state}</StateBadge>
              </td>
              <td className="!text-body-sm">{author === '' ? '—' : author}</td>
            </tr>
          );
        })}
      </ListTable>
    </section>
  );
}
