// @vitest-environment jsdom
import { afterEach, beforeEach, expect, it, vi } from 'vitest';
import { at, entry, MINUTE, workStore } from '../../core/fixtures/work-store';
import type { ActivitySample, ActivitySpan, HostCommands } from '../../core/host-commands';
import type { Store } from '../../core/document/store-types';
import { installFakeHost, uninstallFakeHost } from '../../platform/fake-host';

/** Friday 13 March 2026, a minute before the end-of-day check at 18:00. */
const START = at('2026-03-13T17:59');

interface Answers {
  sample?: () => ActivitySample;
  /** Whether a notification server answers. */
  notifications?: boolean;
  /** Whether writing the log fails right now. */
  appendFails?: () => boolean;
}

/** The program around the main window: its document, activity log and notifications, and every command it was sent. */
function installHost(store: Store, { sample = () => ({ idleMs: 1000, app: 'Figma' }), notifications = true, appendFails = () => false }: Answers = {}) {
  let log: ActivitySpan[] = [];
  const host = installFakeHost(
    {
      activity_support: () => ({ idle: true, app: false }),
      activity_sample: sample,
      activity_append: ({ spans }) => {
        if (appendFails()) throw new Error('No space left on device');
        log.push(...spans);
        return null;
      },
      activity_read: ({ from, to }) => log.filter((span) => span.end > from && span.start < to),
      activity_clear: () => ((log = []), null),
      notification_allowed: () => notifications,
      notification_show: () => null,
      set_nudge: () => null,
    },
    { store },
  );
  return { log: () => log, stored: () => host.stored(), commands: <C extends keyof HostCommands>(name: C) => host.argsOf(name) };
}

/** The main window's state and activity on fresh modules, the monitor started. */
async function startMain() {
  vi.resetModules();
  const { ui } = await import('./ui.svelte');
  await ui.init();
  const { activity } = await import('./activity.svelte');
  await activity.startMonitor();
  await vi.advanceTimersByTimeAsync(0);
  return { ui, activity };
}

beforeEach(() => {
  vi.useFakeTimers({ now: START });
});

afterEach(() => {
  vi.useRealTimers();
  uninstallFakeHost();
});

/** Untracked work from 16:00 to 16:45 in the log, the day otherwise tracked from 09:00 to 12:30. */
function friday(): Store {
  const store = workStore();
  store.entries = [entry('web', '2026-03-13T09:00', '2026-03-13T12:30')];
  return store;
}

const untrackedAfternoon: ActivitySpan[] = [{ start: at('2026-03-13T16:00'), end: at('2026-03-13T16:45'), app: 'Figma' }];

it('holds what the desktop shares and samples at once and then every 30 seconds', async () => {
  const host = installHost(workStore());
  const { activity } = await startMain();
  expect(activity.support).toEqual({ idle: true, app: false });
  await vi.advanceTimersByTimeAsync(90_000);
  expect(host.commands('activity_sample')).toHaveLength(4);
  expect(activity.revision).toBe(4);
  // Pieces of the open span reach the log once a minute or more.
  expect(host.log()).toEqual([{ start: START - 1000, end: START + 60_000 - 1000, app: 'Figma' }]);
});

it('a failed sample skips its cycle', async () => {
  let fail = true;
  installHost(workStore(), {
    sample: () => {
      if (fail) throw new Error('No display');
      return { idleMs: 0, app: 'Figma' };
    },
  });
  const { activity } = await startMain();
  expect(activity.revision).toBe(0);
  fail = false;
  await vi.advanceTimersByTimeAsync(30_000);
  expect(activity.revision).toBe(1);
  expect(activity.tracker?.activeSince).toBe(START + 30_000);
});

it.each([
  ['shows the notification when the desktop has a notification server', true, 1],
  ['without a notification server shows nothing, yet counts the day as done', false, 0],
])('on a Friday after 18:00 with 45 minutes untracked, %s', async (_, notifications, shown) => {
  const host = installHost(friday(), { notifications });
  host.log().push(...untrackedAfternoon);
  await startMain();
  expect(host.commands('notification_show')).toEqual([]);
  await vi.advanceTimersByTimeAsync(60_000);
  await vi.advanceTimersByTimeAsync(5 * 60_000);
  expect(host.commands('notification_show')).toEqual(
    Array(shown).fill({ title: 'Wrap up your day', body: 'Today: 3h 30m tracked · 45m untracked. Open Ombravel to add it.' }),
  );
  expect(host.stored().settings.endOfDayLastSent).toBe(START + 60_000);
});

it('an idle period under a running timer becomes away time, saved at once', async () => {
  const store = workStore();
  store.entries = [entry('web', '2026-03-13T17:00')];
  let idleMs = 0;
  const host = installHost(store, { sample: () => ({ idleMs, app: 'Figma' }) });
  const { ui } = await startMain();
  for (let step = 1; step <= 50; step++) {
    idleMs = step * 30_000;
    await vi.advanceTimersByTimeAsync(30_000);
  }
  idleMs = 0;
  await vi.advanceTimersByTimeAsync(30_000);
  const away = [{ start: START, end: START + 25 * MINUTE }];
  expect(ui.store.timer?.away).toEqual(away);
  expect(host.stored().timer?.away).toEqual(away);
});

it('deleting the history drops what was not written yet, also after failed writes', async () => {
  let failing = true;
  const host = installHost(workStore(), { appendFails: () => failing });
  const { activity } = await startMain();
  await vi.advanceTimersByTimeAsync(150_000);
  expect(host.commands('activity_append')).toHaveLength(2);
  expect(activity.tracker?.openSpan()).toBeDefined();
  await activity.deleteHistory();
  expect(host.commands('activity_clear')).toHaveLength(1);
  expect(activity.tracker?.openSpan()).toBeUndefined();

  failing = false;
  await vi.advanceTimersByTimeAsync(60_000);
  activity.tracker?.flush();
  await vi.advanceTimersByTimeAsync(0);
  expect(host.log()).toEqual([{ start: START + 179_000, end: START + 209_000, app: 'Figma' }]);
});

it('writes what the open span holds when the window goes away', async () => {
  const host = installHost(workStore());
  await startMain();
  await vi.advanceTimersByTimeAsync(30_000);
  window.dispatchEvent(new Event('pagehide'));
  await vi.advanceTimersByTimeAsync(0);
  // Windows of the tests before this one still listen on the same page.
  expect(host.log()).toContainEqual({ start: START - 1000, end: START + 29_000, app: 'Figma' });
});
