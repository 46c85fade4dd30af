// The nudge as the host passes it between the windows. The main window decides it; the
// panel follows it, and either window may send it on after the user dismissed or used it.

import { parseNudge, type Nudge } from '../../core/activity/reminders';
import { hasHost, invoke, listen } from '../../platform/host';

/** In a plain browser the pages of one origin pass the nudge through local storage instead of the host. */
const browserKey = 'ombravel-nudge';

/** Calls `onText` with every nudge text the host (or another page) announces; returns the stop. */
export function watchNudge(onText: (text: string | null) => void): () => void {
  if (hasHost()) return listen('nudge-changed', onText);
  const listener = (event: StorageEvent) => {
    if (event.storageArea === localStorage && event.key === browserKey) onText(event.newValue);
  };
  window.addEventListener('storage', listener);
  return () => window.removeEventListener('storage', listener);
}

/** Hands the nudge to the host, which marks the tray icon when `badge` is set and tells the other window. */
export function sendNudge(text: string | null, badge: boolean): void {
  if (!hasHost()) {
    if (text === null) localStorage.removeItem(browserKey);
    else localStorage.setItem(browserKey, text);
    return;
  }
  // Nothing is retried: the tray mark is a hint, and the next change of the nudge is sent anew.
  invoke('set_nudge', { nudge: text, badge }).catch(() => undefined);
}

/**
 * Calls `onNudge` with the host's current nudge and then with every change; returns the
 * function that stops following.
 */
export function followNudge(onNudge: (nudge: Nudge | undefined) => void): () => void {
  // A change that arrives before the answer to the first question is the newer state.
  let superseded = false;
  const stopWatching = watchNudge((text) => {
    superseded = true;
    onNudge(parseNudge(text));
  });
  const current = hasHost() ? invoke('get_nudge') : Promise.resolve(localStorage.getItem(browserKey));
  current.then(
    (text) => {
      if (!superseded) onNudge(parseNudge(text));
    },
    () => undefined,
  );
  return () => {
    superseded = true;
    stopWatching();
  };
}
