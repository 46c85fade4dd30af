// @vitest-environment jsdom
import { afterEach, expect, it, vi } from 'vitest';
import { entry, workStore } from '../core/fixtures/work-store';
import { installFakeHost, uninstallFakeHost } from '../platform/fake-host';
import { followSyncFolder } from './folder-sync';
import { showDocument } from './test-window';

afterEach(() => {
  vi.useRealTimers();
  uninstallFakeHost();
});

it('merges after a save of a change, and not after a save of the running timer heartbeat alone', async () => {
  const host = installFakeHost({ sync_status: () => ({ folder: null, device: null, name: null, peers: [], lastMerged: null, problem: null }) });
  const store = workStore();
  store.entries = [entry('web', '2027-01-04T09:00', undefined, { id: 'running' })];
  const ui = await showDocument(store);
  vi.useFakeTimers();
  const stop = followSyncFolder();
  const rounds = () => host.commands.filter((command) => command === 'sync_status').length;
  await vi.advanceTimersByTimeAsync(1000);
  expect(rounds()).toBe(1);

  ui.store.timer = { heartbeat: Date.UTC(2027, 0, 4, 10), away: [] };
  ui.saveHeartbeat();
  await vi.advanceTimersByTimeAsync(1000);
  expect(rounds()).toBe(1);

  ui.edit((edited) => void (edited.entries[0].notes = 'Header'));
  await vi.advanceTimersByTimeAsync(1000);
  expect(rounds()).toBe(2);
  stop();
});
