import LongName from '../../components/kit/LongName';
import Spinner from '../../components/ui/Spinner';
import type { ServiceAction } from '../../features/cleanup/cleanup.data';
import { isSystemService, serviceActionsFor, text } from '../../features/cleanup/cleanup';
import { useServices } from '../../features/cleanup/useServices';
import { ListHeading, ListTable, StateBadge } from './ListTable';

const actionLabel: Record<ServiceAction, string> = { start: 'Start', stop: 'Stop', manual: 'Manual', auto: 'Auto' };

export default function ServicesTab() {
  const { services, loading, reload: load, runAction, isBusy } = useServices();

  if (loading) return <Spinner label="Reading services" />;
  return (
    <section className="kesta-card" aria-label="Windows Services">
      <ListHeading title="Windows Services" summary={`${services.length} services on this system`} onRefresh={load} />
      <ListTable columns={['Service', 'Display Name', 'Startup', 'State', 'Actions']} count={services.length}>
        {services.map((service, i) => {
          const name = text(service?.Name);
          const state = text(service?.State);
          const startMode = text(service?.StartMode);
          const rowBusy = isBusy(name);
          return (
            <tr
              key={`${name}-${i}`}
              data-testid="service-row"
              data-name={name}
              data-state={state}
              data-start-mode={startMode}
            >
              <td className="font-mono !text-body-sm">
                <LongName text={name} className="min-w-[8rem]" />
                {isSystemService(name) && (
                  <span
                    className="kesta-badge-warning mt-1 block w-fit whitespace-nowrap font-sans"
                    title="Windows needs this service"
                  >
                    System
                  </span>
                )}
              </td>
              <td className="!text-body-sm">
                <LongName text={text(service?.DisplayName)} className="min-w-[8rem]" />
              </td>
              <td className="!text-body-sm">{startMode}</td>
              <td>
                <StateBadge good={state === 'Running'}>{state}</StateBadge>
              </td>
              <td>
                {/* The actions stand side by side where the window allows: the
                    names give way first. */}
                <div className="flex flex-wrap gap-1 xl:flex-nowrap">
                  {serviceActionsFor(state, startMode).map((action) => (
                  <button
                    key={action}
                    type="button"
                    className="kesta-btn-ghost kesta-btn-sm"
                    disabled={rowBusy || name === ''}
                    onClick={() => void runAction(name, action)}
                    aria-label={`${actionLabel[action]} ${name}`}
                  >
                    {actionLabel[action]}
                  </button>
                ))}
                </div>
              </td>
            </tr>
          );
        })}
      </ListTable>
    </section>
  );
}
