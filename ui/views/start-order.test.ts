// @vitest-environment jsdom
import { afterEach, beforeEach, expect, it, vi } from 'vitest';
import { installFakeHost, uninstallFakeHost } from '../platform/fake-host';

/** The panel's page as the program starts it: hidden until the tray shows it. */
function hidePage(): (visibility: DocumentVisibilityState) => void {
  let state: DocumentVisibilityState = 'hidden';
  Object.defineProperty(document, 'visibilityState', { configurable: true, get: () => state });
  return (visibility) => {
    state = visibility;
    document.dispatchEvent(new Event('visibilitychange'));
  };
}

/** Whether the promise has settled once pending messages and events are through. */
async function settled(promise: Promise<void>): Promise<boolean> {
  let done = false;
  void promise.then(() => (done = true));
  await new Promise((resolve) => setTimeout(resolve, 20));
  return done;
}

beforeEach(() => vi.useRealTimers());

afterEach(() => {
  delete (document as { visibilityState?: unknown }).visibilityState;
});

it('a hidden panel starts once it is shown or once the main window has started, also when that came first', async () => {
  const show = hidePage();
  const { announceMainStarted, panelNeeded } = await import('./start-order');
  const untilShown = panelNeeded();
  expect(await settled(untilShown)).toBe(false);
  show('visible');
  expect(await settled(untilShown)).toBe(true);
  expect(await settled(panelNeeded())).toBe(true);

  show('hidden');
  const untilStarted = panelNeeded();
  expect(await settled(untilStarted)).toBe(false);
  announceMainStarted();
  expect(await settled(untilStarted)).toBe(true);
  expect(await settled(panelNeeded())).toBe(true);
});

it('the main window has the host load the panel\'s page once it has started, and only once', async () => {
  const host = installFakeHost({ start_panel: () => null });
  try {
    vi.resetModules();
    const { announceMainStarted } = await import('./start-order');
    expect(host.commands).toEqual([]);
    announceMainStarted();
    announceMainStarted();
    await vi.waitFor(() => expect(host.commands).toEqual(['start_panel']));
  } finally {
    uninstallFakeHost();
  }
});
