// The loopback mode in a browser: the real native program serves the
// embedded front end on 127.0.0.1 and Debian's chromium drives it.
import assert from 'node:assert/strict';
import { readdirSync } from 'node:fs';
import { join } from 'node:path';
import { describe, it } from 'node:test';
import { appAndBrowser, launchBrowser, openPage, root } from './harness.mjs';

const ctx = appAndBrowser();

describe('loopback mode in a browser', () => {
  it('runs the start-up sequence once: administrator check, snapshot, assistant', async () => {
    const view = await ctx.open('/dashboard');
    await view.page.getByTestId('privilege-chip').filter({ hasText: 'Admin' }).waitFor();
    await view.page.waitForFunction(() => document.querySelector('[data-testid="sidebar-footer"]')?.textContent?.includes('Ready'));
    assert.deepEqual(
      view.commands.slice(0, 3).map((c) => c.cmd),
      ['check_admin', 'get_system_info', 'init_ai'],
    );
    for (const cmd of ['check_admin', 'init_ai']) assert.equal(view.sent(cmd).length, 1, cmd);
    const address = new URL(view.page.url());
    assert.equal(address.pathname, '/dashboard');
    assert.equal(address.searchParams.get('token'), null, 'the token is taken out of the address bar');
    assert.equal(await view.page.evaluate(() => window.__QUILLBRIGHT__.windowLabel), 'main');

    // A reload keeps the tab's token and still reaches the commands.
    await view.page.reload();
    await view.page.getByTestId('privilege-chip').filter({ hasText: 'Admin' }).waitFor();
    await view.close();
  });

  it('styles components from the design system and honours reduced motion', async () => {
    const view = await ctx.open('/dashboard');
    const styles = await view.page.evaluate(() => {
      const probe = (cls, tag = 'button') => {
        const el = document.createElement(tag);
        el.className = cls;
        document.body.appendChild(el);
        const s = getComputedStyle(el);
        const out = { bg: s.backgroundColor, color: s.color, radius: s.borderTopLeftRadius, border: s.borderTopWidth };
        el.remove();
        return out;
      };
      return { primary: probe('kesta-btn-primary'), badge: probe('kesta-badge', 'span'), error: probe('kesta-badge-error', 'span') };
    });
    assert.deepEqual(styles.primary, { bg: 'rgb(230, 57, 70)', color: 'rgb(255, 255, 255)', radius: '12px', border: '0px' });
    assert.equal(styles.badge.bg, 'rgba(0, 0, 0, 0)', 'a bare badge has no background');
    assert.equal(styles.badge.border, '0px', 'a bare badge has no border');
    assert.equal(styles.error.color, 'rgb(231, 76, 60)');
    await view.close();

    const reduced = await launchBrowser({ reducedMotion: true });
    try {
      const calm = await openPage(ctx.app, reduced.context, '/dashboard');
      const timing = await calm.page.evaluate(() => {
        const el = document.createElement('div');
        el.className = 'animate-spin kesta-progress-bar';
        document.body.appendChild(el);
        const s = getComputedStyle(el);
        return { animation: s.animationDuration, count: s.animationIterationCount, transition: s.transitionDuration };
      });
      assert.deepEqual(timing, { animation: '1e-05s', count: '1', transition: '1e-05s' });
      await calm.close();
    } finally {
      await reduced.close();
    }
  });

  it('ships no preview answers in the embedded bundle', async () => {
    const scripts = readdirSync(join(root, 'dist/assets')).filter((f) => f.endsWith('.js'));
    assert.ok(scripts.length > 20, scripts.join(','));
    for (const name of scripts) {
      const res = await fetch(`${ctx.app.origin}/assets/${name}`);
      assert.equal(res.status, 200, name);
      const text = await res.text();
      assert.ok(!text.includes('[Preview]') && !text.includes('no backend in browser mode'), `${name} carries preview data`);
    }
  });

  it('refuses facility commands and reports unknown ones', async () => {
    const view = await ctx.open('/dashboard');
    const outcomes = await view.page.evaluate(async () => {
      const settle = (p) => p.then((v) => ({ ok: v }), (e) => ({ err: e }));
      return {
        dialog: await settle(window.__QUILLBRIGHT__.invoke('plugin:dialog|message', { message: 'hi' })),
        unknown: await settle(window.__QUILLBRIGHT__.invoke('no_such_command')),
        vacuum: await settle(window.__QUILLBRIGHT__.invoke('vacuum_database')),
      };
    });
    assert.deepEqual(outcomes.dialog, { err: 'Command plugin:dialog|message not allowed by ACL' });
    assert.deepEqual(outcomes.unknown, { err: 'Command no_such_command not found' });
    assert.ok(!('err' in outcomes.vacuum), JSON.stringify(outcomes.vacuum));
    await view.close();
  });

  it('blocks an inline script added to the page', async () => {
    const view = await ctx.open('/dashboard');
    const result = await view.page.evaluate(
      () =>
        new Promise((resolveResult) => {
          document.addEventListener('securitypolicyviolation', (e) =>
            resolveResult({ directive: e.effectiveDirective, ran: window.__injected === true }),
          );
          const script = document.createElement('script');
          script.textContent = 'window.__injected = true;';
          document.head.appendChild(script);
        }),
    );
    assert.equal(result.ran, false);
    assert.match(result.directive, /^script-src/);
    assert.equal(await view.page.evaluate(() => window.__injected), undefined);
    await view.close();
  });

  it('refuses arguments nested far deeper than a page sends and keeps serving', async () => {
    // About 320 KB: copied level by level, such a payload overflowed the
    // server's stack.
    const levels = 160000;
    const deep = `{"cmd":"get_system_info","args":{"value":${'['.repeat(levels)}${']'.repeat(levels)}}}`;
    const refused = await ctx.app.post(deep);
    assert.equal(refused.status, 400);
    assert.equal(refused.text, 'invalid args for command `get_system_info`: JSON nested deeper than 512 levels');
    const info = await ctx.app.invoke('get_system_info');
    assert.equal(typeof info, 'object');
  });

  it('refuses invokes without the token', async () => {
    const view = await ctx.open('/dashboard');
    const status = await view.page.evaluate(async () => {
      const res = await fetch('/invoke', {
        method: 'POST',
        headers: { 'Content-Type': 'application/json' },
        body: JSON.stringify({ cmd: 'export_database', args: {} }),
      });
      return res.status;
    });
    assert.equal(status, 403);
    await view.close();
  });
});
