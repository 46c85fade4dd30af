// @vitest-environment jsdom
import { afterEach, expect, it, vi } from 'vitest';
import { workStore } from '../core/fixtures/work-store';
import type { ApiRequestEvent } from '../core/host-commands';
import type { Store } from '../core/document/store-types';
import { installFakeHost, uninstallFakeHost, type FakeHost } from '../platform/fake-host';

/** Lets the document file's pending write go ahead. */
let releaseWrite = () => {};
/** When set, every write of the document file fails with this text. */
let writeFailure = '';

/** The host the page is in now. */
let host: FakeHost;

/** The program around the main window: its document file, whose writes wait until released, and the replies it got. */
function installHost(store: Store) {
  writeFailure = '';
  return (host = installFakeHost(
    {
      set_store: async (args, host) => {
        if (writeFailure) throw new Error(writeFailure);
        await new Promise<void>((resolve) => (releaseWrite = resolve));
        return host.writeStore(args);
      },
      api_reply: () => null,
    },
    { store },
  ));
}

/** The main window's state and its API handler on fresh modules, not yet started. */
async function mainWindow() {
  vi.resetModules();
  const { ui } = await import('./state/ui.svelte');
  const { registerApiHandler } = await import('./api-handler');
  return { ui, registerApiHandler };
}

let lastId = 0;
function emit(method: string, path: string, body = '') {
  const request: ApiRequestEvent = { id: ++lastId, deadline: Date.now() + 5000, method, path, body };
  host.emit('api-request', request);
  return request.id;
}

afterEach(() => {
  uninstallFakeHost();
});

it('answers unavailable until the document is loaded, then from the document', async () => {
  const host = installHost(workStore());
  const { ui, registerApiHandler } = await mainWindow();
  registerApiHandler();
  const early = emit('GET', '/v1/timer');
  expect(host.argsOf('api_reply')).toEqual([
    { id: early, status: 503, body: '{"error":"unavailable","message":"Ombravel can\'t answer right now. Try again in a moment."}' },
  ]);

  await ui.init();
  const later = emit('GET', '/v1/timer');
  expect(host.argsOf('api_reply')[1]).toEqual({ id: later, status: 200, body: '{"running":false}' });
  expect(host.commands).not.toContain('set_store');
});

it('a start is answered once its save is written', async () => {
  const host = installHost(workStore());
  const { ui, registerApiHandler } = await mainWindow();
  await ui.init();
  registerApiHandler();

  const id = emit('POST', '/v1/timer/start', '{"client":"Acme","project":"Website"}');
  await vi.waitFor(() => expect(host.commands).toContain('set_store'));
  expect(ui.running?.projectId).toBe('web');
  expect(host.argsOf('api_reply')).toEqual([]);
  releaseWrite();
  await vi.waitFor(() => expect(host.argsOf('api_reply')).toEqual([{ id, status: 200, body: expect.stringContaining('"running":true') }]));
  expect(host.stored().entries).toEqual([expect.objectContaining({ projectId: 'web' })]);
});

it('a change whose save fails is answered unavailable with the save error, and stays in the window', async () => {
  const host = installHost(workStore());
  const { ui, registerApiHandler } = await mainWindow();
  await ui.init();
  registerApiHandler();
  writeFailure = 'Read-only file system';

  const id = emit('POST', '/v1/timer/start', '{"client":"Acme","project":"Website"}');
  const message = "Couldn't save: Read-only file system";
  await vi.waitFor(() => expect(host.argsOf('api_reply')).toEqual([{ id, status: 503, body: JSON.stringify({ error: 'unavailable', message }) }]));
  expect(ui.saveError).toBe(message);
  expect(ui.running?.projectId).toBe('web');
  expect(host.stored().entries ?? []).toEqual([]);
});
