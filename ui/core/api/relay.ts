// The window's side of the local API: the host hands each accepted request over as an
// `api-request` event and waits up to 5 seconds for `api_reply`. A request whose wait is
// over is not acted on, so a late start or stop never happens behind the client's back.

import { hasHost, invoke, listen, type ApiRequestEvent } from '../host';
import { errorReply, type ApiReply } from './endpoints';

/** The answer when the window cannot give one; the host gives the same when it stops waiting. */
export const unavailableReply: ApiReply = errorReply(
  503,
  'unavailable',
  "Ombravel can't answer right now. Try again in a moment.",
);

/** Answers one request at once; it must not wait, since the host's wait is short. */
export type ApiHandler = (request: ApiRequestEvent) => ApiReply;

/**
 * Answers every request the host relays with the handler; does nothing outside the
 * program. Returns the function that stops answering.
 */
export function listenForApiRequests(handler: ApiHandler): () => void {
  if (!hasHost()) return () => undefined;
  return listen('api-request', (request) => {
    if (Date.now() > request.deadline) return;
    const { status, body } = answer(handler, request);
    // The host drops a reply it no longer waits for; there is nothing to do about a failed one.
    void invoke('api_reply', { id: request.id, status, body }).catch(() => undefined);
  });
}

/** The handler's reply as JSON text; a handler that fails gives the unavailable reply rather than a 5-second wait. */
function answer(handler: ApiHandler, request: ApiRequestEvent): { status: number; body: string } {
  try {
    const reply = handler(request);
    return { status: reply.status, body: JSON.stringify(reply.body) };
  } catch (failure) {
    console.error('Answering a local API request failed', failure);
    return { status: unavailableReply.status, body: JSON.stringify(unavailableReply.body) };
  }
}
