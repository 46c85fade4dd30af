// @vitest-environment jsdom
import { afterEach, expect, it, vi } from 'vitest';
import { workStore } from '../core/fixtures/work-store';
import type { ApiRequestEvent } from '../core/host-commands';
import type { Store } from '../core/document/store-types';
import { toStoredText } from '../core/document/stored-text';

/**
 * The program around the main window: its document file, whose writes wait until released
 * (or fail with `writeFailure` when it is set), and the replies it got.
 */
function installHost(store: Store) {
  const host = {
    json: toStoredText(store),
    rev: 1,
    commands: [] as string[],
    replies: [] as unknown[],
    releaseWrite: () => {},
    writeFailure: '',
  };
  window.__ombravel = { label: 'main' };
  window.webkit = {
    messageHandlers: {
      ombravel: {
        postMessage: async (message: string) => {
          const { command, args } = JSON.parse(message);
          host.commands.push(command);
          if (command === 'load_store') return { rev: host.rev, json: host.json };
          if (command === 'api_reply') return void host.replies.push(args);
          if (command !== 'set_store') throw new Error(`Unknown command ${command}`);
          if (host.writeFailure) throw new Error(host.writeFailure);
          await new Promise<void>((resolve) => (host.releaseWrite = resolve));
          host.json = args.json;
          return ++host.rev;
        },
      },
    },
  };
  return host;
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
  window.__ombravel!.emit!('api-request', request);
  return request.id;
}

afterEach(() => {
  delete window.__ombravel;
  delete window.webkit;
});

it('answers unavailable until the document is loaded, then from the document', async () => {
  const host = installHost(workStore());
  const { ui, registerApiHandler } = await mainWindow();
  registerApiHandler();
  const early = emit('GET', '/v1/timer');
  expect(host.replies).toEqual([
    { id: early, status: 503, body: '{"error":"unavailable","message":"Ombravel can\'t answer right now. Try again in a moment."}' },
  ]);

  await ui.init();
  const later = emit('GET', '/v1/timer');
  expect(host.replies[1]).toEqual({ id: later, status: 200, body: '{"running":false}' });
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
  expect(host.replies).toEqual([]);
  host.releaseWrite();
  await vi.waitFor(() => expect(host.replies).toEqual([{ id, status: 200, body: expect.stringContaining('"running":true') }]));
  expect(JSON.parse(host.json).entries).toEqual([expect.objectContaining({ projectId: 'web' })]);
});

it('a change whose save fails is answered unavailable with the save error, and stays in the window', async () => {
  const host = installHost(workStore());
  const { ui, registerApiHandler } = await mainWindow();
  await ui.init();
  registerApiHandler();
  host.writeFailure = 'Read-only file system';

  const id = emit('POST', '/v1/timer/start', '{"client":"Acme","project":"Website"}');
  const message = "Couldn't save: Read-only file system";
  await vi.waitFor(() => expect(host.replies).toEqual([{ id, status: 503, body: JSON.stringify({ error: 'unavailable', message }) }]));
  expect(ui.saveError).toBe(message);
  expect(ui.running?.projectId).toBe('web');
  expect(JSON.parse(host.json).entries ?? []).toEqual([]);
});
