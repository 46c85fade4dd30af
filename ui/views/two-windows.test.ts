// @vitest-environment jsdom
// The main window and the tray panel on one stored document, as in the program: a write
// is announced to the other window before the host answers it.
import { afterEach, expect, it, vi } from 'vitest';
import { workStore } from '../core/fixtures/work-store';
import type { Store } from '../core/document/store-types';
import { installFakeHost, uninstallFakeHost, type FakeHost } from '../platform/fake-host';

const pause = (ms: number) => new Promise((resolve) => setTimeout(resolve, ms));

/** The host's store file; writing takes it a moment. */
function installHost(store: Store) {
  return installFakeHost(
    {
      set_store: async (args, host) => {
        await pause(20);
        return host.writeStore(args);
      },
    },
    { store },
  );
}

/** Both windows' states on the same fresh modules, as the one web process holds them. */
async function openWindows(host: FakeHost) {
  vi.resetModules();
  const { UiState } = await import('./state/ui.svelte');
  const main = new UiState();
  host.label = 'panel';
  const panel = new UiState();
  host.label = 'main';
  await main.init();
  host.label = 'panel';
  await panel.init();
  // From here on the main window writes, until the test says the panel does.
  host.label = 'main';
  return { main, panel };
}

/** How often the windows read the store file: the panel, once both windows started. */
const loads = (host: FakeHost) => host.commands.filter((command) => command === 'load_store').length;

afterEach(() => {
  uninstallFakeHost();
});

it("the panel leaves the main window's heartbeat alone, reads its other writes, and its own write keeps both", async () => {
  const store = workStore();
  store.entries = [{ id: 'run', projectId: 'web', start: Date.now() - 60_000, notes: '' }];
  store.timer = { heartbeat: Date.now() - 60_000, away: [] };
  const host = installHost(store);
  const { main, panel } = await openWindows(host);
  const panelLoads = loads(host);

  main.store.timer!.heartbeat = Date.now();
  main.saveHeartbeat();
  await main.flush();
  await pause(50);
  expect(host.stored().timer?.heartbeat).toBe(main.store.timer!.heartbeat);
  expect(loads(host)).toBe(panelLoads);

  main.store.profile.name = 'Studio Tolva';
  main.save(true);
  await vi.waitFor(() => expect(panel.store.profile.name).toBe('Studio Tolva'));
  expect(loads(host)).toBe(panelLoads + 1);

  main.store.timer!.heartbeat += 60_000;
  main.saveHeartbeat();
  await main.flush();
  await pause(50);
  host.label = 'panel';
  panel.store.entries[0].notes = 'Landing page';
  panel.save(true);
  await vi.waitFor(() => expect(host.stored().entries[0].notes).toBe('Landing page'));
  expect(host.stored().timer?.heartbeat).toBe(main.store.timer!.heartbeat);
});
