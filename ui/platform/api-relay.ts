// The window's side of the local API: the host hands each accepted request over as an
// `api-request` event and waits up to 5 seconds for `api_reply`. A request whose wait is
// over is not acted on, so a late start or stop never happens behind the client's back.

import { hasHost, invoke, listen } from './host';
import type { ApiRequestEvent } from '../core/host-commands';
import { errorReply, type ApiReply } from '../core/api/endpoints';

/** The answer when the window cannot give one; the host gives the same when it stops waiting. */
export const unavailableReply: ApiReply = errorReply(
  503,
  'unavailable',
  "Ombravel can't answer right now. Try again in a moment.",
);

/**
 * Answers one request: at once, or with a promise when the answer must wait for a save.
 * It acts on the request before it returns, since the host's wait is short.
 */
export type ApiHandler = (request: ApiRequestEvent) => ApiReply | Promise<ApiReply>;

/**
 * Answers every request the host relays with the handler; does nothing outside the
 * program. Returns the function that stops answering.
 */
export function listenForApiRequests(handler: ApiHandler): () => void {
  if (!hasHost()) return () => undefined;
  return listen('api-request', (request) => {
    if (Date.now() > request.deadline) return;
    const reply = answer(handler, request);
    if (reply instanceof Promise) void reply.then((settled) => send(request.id, settled));
    else send(request.id, reply);
  });
}

/** The host drops a reply it no longer waits for; there is nothing to do about a failed one. */
function send(id: number, reply: ApiReply): void {
  void invoke('api_reply', { id, status: reply.status, body: JSON.stringify(reply.body) }).catch(() => undefined);
}

/** The handler's reply; a handler that fails gives the unavailable reply rather than a 5-second wait. */
function answer(handler: ApiHandler, request: ApiRequestEvent): ApiReply | Promise<ApiReply> {
  const failed = (failure: unknown) => {
    console.error('Answering a local API request failed', failure);
    return unavailableReply;
  };
  try {
    const reply = handler(request);
    return reply instanceof Promise ? reply.catch(failed) : reply;
  } catch (failure) {
    return failed(failure);
  }
}
