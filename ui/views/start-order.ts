// The two windows share one web process. The tray panel, hidden at start, has its page loaded
// by the host and reads its document only once the main window has drawn its first frame
// (or, started hidden and so drawing none, has mounted) or once the panel is shown, so that
// the main window's start has that process to itself.

import { hasHost, invoke } from '../platform/host';

const channelName = 'ombravel-start';
const started = 'main-started';
const waiting = 'panel-waiting';

let announced = false;

/** In the main window: tells the panel that the main window has started, now and whenever it asks. */
export function announceMainStarted(): void {
  if (announced) return;
  announced = true;
  if (hasHost()) void invoke('start_panel').catch(() => undefined);
  const channel = new BroadcastChannel(channelName);
  channel.onmessage = (event) => {
    if (event.data === waiting) channel.postMessage(started);
  };
  channel.postMessage(started);
}

/** In the panel: resolves once the main window has started or the panel is shown. */
export function panelNeeded(): Promise<void> {
  if (document.visibilityState === 'visible') return Promise.resolve();
  return new Promise((resolve) => {
    const channel = new BroadcastChannel(channelName);
    const done = () => {
      channel.close();
      document.removeEventListener('visibilitychange', onVisibility);
      resolve();
    };
    const onVisibility = () => {
      if (document.visibilityState === 'visible') done();
    };
    channel.onmessage = (event) => {
      if (event.data === started) done();
    };
    document.addEventListener('visibilitychange', onVisibility);
    // The main window may have started before this page listened.
    channel.postMessage(waiting);
  });
}
