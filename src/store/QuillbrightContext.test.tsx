// @vitest-environment jsdom
import { act, cleanup, render, waitFor } from '@testing-library/react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { fakeBridge, reply } from '../../tests/unit/support/fakeBridge';
import type { SystemInfo } from '../api/types';
import { resetAppStore, useAppStore } from './appStore';
import { api } from '../api/client';
import { refreshSystemInfo, resetSnapshotStore, useSnapshotStore } from './snapshotStore';
import { applyTweak, restoreTweak } from '../features/tweaks/tweakCalls';
import { LIVE_READ_FAILED, QuillbrightProvider } from './QuillbrightContext';

const snap = () => useSnapshotStore.getState();

async function mount() {
  render(
    <QuillbrightProvider>
      <div />
    </QuillbrightProvider>,
  );
  await waitFor(() => expect(useAppStore.getState().aiStatus).not.toBe('initializing'));
}

beforeEach(() => {
  fakeBridge.reset();
  resetAppStore();
  resetSnapshotStore();
  vi.spyOn(console, 'warn').mockImplementation(() => undefined);
});
afterEach(() => {
  cleanup();
  vi.restoreAllMocks();
});

const snapshot = (usage: number): SystemInfo => {
  const s = reply<SystemInfo>('get_system_info');
  s.cpu.usage = usage;
  return s;
};

describe('start-up sequence', () => {
  it('asks for the administrator flag, then a snapshot, then starts the assistant, once', async () => {
    await mount();
    expect(fakeBridge.commands()).toEqual(['check_admin', 'get_system_info', 'init_ai']);
    expect(fakeBridge.calls.every((c) => Object.keys(c.args).length === 0)).toBe(true);
    expect(useAppStore.getState().isAdmin).toBe(true);
    expect(useAppStore.getState().aiStatus).toBe('ready');
    expect(snap().isLoading).toBe(false);
    expect(snap().systemInfo?.os.name).toBe(reply<SystemInfo>('get_system_info').os.name);
  });

  it.each([
    ['all answer, no model', { check_admin: true, init_ai: false }, true, 'ready', null],
    ['not elevated, model loaded', { check_admin: false, init_ai: true }, false, 'ready', null],
    ['every step fails', { check_admin: 'fail', get_system_info: 'fail', init_ai: 'fail' }, false, 'error', LIVE_READ_FAILED],
  ] as const)('%s', async (_name, answers, admin, status, error) => {
    for (const [cmd, value] of Object.entries(answers)) {
      if (value === 'fail') fakeBridge.reject(cmd, `${cmd} broke`);
      else fakeBridge.answer(cmd, value);
    }
    await mount();
    expect(fakeBridge.commands()).toEqual(['check_admin', 'get_system_info', 'init_ai']);
    expect(useAppStore.getState().isAdmin).toBe(admin);
    expect(useAppStore.getState().aiStatus).toBe(status);
    expect(snap().error).toBe(error);
    expect(snap().isLoading).toBe(false);
  });
});

describe('wrappers', () => {
  it.each([
    ['applyTweak', () => applyTweak('game-mode'), 'apply_tweak', { tweakId: 'game-mode' }],
    ['restoreTweak', () => restoreTweak('game-mode'), 'restore_tweak', { tweakId: 'game-mode' }],
    ['getTweakStatus', () => api.getTweakStatus('game-mode'), 'get_tweak_status', { tweakId: 'game-mode' }],
    ['scanSystem', () => api.scanSystem(), 'scan_system', {}],
    ['runCleanup', () => api.runCleanup(['temp_files']), 'run_cleanup', { categories: ['temp_files'] }],
    ['getOptimisationHistory', () => api.getOptimisationHistory(), 'get_optimisation_history', {}],
    ['createRestorePoint', () => api.createRestorePoint('Before'), 'create_restore_point', { name: 'Before' }],
    ['restoreFromPoint', () => api.restoreFromPoint('p1'), 'restore_from_point', { pointId: 'p1' }],
    ['askAI without context', () => api.askAi('hi'), 'ask_ai', { question: 'hi' }],
    ['askAI with context', () => api.askAi('hi', { cpu: 'x' }), 'ask_ai', { question: 'hi', context: { cpu: 'x' } }],
    ['getAIRecommendations', () => api.getAiRecommendations(), 'get_ai_recommendations', {}],
    ['getAvailableTweaks', () => api.getAvailableTweaks(), 'get_available_tweaks', {}],
    ['getTweakCategories', () => api.getTweakCategories(), 'get_tweak_categories', {}],
  ])('%s sends exactly its argument keys', async (_name, call, cmd, args) => {
    fakeBridge.answer(cmd, cmd === 'apply_tweak' || cmd === 'restore_tweak' ? { success: true, message: 'ok' } : []);
    await mount();
    fakeBridge.calls.length = 0;
    await act(async () => {
      await call();
    });
    expect(fakeBridge.calls[0]).toEqual({ cmd, args });
  });

  it('a successful apply refreshes the snapshot before it answers; a failed one answers its text and does not', async () => {
    await mount();
    fakeBridge.calls.length = 0;
    const applied = await act(() => applyTweak('menu-show-delay'));
    expect(applied.success).toBe(true);
    expect(fakeBridge.commands()).toEqual(['apply_tweak', 'get_system_info']);

    fakeBridge.calls.length = 0;
    const refused = await act(() => applyTweak('nope'));
    expect(refused).toEqual({ success: false, message: 'Unknown tweak: nope' });
    expect(fakeBridge.commands()).toEqual(['apply_tweak']);
  });

  it('other wrappers reject with an error carrying the command text', async () => {
    fakeBridge.reject('create_restore_point', 'database is locked');
    await mount();
    // One error form whichever road failed: the command's own text as the message.
    await expect(api.getTweakStatus('nope')).rejects.toMatchObject({ message: 'Unknown tweak: nope', command: 'get_tweak_status' });
    await expect(api.createRestorePoint('x')).rejects.toMatchObject({ message: 'database is locked', command: 'create_restore_point' });
  });
});

describe('snapshot refreshes', () => {
  it('a slow older answer never overwrites a newer one', async () => {
    await mount();
    const older = fakeBridge.defer('get_system_info');
    const first = refreshSystemInfo();
    await older.invoked;
    fakeBridge.answer('get_system_info', snapshot(55));
    await act(() => refreshSystemInfo());
    expect(snap().systemInfo?.cpu.usage).toBe(55);
    older.resolve(snapshot(11));
    await act(() => first);
    expect(snap().systemInfo?.cpu.usage).toBe(55);
  });

  it('an older failure arriving late leaves the newer success and no error', async () => {
    await mount();
    const older = fakeBridge.defer('get_system_info');
    const first = refreshSystemInfo();
    await older.invoked;
    fakeBridge.answer('get_system_info', snapshot(60));
    await act(() => refreshSystemInfo());
    older.reject('timed out');
    await act(() => first);
    expect(snap().error).toBeNull();
    expect(snap().systemInfo?.cpu.usage).toBe(60);
  });

  it('a failure keeps the snapshot held and sets the error; the next success clears it', async () => {
    await mount();
    const held = snap().systemInfo;
    fakeBridge.reject('get_system_info', 'poisoned lock: another task failed inside');
    await act(() => refreshSystemInfo());
    expect(snap().systemInfo).toBe(held);
    expect(snap().error).toBe(LIVE_READ_FAILED);
    fakeBridge.answer('get_system_info', snapshot(5));
    await act(() => refreshSystemInfo());
    expect(snap().error).toBeNull();
  });
});
