// @vitest-environment jsdom
import { fireEvent, screen, waitFor, within } from '@testing-library/react';
import { describe, expect, it } from 'vitest';
import { reply, type FakeBridge } from '../../tests/unit/support/fakeBridge';
import { renderPage } from '../../tests/unit/support/renderPage';
import type { SystemInfo } from '../api/types';
import { checkDnsEntry, diagnosticsText, isIpAddress } from './NetworkOptimiser.logic';


// The auto-tuning tweak as the registry holds it: apply and restore flip
// what its status reads.
function autotuning(bridge: FakeBridge, startApplied = false) {
  if (startApplied) bridge.setTweakValue('tcp-autotuning', '1');
}

const switchOf = (name: string) => screen.getByRole('switch', { name }) as HTMLButtonElement;

describe('network tweak switches', () => {
  it('start from the catalogue; entries it lacks are not available and not counted', async () => {
    const page = await renderPage('/network-optimiser', { bridge: (b) => autotuning(b, true) });
    await waitFor(() => expect(screen.getByTestId('tweaks-active').textContent).toBe('1/1'));
    expect(page.bridge.callsOf('get_tweak_status')).toEqual([]);
    expect(switchOf('Normal TCP Autotuning').getAttribute('aria-checked')).toBe('true');
    const optimisation = switchOf('TCP Optimization: Not available');
    expect([optimisation.getAttribute('aria-checked'), optimisation.disabled]).toEqual(['false', true]);
  });

  it('turned on applies and turned off restores, in both views', async () => {
    const page = await renderPage('/network-optimiser', { bridge: (b) => autotuning(b) });
    await waitFor(() => expect(screen.getByTestId('tweaks-active').textContent).toBe('0/1'));
    fireEvent.click(switchOf('Normal TCP Autotuning'));
    await waitFor(() => expect(screen.getByTestId('tweaks-active').textContent).toBe('1/1'));
    fireEvent.click(screen.getByRole('tab', { name: 'TCP/IP Tweaks' }));
    const sw = switchOf('Normal TCP Autotuning');
    expect(sw.getAttribute('aria-checked')).toBe('true');
    fireEvent.click(sw);
    await waitFor(() => expect(switchOf('Normal TCP Autotuning').getAttribute('aria-checked')).toBe('false'));
    expect(page.bridge.callsOf('apply_tweak')).toEqual([{ tweakId: 'tcp-autotuning' }]);
    expect(page.bridge.callsOf('restore_tweak')).toEqual([{ tweakId: 'tcp-autotuning' }]);
    expect(page.notifications().map((n) => n.message)).toEqual(['Normal TCP Autotuning enabled', 'Normal TCP Autotuning disabled']);
  });

  it.each([
    ['a refusal', (b: FakeBridge) => b.reject('apply_tweak', 'Access is denied.'), 'Access is denied.'],
    [
      'a reply that did not take',
      (b: FakeBridge) =>
        b.answer('apply_tweak', { success: false, message: "Tweak 'x' written but verification read a different value" }),
      "Tweak 'x' written but verification read a different value",
    ],
  ])('springs back after %s and shows its text', async (_case, setup, text) => {
    const page = await renderPage('/network-optimiser', { bridge: setup });
    await waitFor(() => expect(screen.getByTestId('tweaks-active').textContent).toBe('0/1'));
    fireEvent.click(switchOf('Normal TCP Autotuning'));
    await waitFor(() => expect(page.notifications()).toHaveLength(1));
    expect(page.notifications()[0]).toMatchObject({ type: 'error', title: 'Failed', message: text });
    await waitFor(() => expect(switchOf('Normal TCP Autotuning').getAttribute('aria-checked')).toBe('false'));
    expect(screen.getByTestId('tweaks-active').textContent).toBe('0/1');
  });

  it('disables switches that need administrator rights while not elevated', async () => {
    await renderPage('/network-optimiser', { bridge: (b) => b.answer('check_admin', false) });
    fireEvent.click(screen.getByRole('tab', { name: 'TCP/IP Tweaks' }));
    await screen.findByTestId('network-tweak-dns-over-https');
    expect(switchOf('Normal TCP Autotuning').disabled).toBe(true);
  });
});

describe('DNS', () => {
  // The machine's DNS servers follow change_dns.
  function dnsMachine(bridge: FakeBridge) {
    let dns = ['192.168.1.1'];
    bridge.answer('get_system_info', () => {
      const info = reply<SystemInfo>('get_system_info');
      info.network.dns = dns;
      return info;
    });
    bridge.answer('change_dns', ({ primary, secondary }: Record<string, unknown>) => {
      dns = secondary === undefined ? [String(primary)] : [String(primary), String(secondary)];
      return null;
    });
    bridge.answer('restore_dns', () => {
      dns = ['192.168.1.1'];
      return null;
    });
  }

  const chips = () => screen.getByTestId('dns-list').textContent;
  const pending = () => screen.getByTestId('dns-pending').textContent;

  it('a preset sets both addresses, then the current DNS is read again', async () => {
    const page = await renderPage('/network-optimiser', { bridge: dnsMachine });
    const card = await screen.findByTestId('current-dns');
    await waitFor(() => expect(within(card).getByText('192.168.1.1')).toBeTruthy());
    fireEvent.click(screen.getByRole('tab', { name: 'DNS Settings' }));
    fireEvent.click(screen.getByRole('button', { name: 'Apply Quad9 DNS' }));
    await waitFor(() => expect(page.notifications()).toHaveLength(1));
    expect(page.bridge.callsOf('change_dns')).toEqual([{ primary: '9.9.9.9', secondary: '149.112.112.112' }]);
    expect(page.notifications()[0]).toMatchObject({ title: 'DNS Applied', message: 'Quad9 DNS servers set as system DNS' });
    await waitFor(() => expect(page.bridge.callsOf('get_system_info')).toHaveLength(2));
    fireEvent.click(screen.getByRole('tab', { name: 'Overview' }));
    const after = screen.getByTestId('current-dns');
    expect(within(after).getByText('9.9.9.9')).toBeTruthy();
    expect(within(after).getByText('149.112.112.112')).toBeTruthy();
  });

  it('a refused preset shows the command text', async () => {
    const page = await renderPage('/network-optimiser', {
      bridge: (b) => b.reject('change_dns', 'The requested operation requires elevation (Run as administrator).'),
    });
    fireEvent.click(screen.getByRole('tab', { name: 'DNS Settings' }));
    const button = screen.getByRole('button', { name: 'Apply Google DNS' }) as HTMLButtonElement;
    await waitFor(() => expect(button.disabled).toBe(false));
    fireEvent.click(button);
    await waitFor(() => expect(page.notifications()).toHaveLength(1));
    expect(page.notifications()[0]).toMatchObject({
      type: 'error',
      title: 'DNS Failed',
      message: 'The requested operation requires elevation (Run as administrator).',
    });
    expect(page.bridge.callsOf('get_system_info')).toHaveLength(1);
  });

  // The card shows only what Windows reports; servers to set wait in their
  // own list and change nothing until Apply DNS Servers sends them.
  it('servers to set are a pending list: checked, at most two IPv4, sent together with one button', async () => {
    const page = await renderPage('/network-optimiser', { bridge: dnsMachine });
    await screen.findByText('192.168.1.1');
    fireEvent.click(screen.getByRole('tab', { name: 'DNS Settings' }));
    const field = screen.getByLabelText('Custom DNS server');
    const add = screen.getByRole('button', { name: 'Add DNS server' });
    const apply = screen.getByRole('button', { name: 'Apply DNS Servers' }) as HTMLButtonElement;
    expect(apply.disabled).toBe(true);
    const long = '1'.repeat(300);
    for (const text of ['', 'not-an-address', long, ' 9.9.9.9 ', '2606:4700:4700::1111', '9.9.9.9', '149.112.112.112', '8.8.8.8']) {
      fireEvent.change(field, { target: { value: text } });
      fireEvent.click(add);
    }
    expect(pending()).toBe('Primary9.9.9.9Secondary149.112.112.112');
    expect(screen.getByRole('alert').textContent).toBe('A primary and a secondary server can be set: remove one first.');
    // The last refusal stays readable and never repeats the typed text.
    fireEvent.change(field, { target: { value: long } });
    fireEvent.click(add);
    expect(screen.getByRole('alert').textContent).toMatch(/^Enter an IPv4 address/);
    fireEvent.change(field, { target: { value: '2606:4700:4700::1111' } });
    fireEvent.click(add);
    expect(screen.getByRole('alert').textContent).toMatch(/^Windows is given IPv4 servers here/);
    // Nothing sent yet, and the card still shows what Windows uses.
    expect(chips()).toBe('192.168.1.1');
    expect(page.bridge.commands()).not.toContain('change_dns');

    fireEvent.click(screen.getByRole('button', { name: 'Remove 9.9.9.9' }));
    expect(pending()).toBe('Primary149.112.112.112');
    fireEvent.click(apply);
    await waitFor(() => expect(chips()).toBe('149.112.112.112'));
    expect(page.bridge.callsOf('change_dns')).toEqual([{ primary: '149.112.112.112' }]);
    expect(pending()).toBe('');
    expect(page.notifications().at(-1)).toMatchObject({ type: 'success', title: 'DNS Applied', message: '149.112.112.112 set as system DNS' });
  });

  it('after a preset or a return to automatic DNS the list shows what Windows uses', async () => {
    const page = await renderPage('/network-optimiser', { bridge: dnsMachine, dialogs: { confirm: [false, true] } });
    await screen.findByText('192.168.1.1');
    fireEvent.click(screen.getByRole('tab', { name: 'DNS Settings' }));
    fireEvent.change(screen.getByLabelText('Custom DNS server'), { target: { value: '8.8.8.8' } });
    fireEvent.click(screen.getByRole('button', { name: 'Add DNS server' }));
    expect(chips()).toBe('192.168.1.1');
    expect(pending()).toBe('Primary8.8.8.8');
    fireEvent.click(screen.getByRole('button', { name: 'Apply Cloudflare DNS' }));
    await waitFor(() => expect(chips()).toBe('1.1.1.11.0.0.1'));

    const automatic = screen.getByRole('button', { name: 'Use Automatic DNS' });
    fireEvent.click(automatic);
    await waitFor(() => expect(page.asked.confirm).toHaveLength(1));
    await page.flush();
    expect(page.bridge.commands()).not.toContain('restore_dns');
    fireEvent.click(automatic);
    await waitFor(() => expect(chips()).toBe('192.168.1.1'));
    expect(page.bridge.callsOf('restore_dns')).toEqual([{}]);
    expect(page.notifications().at(-1)).toMatchObject({ type: 'success', title: 'DNS Restored' });
  });

  it('takes IPv4 and IPv6 addresses only', () => {
    const cases: [string, boolean][] = [
      ['1.1.1.1', true],
      ['255.255.255.255', true],
      ['256.1.1.1', false],
      ['01.1.1.1', false],
      ['1.1.1', false],
      ['1.1.1.1.', false],
      ['::', true],
      ['::1', true],
      ['2001:db8::8a2e:370:7334', true],
      ['2001:0db8:0000:0000:0000:ff00:0042:8329', true],
      ['::ffff:192.0.2.128', true],
      ['1:2:3:4:5:6:7:8:9', false],
      ['1::2::3', false],
      ['2001:db8::g', false],
      ['12345::', false],
      ['1:2:3:4:5:6:7::8', false],
      ['fe80::1%12', false],
      ['dns.example.com', false],
    ];
    expect(cases.map(([text]) => [text, isIpAddress(text)])).toEqual(cases);
    expect(checkDnsEntry('  ', [])).toEqual({ ok: false, problem: null });
    expect(checkDnsEntry('2001:DB8::1', ['2001:db8::1'])).toEqual({ ok: false, problem: 'This server is already listed.' });
  });
});

describe('diagnostics', () => {
  it('shows each check on its own line with a verdict', () => {
    expect(diagnosticsText(reply('run_network_diagnostics'))).toBe(
      '✓ DNS resolution: www.cloudflare.com resolved\n✓ Default gateway: Ping 192.168.1.1\n✓ Internet connectivity: Ping 1.1.1.1\nAll checks passed',
    );
    expect(
      diagnosticsText({ passed: false, checks: [{ name: 'Default gateway', passed: false, details: 'No default gateway found' }] }),
    ).toBe('✗ Default gateway: No default gateway found\nSome checks failed');
    expect(diagnosticsText('odd')).toBe('"odd"');
  });

  it('one card runs the connection checks and says what came of them; leaving the tab drops the reply', async () => {
    const page = await renderPage('/network-optimiser');
    fireEvent.click(screen.getByRole('button', { name: 'Run Connection Checks' }));
    const panel = await screen.findByTestId('result-checks');
    expect(panel.textContent).toContain('Default gateway');
    expect(screen.getByTestId('checks-verdict').textContent).toBe('All checks passed');
    expect(page.notifications()[0]).toMatchObject({ title: 'Connection Checks Complete', message: 'All checks passed' });
    expect(page.bridge.callsOf('run_network_diagnostics')).toEqual([{}]);

    page.bridge.reject('run_network_diagnostics', 'ping could not be started');
    fireEvent.click(screen.getByRole('button', { name: 'Run the Connection Checks' }));
    await waitFor(() => expect(page.notifications()).toHaveLength(2));
    expect(page.notifications()[1]).toMatchObject({ type: 'error', title: 'Failed', message: 'ping could not be started' });
    expect(screen.getByTestId('checks-verdict').textContent).toBe('All checks passed');

    fireEvent.click(screen.getByRole('tab', { name: 'Overview' }));
    fireEvent.click(screen.getByRole('tab', { name: 'Diagnostics' }));
    expect(screen.queryByTestId('result-checks')).toBeNull();
    // Coming back runs nothing by itself.
    await page.flush();
    expect(page.bridge.callsOf('run_network_diagnostics')).toHaveLength(2);
  });
});
