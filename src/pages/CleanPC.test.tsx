// @vitest-environment jsdom
import { fireEvent, screen, waitFor, within } from '@testing-library/react';
import { describe, expect, it } from 'vitest';
import { reply, type Deferred, type FakeBridge } from '../../tests/unit/support/fakeBridge';
import { renderPage } from '../../tests/unit/support/renderPage';
import type { CleanupEstimates, ScheduledTaskRecord, StartupApp } from '../api/types';
import type { SystemInfo } from '../api/types';
import { canClean, cleanQuestion, serviceActionsFor, serviceQuestion, taskState } from '../features/cleanup/cleanup';

const estimate = (id: string) => screen.getByTestId(`estimate-${id}`).textContent;
const cleanButton = () => screen.getByRole('button', { name: /Clean Selected|Cleaning/ }) as HTMLButtonElement;

// Folders that a cleanup empties: the estimates read what is left.
function cleanableMachine(bridge: FakeBridge) {
  const sizes = reply<CleanupEstimates>('get_cleanup_estimates');
  bridge.answer('get_cleanup_estimates', () => ({ ...sizes }));
  bridge.answer('run_cleanup', ({ categories }: Record<string, unknown>) => {
    let freed = 0;
    for (const id of categories as string[]) {
      const held = sizes[id];
      freed += typeof held === 'number' ? held : 0;
      sizes[id] = 0;
    }
    return {
      freedSpace: freed,
      cleanedItems: [{ category: 'Temporary Files', count: 9, size: freed }],
      errors: [],
      notRemoved: [],
    };
  });
}

describe('system cleaner', () => {
  it('reads "Calculating..." until the estimates come, then their sizes and the ticked sum', async () => {
    let deferred: Deferred | undefined;
    const page = await renderPage('/clean-pc', {
      bridge: (b) => {
        deferred = b.defer('get_cleanup_estimates');
      },
    });
    await deferred!.invoked;
    expect(estimate('temp_files')).toBe('Calculating...');
    expect(screen.getByTestId('selected-size').textContent).toBe('0 B');
    deferred!.resolve({ temp_files: 1536, recycle_bin: 2097152, prefetch: 0, thumbnails: 1023 });
    await page.flush();
    expect(['temp_files', 'recycle_bin', 'prefetch', 'logs'].map(estimate)).toEqual(['1.5 KB', '2 MB', '0 B', '0 B']);
    expect(screen.getByTestId('selected-size').textContent).toBe(`${Number(((1536 + 2097152 + 1023) / 1048576).toFixed(2))} MB`);
  });

  it('says why a category left alone reads 0 B, before anything is cleaned', async () => {
    const page = await renderPage('/clean-pc', {
      bridge: (b) =>
        b.answer('get_cleanup_estimates', {
          ...reply<CleanupEstimates>('get_cleanup_estimates'),
          temp_files: 0,
          notMeasured: [
            { category: 'temp_files', folder: 'C:\\Users\\User\\Documents\\', reason: 'TEMP or TMP names it, and it is not a temporary folder' },
          ],
        }),
    });
    await waitFor(() => expect(estimate('temp_files')).toBe('0 B'));
    expect(screen.getByTestId('not-measured-temp_files').textContent).toBe(
      'Not cleaned: C:\\Users\\User\\Documents\\ (TEMP or TMP names it, and it is not a temporary folder)',
    );
    expect(screen.queryByTestId('not-measured-prefetch')).toBeNull();
    await page.flush();
  });

  it('reads "N/A" when the estimates fail, and asks with the size not known', async () => {
    const page = await renderPage('/clean-pc', {
      bridge: (b) => b.reject('get_cleanup_estimates', 'task 7 panicked'),
      dialogs: { confirm: [false] },
    });
    await waitFor(() => expect(estimate('thumbnails')).toBe('N/A'));
    fireEvent.click(cleanButton());
    await waitFor(() => expect(page.asked.confirm).toHaveLength(1));
    expect(page.asked.confirm[0]).toContain('(size not known yet)');
  });

  it('Cancel on the question cleans nothing and keeps the estimates', async () => {
    const page = await renderPage('/clean-pc', { bridge: cleanableMachine, dialogs: { confirm: [false] } });
    await waitFor(() => expect(estimate('recycle_bin')).toBe('4.55 MB'));
    fireEvent.click(cleanButton());
    await waitFor(() => expect(page.asked.confirm).toHaveLength(1));
    const question = page.asked.confirm[0];
    expect(question).toBe(
      'Clean Temporary Files, Recycle Bin, Prefetch Files and Thumbnail Cache (7.97 MB)?\n\n' +
        'The files are deleted for good. Emptying the Recycle Bin cannot be undone.',
    );
    await page.flush();
    expect(page.bridge.commands()).not.toContain('run_cleanup');
    // Read again at the click, so the question names what is there now.
    expect(page.bridge.callsOf('get_cleanup_estimates')).toHaveLength(2);
    expect(page.notifications()).toEqual([]);
    expect(screen.queryByText(/reversible/)).toBeNull();
  });

  it('OK cleans the ticked categories in table order, then reads the estimates again', async () => {
    const page = await renderPage('/clean-pc', { bridge: cleanableMachine, dialogs: { confirm: [true] } });
    await waitFor(() => expect(estimate('temp_files')).toBe('962.13 KB'));
    fireEvent.click(screen.getByLabelText(/^Recycle Bin/));
    fireEvent.click(screen.getByLabelText(/^System Logs/));
    fireEvent.click(cleanButton());
    await waitFor(() => expect(page.notifications()).toHaveLength(1));
    expect(page.asked.confirm[0]).not.toContain('Recycle Bin');
    expect(page.bridge.callsOf('run_cleanup')).toEqual([{ categories: ['temp_files', 'prefetch', 'thumbnails', 'logs'] }]);
    const freed = 985222 + 506290 + 2102328 + 588874;
    expect(page.notifications()[0]).toMatchObject({ type: 'success', title: 'Cleanup Complete', message: `Freed 3.99 MB` });
    expect(screen.getByTestId('freed').textContent).toBe('Freed 3.99 MB');
    expect(freed).toBe(4182714);
    await waitFor(() => expect(estimate('temp_files')).toBe('0 B'));
    expect(estimate('recycle_bin')).toBe('4.55 MB');
    expect(page.bridge.callsOf('get_cleanup_estimates')).toHaveLength(3);
  });

  it.each([
    [
      'with errors warns with them',
      (b: FakeBridge) =>
        b.answer('run_cleanup', { freedSpace: 1024, cleanedItems: [], errors: ['Recycle Bin: Access is denied.'] }),
      { type: 'warning', title: 'Cleanup Finished with Errors', message: 'Freed 1 KB. Recycle Bin: Access is denied.' },
    ],
    [
      'that could not remove everything warns with what stayed, per folder and why',
      (b: FakeBridge) =>
        b.answer('run_cleanup', {
          freedSpace: 2048,
          cleanedItems: [{ category: 'Temporary Files', count: 3, size: 2048 }],
          errors: [],
          notRemoved: [
            { category: 'Temporary Files', folder: 'C:\\Windows\\Temp', count: 2, size: 3072, reason: 'in use by another program' },
            { category: 'Temporary Files', folder: 'C:\\Temp\\x', count: 1, size: 0, reason: 'access denied' },
          ],
        }),
      {
        type: 'warning',
        title: 'Cleanup Incomplete',
        message:
          'Freed 2 KB. 2 items (3 KB) stayed in C:\\Windows\\Temp: in use by another program. 1 item (0 B) stayed in C:\\Temp\\x: access denied.',
      },
    ],
    [
      'that fails shows the command text',
      (b: FakeBridge) => b.reject('run_cleanup', 'task 12 was cancelled'),
      { type: 'error', title: 'Cleanup Failed', message: 'task 12 was cancelled' },
    ],
  ])('a cleanup %s', async (_case, setup, notice) => {
    const page = await renderPage('/clean-pc', { bridge: setup, dialogs: { confirm: [true] } });
    await waitFor(() => expect(estimate('temp_files')).not.toBe('Calculating...'));
    fireEvent.click(cleanButton());
    await waitFor(() => expect(page.notifications()).toHaveLength(1));
    expect(page.notifications()[0]).toMatchObject(notice);
    await waitFor(() => expect(page.bridge.callsOf('get_cleanup_estimates')).toHaveLength(3));
    if (notice.title === 'Cleanup Finished with Errors') {
      expect(screen.getByTestId('cleanup-errors').textContent).toContain('Access is denied.');
    }
    if (notice.title === 'Cleanup Incomplete') {
      expect(screen.getByTestId('cleanup-not-removed').textContent).toContain('stayed in C:\\Windows\\Temp');
    }
  });

  it('with nothing ticked the button is off and the selection reads 0 B', async () => {
    await renderPage('/clean-pc');
    await waitFor(() => expect(estimate('temp_files')).not.toBe('Calculating...'));
    for (const name of ['Temporary Files', 'Recycle Bin', 'Prefetch Files', 'Thumbnail Cache']) {
      fireEvent.click(screen.getByLabelText(new RegExp(`^${name}`)));
    }
    expect(cleanButton().disabled).toBe(true);
    expect(screen.getByTestId('selected-size').textContent).toBe('0 B');
  });

  it('is off while the ticked categories are known to be empty', async () => {
    const page = await renderPage('/clean-pc', {
      bridge: (b) => b.answer('get_cleanup_estimates', { temp_files: 0, recycle_bin: 0, prefetch: 0, thumbnails: 0, logs: 4096 }),
    });
    await waitFor(() => expect(estimate('temp_files')).toBe('0 B'));
    expect(cleanButton().disabled).toBe(true);
    fireEvent.click(screen.getByLabelText(/^System Logs/));
    expect(cleanButton().disabled).toBe(false);
    expect(page.bridge.callsOf('run_cleanup')).toEqual([]);
    // Sizes not known: a cleanup may still free space.
    expect(
      [
        canClean(0, { state: 'failed' }, 0),
        canClean(2, { state: 'failed' }, 0),
        canClean(2, { state: 'calculating' }, 0),
        canClean(2, { state: 'ready', sizes: {} }, 0),
        canClean(2, { state: 'ready', sizes: {} }, 1),
      ],
    ).toEqual([false, true, false, false, true]);
  });

  it('words the question for one category without the bin', () => {
    expect(cleanQuestion(['System Logs'], '575.07 KB', false)).toBe('Clean System Logs (575.07 KB)?\n\nThe files are deleted for good.');
  });
});

describe('startup manager', () => {
  const HKCU = 'HKCU\\Software\\Microsoft\\Windows\\CurrentVersion\\Run';
  const HKLM = 'HKLM\\Software\\Microsoft\\Windows\\CurrentVersion\\Run';
  // Approval values are kept per hive and name, as the registry keeps them;
  // OneDrive is registered in both hives.
  function startupMachine(bridge: FakeBridge, admin = true) {
    const apps = reply<StartupApp[]>('get_startup_apps');
    apps.push({ ...apps[0], location: HKLM });
    const key = (name: unknown, location: unknown) => `${String(location)}|${String(name)}`;
    const approved = new Map(apps.map((a) => [key(a.name, a.location), a.enabled]));
    bridge.answer('check_admin', admin);
    bridge.answer('get_startup_apps', () => apps.map((a) => ({ ...a, enabled: approved.get(key(a.name, a.location)) })));
    bridge.answer('manage_startup_app', ({ name, enable, location }: Record<string, unknown>) => {
      approved.set(key(name, location), enable === true);
      return null;
    });
  }

  const rows = () =>
    screen.getAllByTestId('startup-row').map((r) => `${r.dataset.name}:${within(r).getByTestId('startup-location').textContent?.slice(0, 4)}:${r.dataset.enabled}`);

  it('switching one entry writes its own hive and reads the list again', async () => {
    const page = await renderPage('/clean-pc', { bridge: (b) => startupMachine(b) });
    fireEvent.click(screen.getByRole('tab', { name: 'Startup Manager' }));
    await screen.findAllByTestId('startup-row');
    const [first, second] = screen.getAllByRole('switch', { name: 'OneDrive starts with Windows' });
    fireEvent.click(first);
    await waitFor(() => expect(rows().filter((r) => r.startsWith('OneDrive:'))).toEqual(['OneDrive:HKCU:false', 'OneDrive:HKLM:true']));
    expect(page.bridge.callsOf('manage_startup_app')).toEqual([{ name: 'OneDrive', enable: false, location: HKCU }]);
    expect(page.bridge.callsOf('get_startup_apps')).toHaveLength(2);
    expect(page.notifications()[0]).toMatchObject({
      title: 'Startup App Disabled',
      message: 'OneDrive will no longer start with Windows.',
    });

    fireEvent.click(second);
    await waitFor(() => expect(rows().filter((r) => r.startsWith('OneDrive:'))).toEqual(['OneDrive:HKCU:false', 'OneDrive:HKLM:false']));
    expect(page.bridge.callsOf('manage_startup_app')[1]).toEqual({ name: 'OneDrive', enable: false, location: HKLM });

    fireEvent.click(screen.getByRole('button', { name: 'Enable Steam' }));
    await waitFor(() => expect(page.notifications()).toHaveLength(3));
    expect(page.notifications()[2]).toMatchObject({ title: 'Startup App Enabled', message: 'Steam will start with Windows.' });
  });

  it("without administrator rights a machine entry's controls are off and say why", async () => {
    const page = await renderPage('/clean-pc', { bridge: (b) => startupMachine(b, false) });
    fireEvent.click(screen.getByRole('tab', { name: 'Startup Manager' }));
    await screen.findAllByTestId('startup-row');
    const [user, machine] = screen.getAllByRole('switch', { name: 'OneDrive starts with Windows' }) as HTMLButtonElement[];
    expect(user.disabled).toBe(false);
    expect(machine.disabled).toBe(true);
    const machineRow = machine.closest('tr') as HTMLElement;
    expect(within(machineRow).getByTestId('startup-needs-admin').textContent).toBe(
      'Needs administrator rights: restart Quillbright as administrator.',
    );
    expect((within(machineRow).getByRole('button', { name: 'Disable OneDrive' }) as HTMLButtonElement).disabled).toBe(true);
    expect(within(user.closest('tr') as HTMLElement).queryByTestId('startup-needs-admin')).toBeNull();
    fireEvent.click(machine);
    await page.flush();
    expect(page.bridge.callsOf('manage_startup_app')).toEqual([]);
  });

  it('a refused change goes back and shows the system text', async () => {
    const page = await renderPage('/clean-pc', {
      bridge: (b) => b.reject('manage_startup_app', 'Access is denied. (os error 5)'),
    });
    fireEvent.click(screen.getByRole('tab', { name: 'Startup Manager' }));
    await screen.findAllByTestId('startup-row');
    fireEvent.click(screen.getByRole('button', { name: 'Disable Discord' }));
    await waitFor(() => expect(page.notifications()).toHaveLength(1));
    expect(page.notifications()[0]).toMatchObject({
      type: 'error',
      title: 'Startup App Change Failed',
      message: 'Access is denied. (os error 5)',
    });
    expect(rows()).toContain('Discord:HKCU:true');
  });

  it('is "Reading" until the first answer, and a read again that answers late does not undo a newer one', async () => {
    const list = reply<StartupApp[]>('get_startup_apps');
    const off = (...names: string[]) => list.map((a) => (names.includes(a.name) ? { ...a, enabled: false } : a));
    let first: Deferred | undefined;
    const page = await renderPage('/clean-pc', {
      bridge: (b) => {
        b.answer('manage_startup_app', null);
        first = b.defer('get_startup_apps');
      },
    });
    fireEvent.click(screen.getByRole('tab', { name: 'Startup Manager' }));
    await first!.invoked;
    expect(screen.getByRole('status', { name: 'Reading startup entries' })).toBeTruthy();
    expect(screen.queryByText('No Startup Applications')).toBeNull();
    first!.resolve(list);
    await screen.findAllByTestId('startup-row');

    // Each switch reads the list again; the read after OneDrive's change
    // answers only after the one after Discord's, with what it saw then.
    const afterOneDrive = page.bridge.defer('get_startup_apps');
    fireEvent.click(screen.getByRole('button', { name: 'Disable OneDrive' }));
    await afterOneDrive.invoked;
    const afterDiscord = page.bridge.defer('get_startup_apps');
    fireEvent.click(screen.getByRole('button', { name: 'Disable Discord' }));
    await afterDiscord.invoked;
    afterDiscord.resolve(off('OneDrive', 'Discord'));
    await page.flush();
    afterOneDrive.resolve(off('OneDrive'));
    await page.flush();
    await waitFor(() => expect(page.notifications()).toHaveLength(2));
    expect(rows().filter((r) => /^(OneDrive|Discord):/.test(r))).toEqual(['OneDrive:HKCU:false', 'Discord:HKCU:false']);
    expect(page.bridge.callsOf('get_startup_apps')).toHaveLength(3);
  });

  it('a list that cannot be read says why instead of claiming there is none', async () => {
    await renderPage('/clean-pc', { bridge: (b) => b.reject('get_startup_apps', 'The system cannot find the file specified.') });
    fireEvent.click(screen.getByRole('tab', { name: 'Startup Manager' }));
    expect(await screen.findByText('The system cannot find the file specified.')).toBeTruthy();
    expect(screen.queryByText('No Startup Applications')).toBeNull();
  });
});

describe('services', () => {
  it('asks before an action; Cancel sends nothing, OK acts and reads the list again', async () => {
    const page = await renderPage('/clean-pc', { dialogs: { confirm: [false, true] } });
    page.bridge.answer('manage_service', null);
    fireEvent.click(screen.getByRole('tab', { name: 'Windows Services' }));
    const row = (await screen.findAllByTestId('service-row')).find((r) => r.dataset.name === 'Spooler')!;
    expect(screen.getByText('27 services on this system')).toBeTruthy();
    fireEvent.click(within(row).getByRole('button', { name: 'Stop Spooler' }));
    await waitFor(() => expect(page.asked.confirm).toEqual(['Stop service "Spooler"?']));
    await page.flush();
    expect(page.bridge.callsOf('manage_service')).toEqual([]);

    fireEvent.click(within(row).getByRole('button', { name: 'Stop Spooler' }));
    await waitFor(() => expect(page.notifications()).toHaveLength(1));
    expect(page.bridge.callsOf('manage_service')).toEqual([{ name: 'Spooler', action: 'stop' }]);
    expect(page.notifications()[0]).toMatchObject({ title: 'Service Updated', message: '"Spooler" → stop' });
    await waitFor(() => expect(page.bridge.callsOf('get_services')).toHaveLength(2));
  });

  it('offers only the start modes a service is not in, and warns before a system service is stopped', async () => {
    expect(
      [
        ['Running', 'Auto'],
        ['Stopped', 'Manual'],
        ['Stopped', 'Disabled'],
        ['Running', 'manual'],
      ].map(([state, mode]) => serviceActionsFor(state, mode).join(' ')),
    ).toEqual(['stop manual', 'start auto', 'start manual auto', 'stop auto']);
    expect(serviceQuestion('Spooler', 'stop')).toBe('Stop service "Spooler"?');
    expect(serviceQuestion('rpcss', 'auto')).toBe('Auto service "rpcss"?');
    for (const [name, action] of [['DcomLaunch', 'stop'], ['RpcSs', 'manual']] as const) {
      expect(serviceQuestion(name, action)).toMatch(/^\w+ service "\w+"\?\n\nWarning: Windows needs this service\./);
    }

    const page = await renderPage('/clean-pc', { dialogs: { confirm: [false] } });
    fireEvent.click(screen.getByRole('tab', { name: 'Windows Services' }));
    const row = (await screen.findAllByTestId('service-row')).find((r) => r.dataset.name === 'DcomLaunch')!;
    expect(within(row).queryByRole('button', { name: 'Auto DcomLaunch' })).toBeNull();
    fireEvent.click(within(row).getByRole('button', { name: 'Stop DcomLaunch' }));
    await waitFor(() => expect(page.asked.confirm[0]).toContain('Warning: Windows needs this service.'));
    await page.flush();
    expect(page.bridge.callsOf('manage_service')).toEqual([]);
  });

  it('a refused action shows the tool text and keeps the list', async () => {
    const denied = 'System error 5 has occurred.\r\n\r\nAccess is denied.';
    const page = await renderPage('/clean-pc', { dialogs: { confirm: [true] } });
    page.bridge.reject('manage_service', denied);
    fireEvent.click(screen.getByRole('tab', { name: 'Windows Services' }));
    const row = (await screen.findAllByTestId('service-row')).find((r) => r.dataset.name === 'Fax')!;
    fireEvent.click(within(row).getByRole('button', { name: 'Start Fax' }));
    await waitFor(() => expect(page.notifications()).toHaveLength(1));
    expect(page.notifications()[0]).toMatchObject({ type: 'error', title: 'Service Action Failed', message: denied });
    expect(page.bridge.callsOf('get_services')).toHaveLength(1);
  });
});

describe('scheduled tasks and drives', () => {
  it('names the task states and marks a missing author', async () => {
    expect([3, 1, 4, 9, 'Ready', null].map(taskState)).toEqual(['Ready', 'Disabled', 'Running', '9', 'Ready', '']);
    // The recorded tasks all name their author; one more names none.
    const unnamed: ScheduledTaskRecord = { Author: null, State: 3, TaskName: 'Updater', TaskPath: '\\' };
    await renderPage('/clean-pc', {
      bridge: (b) => b.answer('get_scheduled_tasks', [unnamed, ...reply<ScheduledTaskRecord[]>('get_scheduled_tasks')]),
    });
    fireEvent.click(screen.getByRole('tab', { name: 'Scheduled Tasks' }));
    const rows = await screen.findAllByTestId('task-row');
    expect(rows).toHaveLength(3);
    expect(within(rows[0]).getByText('Ready').className).toContain('kesta-badge-success');
    expect(within(rows[0]).getByText('—')).toBeTruthy();
    expect(within(rows[2]).getByText('Disabled')).toBeTruthy();
  });

  it('shows a failed task read with its text', async () => {
    await renderPage('/clean-pc', { bridge: (b) => b.reject('get_scheduled_tasks', 'Get-ScheduledTask : Access denied') });
    fireEvent.click(screen.getByRole('tab', { name: 'Scheduled Tasks' }));
    expect(await screen.findByText('Get-ScheduledTask : Access denied')).toBeTruthy();
  });

  it('draws each drive of the snapshot; an empty drive reads 0% and a full one is red', async () => {
    await renderPage('/clean-pc', {
      bridge: (b) => {
        const info = reply<SystemInfo>('get_system_info');
        info.storage = [
          { name: 'C:\\', type: 'Fixed', total: 100 * 1024 ** 3, used: 95 * 1024 ** 3, available: 5 * 1024 ** 3 },
          { name: 'E:\\', type: 'Removable', total: 0, used: 0, available: 0 },
        ];
        b.answer('get_system_info', info);
      },
    });
    fireEvent.click(screen.getByRole('tab', { name: 'Storage Analyser' }));
    const drives = await screen.findAllByTestId('drive');
    expect(within(drives[0]).getByText('95 GB used of 100 GB')).toBeTruthy();
    expect(within(drives[0]).getByText('95% used')).toBeTruthy();
    expect(drives[0].querySelector('[role="progressbar"] > div')!.className).toContain('bg-kesta-error');
    expect(within(drives[1]).getByText('0% used')).toBeTruthy();
  });
});
