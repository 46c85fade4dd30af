// @vitest-environment jsdom
import { afterEach, beforeEach, expect, it, vi } from 'vitest';
import type { ApiRequestEvent } from '../core/host-commands';
import type { ApiReply } from '../core/api/endpoints';
import type { ApiHandler } from './api-relay';
import { installFakeHost, uninstallFakeHost, type FakeHost } from './fake-host';

const NOW = Date.parse('2026-03-10T11:00:00Z');

/** The host the page is in now. */
let host: FakeHost;

/** The program around the page: it records every api_reply, which it never answers; gives the replies so far. */
function installHost() {
  host = installFakeHost({ api_reply: () => new Promise(() => undefined) });
  return () => host.argsOf('api_reply');
}

const request = (fields: Partial<ApiRequestEvent> = {}): ApiRequestEvent => ({
  id: 7,
  deadline: NOW + 5000,
  method: 'GET',
  path: '/v1/timer',
  body: '',
  ...fields,
});

/** Starts listening on fresh modules, so that no earlier test's listener remains. */
async function listenWith(handler: ApiHandler) {
  vi.resetModules();
  const { listenForApiRequests } = await import('./api-relay');
  return listenForApiRequests(handler);
}

const emit = (payload: ApiRequestEvent) => host.emit('api-request', payload);

beforeEach(() => {
  vi.useFakeTimers({ now: NOW });
});

afterEach(() => {
  vi.useRealTimers();
  uninstallFakeHost();
});

it('replies to each request with its id, status and the body as compact JSON, without waiting for the host', async () => {
  const replies = installHost();
  const handler = vi.fn<ApiHandler>((event) => ({ status: 200, body: { running: false, path: event.path } }));
  await listenWith(handler);
  emit(request({ id: 1 }));
  emit(request({ id: 2, path: '/v1/timer?x' }));
  expect(replies()).toEqual([
    { id: 1, status: 200, body: '{"running":false,"path":"/v1/timer"}' },
    { id: 2, status: 200, body: '{"running":false,"path":"/v1/timer?x"}' },
  ]);
});

it.each([
  ['at its deadline', NOW, 1],
  ['a millisecond after its deadline', NOW - 1, 0],
])('a request %s is answered %i times', async (_, deadline, answered) => {
  const replies = installHost();
  const handler = vi.fn<ApiHandler>(() => ({ status: 200, body: {} }));
  await listenWith(handler);
  emit(request({ deadline }));
  expect(handler).toHaveBeenCalledTimes(answered);
  expect(replies()).toHaveLength(answered);
});

it('a handler that fails gives the unavailable reply at once', async () => {
  const replies = installHost();
  vi.spyOn(console, 'error').mockImplementation(() => undefined);
  await listenWith(() => {
    throw new Error('broken');
  });
  emit(request());
  expect(replies()).toEqual([
    { id: 7, status: 503, body: '{"error":"unavailable","message":"Ombravel can\'t answer right now. Try again in a moment."}' },
  ]);
});

it('a promised reply is sent once it settles; a broken promise gives the unavailable reply', async () => {
  const replies = installHost();
  vi.spyOn(console, 'error').mockImplementation(() => undefined);
  let settle = (_reply: ApiReply) => {};
  await listenWith((event) =>
    event.id === 1 ? new Promise<ApiReply>((resolve) => (settle = resolve)) : Promise.reject(new Error('broken')),
  );
  emit(request({ id: 1 }));
  emit(request({ id: 2 }));
  await vi.waitFor(() => expect(replies()).toHaveLength(1));
  settle({ status: 200, body: { running: true } });
  await vi.waitFor(() =>
    expect(replies()).toEqual([
      { id: 2, status: 503, body: '{"error":"unavailable","message":"Ombravel can\'t answer right now. Try again in a moment."}' },
      { id: 1, status: 200, body: '{"running":true}' },
    ]),
  );
});

it('stops answering when told to', async () => {
  const replies = installHost();
  const stop = await listenWith(() => ({ status: 200, body: {} }));
  stop();
  emit(request());
  expect(replies()).toEqual([]);
});
