// @vitest-environment jsdom
import { fireEvent, screen, waitFor } from '@testing-library/svelte';
import { afterEach, expect, it, vi } from 'vitest';
import { defaultStore } from '../../core/document/store';
import { toStoredText } from '../../core/document/stored-text';
import { installFakeHost, uninstallFakeHost } from '../../platform/fake-host';

/** The native program as the panel sees it: the document, the nudge, and a log of the commands it was sent. */
function installHost(nudge: string | null = null) {
  const store = defaultStore();
  store.clients = [{ id: 'acme', name: 'Acme Co', email: '', address: '', currencyCode: 'EUR', hourlyRateCents: 0, createdAt: 0 }];
  store.projects = ['Website', 'Logo'].map((name) => ({ id: name, clientId: 'acme', name, colorHex: '#4F7CFF', isArchived: false }));
  return installFakeHost(
    {
      get_nudge: () => nudge,
      show_main: () => null,
      window_hide: () => null,
      quit: () => null,
    },
    { label: 'panel', store },
  );
}

let unmount = () => {};

/** The panel on fresh modules (the window state is one per page), once its document is loaded. */
async function openPanel() {
  vi.resetModules();
  const { ui } = await import('../state/ui.svelte');
  await ui.init();
  // Rendered with the same fresh copy of Svelte that the panel uses.
  const { render } = await import('@testing-library/svelte');
  const { default: TrayPanel } = await import('./TrayPanel.svelte');
  unmount = render(TrayPanel).unmount;
  return ui;
}

const titles = () => screen.getAllByRole('button', { name: /^Start / }).map((button) => button.title);

afterEach(() => {
  unmount();
  uninstallFakeHost();
});

it('puts the suggested project first, with its chip only while no timer runs', async () => {
  installHost('{"suggested":"Logo"}');
  await openPanel();
  await waitFor(() => expect(titles()).toEqual(['Start Logo', 'Start Website']));
  expect(screen.getByText('Suggested').title).toBe("Picked from the apps you're using");

  await fireEvent.click(screen.getByTitle('Start Website'));
  await screen.findByRole('heading', { name: 'Now tracking' });
  expect(titles()).toEqual(['Start Logo']);
  expect(screen.queryByText('Suggested')).toBeNull();
});

it('Open Ombravel brings the main window up, then hides the panel', async () => {
  const host = installHost();
  await openPanel();
  await fireEvent.click(screen.getByRole('button', { name: 'Open Ombravel' }));
  await waitFor(() => expect(host.commands.slice(-2)).toEqual(['show_main', 'window_hide']));
});

it('Quit writes what is still waiting to be saved, then asks the host to quit', async () => {
  const host = installHost();
  const ui = await openPanel();
  ui.store.profile.name = 'Typed a moment ago';
  ui.save();
  await fireEvent.click(screen.getByRole('button', { name: 'Quit' }));
  await waitFor(() => expect(host.commands.slice(-2)).toEqual(['set_store', 'quit']));
  expect(host.stored().profile.name).toBe('Typed a moment ago');
});

it("takes in the main window's heartbeat without parsing the document or going through its entries again", async () => {
  const host = installHost();
  const store = JSON.parse(host.store.json);
  const start = Date.now() - 3_600_000;
  store.entries = Array.from({ length: 500 }, (_, index) => ({ id: `E${index}`, projectId: 'Website', start: start - (index + 1) * 7_200_000, end: start - index * 7_200_000 - 3_600_000, notes: '' }));
  store.entries.push({ id: 'run', projectId: 'Logo', start, notes: '' });
  store.timer = { heartbeat: Date.now(), away: [] };
  host.store.json = toStoredText(store);
  const ui = await openPanel();
  let reads = 0;
  const entries = new Proxy(ui.store.entries, {
    get(target, key, receiver) {
      if (typeof key === 'string' && /^\d+$/.test(key)) reads += 1;
      return Reflect.get(target, key, receiver);
    },
  });
  ui.store = { ...ui.store, entries };
  await ui.flush();
  // The views follow that change now, with the panel's own copy of Svelte.
  (await import('svelte')).flushSync();
  reads = 0;

  store.timer.heartbeat += 60_000;
  host.store.json = toStoredText(store);
  host.store.rev += 1;
  const parse = vi.spyOn(JSON, 'parse');
  host.emit('store-changed', 'main');
  await waitFor(() => expect(ui.sync.rev).toBe(host.store.rev));
  expect(ui.store.timer?.heartbeat).toBe(store.timer.heartbeat);
  expect(parse.mock.calls.every(([text]) => text.length < 1000)).toBe(true);
  expect(reads).toBe(0);
  parse.mockRestore();
});
