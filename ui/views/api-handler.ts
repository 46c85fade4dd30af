// The main window answers the local API from its document. Only the main window registers,
// so each request is answered once; a change is saved at once, and its reply waits until the
// host has written it: a client told the change is made can rely on it being kept.

import { messageOf } from '../core/errors';
import { errorReply, handleApiRequest } from '../core/api/endpoints';
import { listenForApiRequests, unavailableReply } from '../platform/api-relay';
import { ui } from './state/ui.svelte';

/** Starts answering local API requests; returns the function that stops it. */
export function registerApiHandler(): () => void {
  return listenForApiRequests((request) => {
    if (!ui.ready) return unavailableReply;
    const { reply, changed } = handleApiRequest(ui.store, request, Date.now());
    if (!changed) return reply;
    // A failed save keeps the change in the window, whose save-error alert shows the same sentence.
    return ui.saveNow().then(
      () => reply,
      (failure: unknown) => errorReply(503, 'unavailable', messageOf(failure)),
    );
  });
}
