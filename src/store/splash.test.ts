import { describe, expect, it } from 'vitest';
import { handleSplashComplete, type SplashCompletionDeps } from './splash';

function deps(label: string | null, outcome: Promise<unknown> = Promise.resolve(null)) {
  const invoked: string[] = [];
  const logged: unknown[][] = [];
  const d: SplashCompletionDeps = {
    windowLabel: () => label,
    finishSplash: () => (invoked.push('finish_splash'), outcome),
    logError: (...parts) => logged.push(parts),
  };
  return { d, invoked, logged };
}

describe('handleSplashComplete', () => {
  it.each([
    ['splash', ['finish_splash']],
    ['main', []],
    [null, []],
  ])('in window %s invokes %j', async (label, expected) => {
    const { d, invoked } = deps(label);
    await handleSplashComplete(d);
    expect(invoked).toEqual(expected);
  });

  it('writes a failed hand-over to the console and goes no further', async () => {
    const { d, invoked, logged } = deps('splash', Promise.reject('window not found'));
    await expect(handleSplashComplete(d)).resolves.toBeUndefined();
    expect(invoked).toEqual(['finish_splash']);
    expect(logged).toEqual([['Failed to finish splash:', 'window not found']]);
  });
});
