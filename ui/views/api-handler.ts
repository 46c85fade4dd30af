// The main window answers the local API from its document. Only the main window registers,
// so each request is answered once; a change is saved at once, but the reply does not wait
// for the file to be written.

import { handleApiRequest } from '../core/api/endpoints';
import { listenForApiRequests, unavailableReply } from '../core/api/relay';
import { ui } from './ui-state.svelte';

/** Starts answering local API requests; returns the function that stops it. */
export function registerApiHandler(): () => void {
  return listenForApiRequests((request) => {
    if (!ui.ready) return unavailableReply;
    const { reply, changed } = handleApiRequest(ui.store, request, Date.now());
    if (changed) ui.save(true);
    return reply;
  });
}
