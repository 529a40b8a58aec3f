// @vitest-environment jsdom
import { fireEvent, screen, waitFor, within } from '@testing-library/react';
import { afterEach, beforeAll, describe, expect, it, vi } from 'vitest';
import { reply, type FakeBridge } from '../../tests/unit/support/fakeBridge';
import { renderPage } from '../../tests/unit/support/renderPage';
import type { AIActionProposal, AIAnalysisResponse } from '../api/types';
import type { SystemInfo } from '../api/types';
import { ANALYSIS_FAILED_REPLY, statusLine } from '../features/assistant/assistant.data';
import { hardwareContext } from '../features/assistant/hardwareContext';

// Each case renders the whole app; on a machine busy with builds that can
// take seconds, which is slowness, not a fault. The page's chunk is loaded
// once up front, so the first case does not wait past the loading screen.
vi.setConfig({ testTimeout: 20_000 });
beforeAll(() => import('./KestaAI'), 30_000);

afterEach(() => {
  vi.unstubAllGlobals();
});

const proposal = (over: Partial<AIActionProposal>): AIActionProposal => ({
  id: 'p',
  actionType: 'apply_tweak',
  title: 'A proposal',
  description: 'Does a thing.',
  riskLevel: 'low',
  requiresAdmin: false,
  tweakId: null,
  cleanupCategory: null,
  settingsPage: null,
  estimatedImpact: 'Some',
  cannotUndo: null,
  ...over,
});

const analysis = (...proposals: AIActionProposal[]): AIAnalysisResponse => ({
  summary: `I found ${proposals.length} actions`,
  proposals,
  confidence: 0.85,
});

async function openChat(setup?: (b: FakeBridge) => void) {
  const page = await renderPage('/kesta-ai', { bridge: setup });
  await waitFor(() => expect(screen.getByTestId('ai-status-line').textContent).toBe(statusLine('ready')));
  return page;
}

function box() {
  return screen.getByRole('textbox', { name: 'Message to Kesta AI' }) as HTMLTextAreaElement;
}

async function ask(text: string) {
  fireEvent.change(box(), { target: { value: text } });
  fireEvent.keyDown(box(), { key: 'Enter' });
}

// Sends a question answered by `answer` and opens every card of the reply.
async function askWith(page: Awaited<ReturnType<typeof openChat>>, answer: AIAnalysisResponse) {
  page.bridge.answer('analyze_ai_intent', answer);
  await ask('do it');
  await screen.findByText(answer.summary);
  for (const head of screen.getAllByTestId('proposal-card').map((c) => c.querySelector('button')!)) fireEvent.click(head);
}

describe('chat', () => {
  it('sends a suggested question with the hardware context and shows the proposals', async () => {
    const page = await openChat();
    fireEvent.click(screen.getByRole('button', { name: 'Clean up disk space' }));
    expect(screen.getAllByTestId('message-text')[0].textContent).toBe('Clean up disk space');
    await screen.findByText(/I found 5 actions/);
    const [sent] = page.bridge.callsOf('analyze_ai_intent');
    const info = reply<SystemInfo>('get_system_info');
    expect(sent).toEqual({ question: 'Clean up disk space', context: hardwareContext(info) });
    expect(sent.context).toMatchObject({ gpu: 'NVIDIA GeForce RTX 4070', ramTotal: info.memory.total, os: 'Windows 11 Pro 11 (22631)' });
    expect(screen.getAllByTestId('proposal-card').map((c) => c.dataset.risk)).toEqual(['low', 'low', 'low', 'low', 'none']);
    expect(screen.queryByText('Welcome to Kesta AI')).toBeNull();
  });

  it('shows markup in a question and an answer as plain text, line breaks kept', async () => {
    const hostile = '<img src=x onerror="window.pwned=1"><b>bold</b>\n**not markdown**';
    const page = await openChat((b) => b.answer('analyze_ai_intent', { summary: `echo: ${hostile}`, proposals: [], confidence: 0.5 }));
    await ask(hostile);
    await screen.findByText(/^echo:/);
    const texts = screen.getAllByTestId('message-text');
    expect(texts.map((t) => t.textContent)).toEqual([hostile, `echo: ${hostile}`]);
    expect(screen.getByTestId('chat').querySelector('img, b, strong')).toBeNull();
    expect(texts[0].className).toContain('whitespace-pre-wrap');
    expect(page.bridge.callsOf('analyze_ai_intent')[0].question).toBe(hostile);
  });

  it('sends text as typed; blank text is not sent', async () => {
    const page = await openChat();
    await ask('   ');
    expect((screen.getByRole('button', { name: 'Send' }) as HTMLButtonElement).disabled).toBe(true);
    expect(page.bridge.callsOf('analyze_ai_intent')).toEqual([]);
    await ask('  hello  ');
    await screen.findByText(/I found 5 actions/);
    expect(page.bridge.callsOf('analyze_ai_intent').map((c) => c.question)).toEqual(['  hello  ']);
    expect(box().value).toBe('');
  });

  it('a reply that arrives after "Clear chat" is dropped', async () => {
    const page = await openChat();
    const late = page.bridge.defer('analyze_ai_intent');
    await ask('Lower my ping');
    await late.invoked;
    expect(screen.getByTestId('analysing')).toBeTruthy();
    fireEvent.click(screen.getByRole('button', { name: 'Clear chat' }));
    expect(screen.getByText('Welcome to Kesta AI')).toBeTruthy();
    expect(box().disabled).toBe(false);
    late.resolve(reply('analyze_ai_intent:cleanup'));
    await page.flush();
    expect(screen.queryAllByTestId('message-text')).toEqual([]);
    expect(screen.queryByTestId('analysing')).toBeNull();
    expect(screen.getByText('Welcome to Kesta AI')).toBeTruthy();
    expect(page.notifications()).toEqual([]);
  });

  it('one question at a time: the box and send are disabled while it runs', async () => {
    const page = await openChat();
    const slow = page.bridge.defer('analyze_ai_intent');
    await ask('first');
    await slow.invoked;
    expect(box().disabled).toBe(true);
    fireEvent.keyDown(box(), { key: 'Enter' });
    expect(page.bridge.callsOf('analyze_ai_intent')).toHaveLength(1);
    slow.resolve(reply('analyze_ai_intent:hello'));
    await waitFor(() => expect(box().disabled).toBe(false));
  });

  it('a failed analysis gives the command text and the apology', async () => {
    const page = await openChat((b) => b.reject('analyze_ai_intent', 'task 7 panicked'));
    await ask('anything');
    await screen.findByText(ANALYSIS_FAILED_REPLY);
    expect(page.notifications().map((n) => [n.type, n.title, n.message])).toEqual([['error', 'AI Error', 'task 7 panicked']]);
  });

  it('with the assistant in error the box and send are disabled and the line says why', async () => {
    await renderPage('/kesta-ai', { bridge: (b) => b.reject('init_ai', 'no model').reject('get_ai_recommendations', 'no') });
    // The line names a step that exists (there is no assistant settings tab).
    await waitFor(() =>
      expect(screen.getByTestId('ai-status-line').textContent).toBe(
        'Kesta AI is unavailable: it did not answer when Quillbright started. Restart Quillbright to try again.',
      ),
    );
    expect(box().disabled).toBe(true);
    expect(screen.getByTestId('ai-status-chip').textContent).toBe('Error');
    // The suggestions would send a question nobody can answer.
    expect((screen.getByRole('button', { name: 'Lower my ping' }) as HTMLButtonElement).disabled).toBe(true);
  });

  it.each([
    [false, 'Ready• Knowledge mode'],
    [true, 'Ready'],
  ])('with init_ai answering %s the chip reads "%s"', async (loaded, chip) => {
    await renderPage('/kesta-ai', { bridge: (b) => b.answer('init_ai', loaded) });
    await waitFor(() => expect(screen.getByTestId('ai-status-chip').textContent).toBe(chip));
    expect((screen.getByRole('button', { name: 'Lower my ping' }) as HTMLButtonElement).disabled).toBe(false);
  });

  it('copy says what the clipboard did', async () => {
    const page = await openChat();
    await ask('hello');
    await screen.findByText(/I'm Kesta AI/);
    const writeText = vi.fn().mockResolvedValueOnce(undefined).mockRejectedValueOnce(new Error('denied'));
    vi.stubGlobal('navigator', { ...navigator, clipboard: { writeText } });
    const [copyQuestion] = screen.getAllByRole('button', { name: 'Copy' });
    fireEvent.click(copyQuestion);
    await waitFor(() => expect(page.notifications()).toHaveLength(1));
    expect(writeText).toHaveBeenCalledWith('hello');
    fireEvent.click(copyQuestion);
    await waitFor(() => expect(page.notifications()).toHaveLength(2));
    expect(page.notifications().map((n) => [n.type, n.title])).toEqual([
      ['success', 'Copied'],
      ['error', 'Copy Failed'],
    ]);
  });
});

describe('proposal cards', () => {
  it('twins open and run on their own: keyed by message and position', async () => {
    const page = await openChat();
    const twin = proposal({ id: 'cleanup-temp', actionType: 'run_cleanup', cleanupCategory: 'temp_files', title: 'Clean Temporary Files' });
    page.bridge.answer('analyze_ai_intent', analysis(twin, { ...twin, description: 'Other words.' }));
    await ask('slow and clean');
    await screen.findByText('I found 2 actions');
    const heads = screen.getAllByTestId('proposal-card').map((c) => c.querySelector('button')!);
    fireEvent.click(heads[0]);
    expect(heads.map((h) => h.getAttribute('aria-expanded'))).toEqual(['true', 'false']);

    const cleanup = page.bridge.defer('run_cleanup');
    fireEvent.click(screen.getByRole('button', { name: 'Confirm & Apply' }));
    await cleanup.invoked;
    const busy = screen.getByRole('button', { name: 'Applying...' }) as HTMLButtonElement;
    expect(busy.disabled).toBe(true);
    fireEvent.click(busy);
    fireEvent.click(heads[1]);
    expect((screen.getByRole('button', { name: 'Confirm & Apply' }) as HTMLButtonElement).disabled).toBe(false);
    cleanup.resolve({ freedSpace: 2048, cleanedItems: [], errors: [] });
    await waitFor(() => expect(screen.getAllByRole('button', { name: 'Confirm & Apply' })).toHaveLength(2));
    expect(page.bridge.callsOf('run_cleanup')).toEqual([{ categories: ['temp_files'] }]);
    expect(page.notifications().map((n) => [n.type, n.title, n.message])).toEqual([
      ['success', 'Cleanup Complete', 'Clean Temporary Files: 2.0 KB freed'],
    ]);
  });

  it.each([
    ['dns-cloudflare', { primary: '1.1.1.1', secondary: '1.0.0.1' }, 'DNS changed to Cloudflare DNS (1.1.1.1, 1.0.0.1)'],
    ['dns-google', { primary: '8.8.8.8', secondary: '8.8.4.4' }, 'DNS changed to Google DNS (8.8.8.8, 8.8.4.4)'],
  ])('%s names the servers it replaces, read from Windows, then sets its DNS pair', async (id, sent, said) => {
    let servers = ['9.9.9.9', '149.112.112.112'];
    const page = await openChat((b) => {
      b.answer('get_system_info', () => {
        const info = reply<SystemInfo>('get_system_info');
        return { ...info, network: { ...info.network, adapter: 'Wi-Fi', dns: servers } };
      });
      b.answer('change_dns', (args: Record<string, unknown>) => {
        servers = [String(args.primary), String(args.secondary)];
        return null;
      });
    });
    const note = 'Not undoable here: Quillbright keeps no record of the DNS servers this replaces.';
    await askWith(page, analysis(proposal({ id, actionType: 'change_dns', title: 'Switch DNS', cannotUndo: note })));
    const replaced = await screen.findByText('It replaces the DNS servers Windows uses on Wi-Fi now: 9.9.9.9, 149.112.112.112.');
    const confirm = screen.getByRole('button', { name: 'Confirm & Apply' }) as HTMLButtonElement;
    // Both are said above the Confirm.
    expect(replaced.compareDocumentPosition(confirm) & Node.DOCUMENT_POSITION_FOLLOWING).toBeTruthy();
    expect(screen.getByTestId('proposal-cannot-undo').textContent).toBe(note);
    // The read asked Windows, not the snapshot kept a while.
    expect(page.bridge.callsOf('get_system_info').at(-1)).toEqual({ freshNetwork: true });
    expect(confirm.disabled).toBe(false);
    fireEvent.click(confirm);
    await waitFor(() => expect(page.notifications()).toHaveLength(1));
    expect(page.bridge.callsOf('change_dns')).toEqual([sent]);
    expect(page.notifications()[0].message).toBe(said);
    // After the run the card reads again: confirming once more would replace these.
    await screen.findByText(`It replaces the DNS servers Windows uses on Wi-Fi now: ${sent.primary}, ${sent.secondary}.`);
  });

  it('a DNS proposal whose servers cannot be read is not confirmed until a read succeeds', async () => {
    let answer: (() => unknown) | null = () => Promise.reject('powershell timed out');
    const page = await openChat((b) =>
      b.answer('get_system_info', () => (answer ? answer() : reply<SystemInfo>('get_system_info'))),
    );
    await askWith(page, analysis(proposal({ id: 'dns-cloudflare', actionType: 'change_dns', title: 'Switch DNS' })));
    const confirm = () => screen.getByRole('button', { name: 'Confirm & Apply' }) as HTMLButtonElement;
    const cases: [string, () => unknown, string, string][] = [
      ['the read fails', () => Promise.reject('powershell timed out'), 'The DNS servers in use could not be read: powershell timed out', 'The DNS servers in use could not be read: press Retry.'],
      [
        'the adapter query gave nothing',
        () => ({ ...reply<SystemInfo>('get_system_info'), network: { adapter: 'Unknown', ip: '', gateway: '', dns: [], status: 'Unknown' } }),
        'Windows did not say which DNS servers it uses now, so the servers this would replace are not known.',
        'The DNS servers in use could not be read: press Retry.',
      ],
      [
        'no adapter is up',
        () => ({ ...reply<SystemInfo>('get_system_info'), network: { adapter: 'None', ip: '', gateway: '', dns: [], status: 'Disconnected' } }),
        'No network adapter is up: there are no DNS servers for this to change.',
        'No network connection is up.',
      ],
    ];
    for (const [what, read, said, why] of cases) {
      answer = read;
      if (what !== 'the read fails') fireEvent.click(screen.getByRole('button', { name: 'Retry' }));
      await screen.findByText(said);
      expect(confirm().disabled).toBe(true);
      expect(screen.getByTestId('proposal-blocked').textContent).toBe(why);
      expect(confirm().getAttribute('aria-describedby')).toBe(screen.getByTestId('proposal-blocked').id);
    }
    answer = null;
    fireEvent.click(screen.getByRole('button', { name: 'Retry' }));
    await screen.findByText('It replaces the DNS servers Windows uses on Ethernet now: 192.168.1.1.');
    expect(confirm().disabled).toBe(false);
    expect(screen.queryByTestId('proposal-blocked')).toBeNull();
    expect(page.bridge.callsOf('change_dns')).toEqual([]);
  });

  it('says before its Confirm what an action Quillbright cannot undo loses, and only then', async () => {
    const page = await openChat();
    const bin = 'Permanent: the files in the Recycle Bin are deleted for good.';
    await askWith(
      page,
      analysis(
        proposal({ id: 'cleanup-recycle', actionType: 'run_cleanup', cleanupCategory: 'recycle_bin', title: 'Empty Recycle Bin', cannotUndo: bin }),
        proposal({ id: 'tweak', actionType: 'apply_tweak', tweakId: 'menu-show-delay', title: 'Menu delay' }),
      ),
    );
    const [binCard, tweakCard] = screen.getAllByTestId('proposal-card');
    const note = within(binCard).getByTestId('proposal-cannot-undo');
    expect(note.textContent).toBe(bin);
    const confirm = within(binCard).getByRole('button', { name: 'Confirm & Apply' });
    expect(note.compareDocumentPosition(confirm) & Node.DOCUMENT_POSITION_FOLLOWING).toBeTruthy();
    expect(within(tweakCard).queryByTestId('proposal-cannot-undo')).toBeNull();
    expect(page.bridge.callsOf('run_cleanup')).toEqual([]);
  });

  const failing: [string, Partial<AIActionProposal>, (b: Awaited<ReturnType<typeof openChat>>['bridge']) => void, [string, string, string]][] = [
    ['apply without tweak id', { actionType: 'apply_tweak' }, () => {}, ['error', 'Failed', 'No tweak ID provided']],
    [
      'apply refused by read-back',
      { actionType: 'apply_tweak', tweakId: 'menu-show-delay' },
      (b) => b.answer('apply_tweak', { success: false, message: "Tweak 'Reduce Menu Show Delay' written but verification read a different value" }),
      ['error', 'Failed', "Tweak 'Reduce Menu Show Delay' written but verification read a different value"],
    ],
    ['cleanup without category', { actionType: 'run_cleanup' }, () => {}, ['error', 'Failed', 'No cleanup category provided']],
    [
      'cleanup that hit errors',
      { actionType: 'run_cleanup', cleanupCategory: 'recycle_bin', title: 'Empty Recycle Bin' },
      (b) => b.answer('run_cleanup', { freedSpace: 0, cleanedItems: [], errors: ['Clear-RecycleBin: access denied'] }),
      ['warning', 'Cleanup Finished With Errors', 'Empty Recycle Bin: 0 B freed. Clear-RecycleBin: access denied'],
    ],
    [
      'cleanup that left files behind',
      { actionType: 'run_cleanup', cleanupCategory: 'temp_files', title: 'Clean Temporary Files' },
      (b) =>
        b.answer('run_cleanup', {
          freedSpace: 1024,
          cleanedItems: [{ category: 'Temporary Files', count: 1, size: 1024 }],
          errors: [],
          notRemoved: [{ category: 'Temporary Files', folder: 'C:\\Windows\\Temp', count: 1, size: 2048, reason: 'in use by another program' }],
        }),
      ['warning', 'Cleanup Incomplete', 'Clean Temporary Files: 1.0 KB freed. 1 item (2 KB) stayed in C:\\Windows\\Temp: in use by another program.'],
    ],
    [
      'diagnostics with a failed check',
      { actionType: 'run_diagnostics', settingsPage: 'network-optimiser' },
      (b) => {
        const r = reply<{ passed: boolean; checks: { name: string; passed: boolean; details: string }[] }>('run_network_diagnostics');
        r.passed = false;
        r.checks[2] = { ...r.checks[2], passed: false };
        b.answer('run_network_diagnostics', r);
      },
      ['warning', 'Network Problems Found', 'Failed checks: Internet connectivity (Ping 1.1.1.1)'],
    ],
    [
      'diagnostics that all pass',
      { actionType: 'run_diagnostics' },
      () => {},
      ['success', 'Complete', 'Network diagnostics finished'],
    ],
    [
      'a direct command that fails',
      { actionType: 'disable_fullscreen_optimizations' },
      (b) => b.reject('disable_fullscreen_optimizations', 'Access is denied.'),
      ['error', 'Failed', 'Access is denied.'],
    ],
  ];
  it.each(failing)('%s', async (_name, over, setup, notice) => {
    const page = await openChat(setup);
    await askWith(page, analysis(proposal(over)));
    fireEvent.click(screen.getByRole('button', { name: 'Confirm & Apply' }));
    await waitFor(() => expect(page.notifications()).toHaveLength(1));
    const n = page.notifications()[0];
    expect([n.type, n.title, n.message]).toEqual(notice);
    expect(page.path()).toBe('/kesta-ai');
    expect((screen.getByRole('button', { name: 'Confirm & Apply' }) as HTMLButtonElement).disabled).toBe(false);
  });

  it('an applied tweak goes through the bridge', async () => {
    const page = await openChat();
    await askWith(page, analysis(proposal({ tweakId: 'menu-show-delay', title: 'Reduce Menu Show Delay' })));
    fireEvent.click(screen.getByRole('button', { name: 'Confirm & Apply' }));
    await waitFor(() => expect(page.notifications()).toHaveLength(1));
    expect(page.bridge.callsOf('apply_tweak')).toEqual([{ tweakId: 'menu-show-delay' }]);
    expect(page.notifications()[0].title).toBe('Applied');
  });

  it('a tweak put in place by another window after the read is said to be, not applied again', async () => {
    const page = await openChat();
    await askWith(page, analysis(proposal({ tweakId: 'menu-show-delay', title: 'Reduce Menu Show Delay' })));
    // Applied elsewhere between the check and the send: the command finds it in place.
    page.bridge.answer('apply_tweak', () => ({
      success: true,
      message: "Tweak 'Reduce Menu Show Delay' was already applied; nothing was changed",
      previousValue: '0',
      newValue: '0',
    }));
    fireEvent.click(screen.getByRole('button', { name: 'Confirm & Apply' }));
    await waitFor(() => expect(page.notifications()).toHaveLength(1));
    expect(page.notifications().map((n) => [n.type, n.title, n.message])).toEqual([
      ['info', 'Already Applied', "Tweak 'Reduce Menu Show Delay' was already applied; nothing was changed"],
    ]);
  });

  it('a tweak already in place is shown as such: nothing to confirm, nothing sent', async () => {
    const page = await openChat();
    await askWith(page, analysis(proposal({ tweakId: 'game-mode', title: 'Enable Windows Game Mode' })));
    expect(screen.getByTestId('proposal-in-place').textContent).toBe('Already applied');
    expect(screen.queryByRole('button', { name: 'Confirm & Apply' })).toBeNull();
    expect(screen.getByTestId('proposal-in-place-note').textContent).toMatch(/is already in place \(it reads 1\): nothing to apply\.$/);
    expect(page.bridge.callsOf('apply_tweak')).toEqual([]);
  });

  it.each([
    ['open_page with a page', { actionType: 'open_page', settingsPage: 'clean-pc' }, '/clean-pc', [['info', 'Redirecting', 'Opening clean-pc']]],
    ['open_page without a page', { actionType: 'open_page' }, '/kesta-ai', []],
    ['set_power_plan', { actionType: 'set_power_plan', settingsPage: 'power-management' }, '/power-management', [['info', 'Redirecting', 'Opening Power Management to change power plan']]],
    ['an unknown kind', { actionType: 'teleport', title: 'Beam' }, '/kesta-ai', [['info', 'Action', 'Beam - Opening relevant page']]],
  ])('%s', async (_name, over, path, notices) => {
    const page = await openChat();
    await askWith(page, analysis(proposal(over)));
    fireEvent.click(screen.getByRole('button', { name: 'Confirm & Apply' }));
    await page.flush();
    await waitFor(() => expect(page.path()).toBe(path));
    expect(page.notifications().map((n) => [n.type, n.title, n.message])).toEqual(notices);
  });

  it('an open card shows its details; the action type reads as words', async () => {
    const page = await openChat();
    await askWith(page, analysis(proposal({ actionType: 'run_diagnostics', settingsPage: 'network-optimiser', riskLevel: 'none', requiresAdmin: false })));
    const card = screen.getByTestId('proposal-card');
    expect(within(card).getByText('Run Diagnostics')).toBeTruthy();
    expect(within(card).getByText('network-optimiser')).toBeTruthy();
    expect(within(card).getByText('No risk')).toBeTruthy();
    expect(within(card).queryByText('No admin needed')).toBeNull();
  });
});

describe('hardwareContext', () => {
  it('leaves out what was not read', () => {
    const info = reply<SystemInfo>('get_system_info');
    info.gpu = [];
    const ctx = hardwareContext(info);
    expect(Object.keys(ctx).sort()).toEqual(['cpu', 'cpuCores', 'cpuThreads', 'os', 'ramTotal', 'ramUsed', 'storage']);
    expect(ctx.storage).toEqual([{ name: 'C:\\', total: info.storage[0].total, used: info.storage[0].used }]);
    expect(hardwareContext(null)).toEqual({});
  });
});
