import { Power } from 'lucide-react';
import LongName from '../../components/kit/LongName';
import Spinner from '../../components/ui/Spinner';
import Switch from '../../components/ui/Switch';
import { NEEDS_ADMIN } from '../../features/tweaks/TweakRow';
import { useAppStore } from '../../store/appStore';
import { ListTable, StateBadge } from './ListTable';
import { needsAdminToSwitch, startupKey, startupSwitchRefusal, type CleanPCState } from '../../features/cleanup/useCleanPC';

export default function StartupTab({ page }: { page: CleanPCState }) {
  const { startupApps, startupError, startupRead } = page;
  const isAdmin = useAppStore((s) => s.isAdmin);
  return (
    <section className="kesta-card" aria-label="Startup Applications">
      <h2 className="text-heading-md font-semibold">Startup Applications</h2>
      <p className="mb-4 text-body-sm text-kesta-text-muted">
        Manage applications that start with Windows (read from the registry)
      </p>
      {!startupRead ? (
        <Spinner label="Reading startup entries" />
      ) : (
        <ListTable
          columns={['Application', 'Location', 'Status', 'Action', { label: 'Change', hidden: true }]}
          count={startupApps.length}
          error={startupError}
          errorTitle="Startup entries could not be read"
          empty={{ icon: Power, title: 'No Startup Applications', description: 'No applications are registered to launch with Windows.' }}
          bounded={false}
        >
          {startupApps.map((app) => {
            const busy = page.isStartupBusy(startupKey(app));
            // An entry no switch can change says why; one that only needs
            // rights says so when they are missing.
            const why = startupSwitchRefusal(app) ?? (!isAdmin && needsAdminToSwitch(app) ? NEEDS_ADMIN : null);
            const blocked = why !== null;
            return (
              <tr key={startupKey(app)} data-testid="startup-row" data-name={app.name} data-enabled={app.enabled}>
                <td className="font-medium">
                  <LongName text={app.name} className="min-w-[9rem]" />
                </td>
                {/* The table's own cell size would win over a plain utility. */}
                <td className="font-mono !text-xs">
                  <LongName text={app.location} lines={3} path className="min-w-[8rem]" testId="startup-location" />
                </td>
                <td>
                  <StateBadge good={app.enabled}>{app.enabled ? 'Enabled' : 'Disabled'}</StateBadge>
                </td>
                <td>
                  <Switch
                    checked={app.enabled}
                    onChange={() => void page.toggleStartup(app)}
                    label={`${app.name} starts with Windows`}
                    busy={busy}
                    disabled={blocked}
                  />
                </td>
                <td>
                  <button
                    type="button"
                    className="kesta-btn-ghost kesta-btn-sm"
                    disabled={busy || blocked}
                    onClick={() => void page.toggleStartup(app)}
                    aria-label={`${app.enabled ? 'Disable' : 'Enable'} ${app.name}`}
                    title={why ?? undefined}
                  >
                    {app.enabled ? 'Disable' : 'Enable'}
                  </button>
                  {why !== null && (
                    <p
                      className="mt-1 text-body-xs text-kesta-text-muted"
                      data-testid={why === NEEDS_ADMIN ? 'startup-needs-admin' : 'startup-not-switchable'}
                    >
                      {why}
                    </p>
                  )}
                </td>
              </tr>
            );
          })}
        </ListTable>
      )}
    </section>
  );
}
