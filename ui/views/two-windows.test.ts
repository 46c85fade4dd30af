// @vitest-environment jsdom
// The main window and the tray panel on one stored document, as in the program: a write
// is announced to the other window before the host answers it.
import { afterEach, expect, it, vi } from 'vitest';
import { workStore } from '../core/fixtures/work-store';
import type { WindowLabel } from '../core/host-commands';
import type { Store } from '../core/document/store-types';
import { toStoredText } from '../core/document/stored-text';

/** The host's store file, and which window reads it how often. */
function installHost(store: Store) {
  const host = { rev: 1, json: toStoredText(store), writer: 'main' as WindowLabel, loads: { main: 0, panel: 0 } };
  async function answer(message: string): Promise<unknown> {
    const { command, args } = JSON.parse(message);
    if (command === 'load_store') {
      host.loads[window.__ombravel!.label] += 1;
      return { rev: host.rev, json: host.json };
    }
    if (command !== 'set_store') return null;
    if (args.baseRev !== host.rev) throw new Error('stale');
    // Writing takes the host a moment; it tells the windows before it answers.
    await new Promise((resolve) => setTimeout(resolve, 20));
    host.json = args.json;
    host.rev += 1;
    window.__ombravel!.emit!('store-changed', host.writer);
    return host.rev;
  }
  window.__ombravel = { label: 'main' };
  window.webkit = { messageHandlers: { ombravel: { postMessage: answer } } };
  return host;
}

/** Both windows' states on the same fresh modules, as the one web process holds them. */
async function openWindows() {
  vi.resetModules();
  const { UiState } = await import('./state/ui.svelte');
  const main = new UiState();
  window.__ombravel!.label = 'panel';
  const panel = new UiState();
  window.__ombravel!.label = 'main';
  await main.init();
  window.__ombravel!.label = 'panel';
  await panel.init();
  return { main, panel };
}

const stored = (host: { json: string }) => JSON.parse(host.json) as Store;
const pause = (ms: number) => new Promise((resolve) => setTimeout(resolve, ms));

afterEach(() => {
  delete window.__ombravel;
  delete window.webkit;
});

it("the panel leaves the main window's heartbeat alone, reads its other writes, and its own write keeps both", async () => {
  const store = workStore();
  store.entries = [{ id: 'run', projectId: 'web', start: Date.now() - 60_000, notes: '' }];
  store.timer = { heartbeat: Date.now() - 60_000, away: [] };
  const host = installHost(store);
  const { main, panel } = await openWindows();
  const loads = host.loads.panel;

  main.store.timer!.heartbeat = Date.now();
  main.saveHeartbeat();
  await main.flush();
  await pause(50);
  expect(stored(host).timer?.heartbeat).toBe(main.store.timer!.heartbeat);
  expect(host.loads.panel).toBe(loads);

  main.store.profile.name = 'Studio Tolva';
  main.save(true);
  await vi.waitFor(() => expect(panel.store.profile.name).toBe('Studio Tolva'));
  expect(host.loads.panel).toBe(loads + 1);

  main.store.timer!.heartbeat += 60_000;
  main.saveHeartbeat();
  await main.flush();
  await pause(50);
  host.writer = 'panel';
  panel.store.entries[0].notes = 'Landing page';
  panel.save(true);
  await vi.waitFor(() => expect(stored(host).entries[0].notes).toBe('Landing page'));
  expect(stored(host).timer?.heartbeat).toBe(main.store.timer!.heartbeat);
});
