// @vitest-environment jsdom
import { fireEvent, render, screen } from '@testing-library/svelte';
import { afterEach, beforeEach, expect, it, vi } from 'vitest';
import { workStore } from '../../core/fixtures/work-store';
import { notSyncing } from '../../core/settings/sync-folder';
import { installFakeHost, uninstallFakeHost } from '../../platform/fake-host';
import { showDocument } from '../test-window';
import Shell from './Shell.svelte';

const notice = 'This desktop shows no tray icons';

/**
 * The program around the window, answering whether a tray shows the icon, on a quiet
 * desktop with an empty activity log; the window's other start-up commands get nothing.
 */
function installHost(trayShown: boolean) {
  return installFakeHost({
    tray_shown: () => trayShown,
    activity_sample: () => ({ idleMs: 0, app: null }),
    activity_support: () => ({ idle: true, app: true }),
    activity_read: () => [],
    activity_append: () => null,
    set_nudge: () => null,
    shortcut_disable: () => null,
    shortcut_enable: () => null,
    update_source: () => 'feed',
    update_check: () => null,
    drawn: () => null,
    start_panel: () => null,
    // The sync folder's module loads after the first frame, sooner or later in a test.
    sync_status: () => notSyncing,
  });
}

async function openShell() {
  const store = workStore();
  store.settings.didOnboard = true;
  const ui = await showDocument(store);
  // The clients section, and no welcome tour, keep this test to the shell's own parts.
  ui.navigation.section = 'clients';
  vi.useFakeTimers();
  render(Shell);
}

beforeEach(() => {
  vi.useRealTimers();
});

afterEach(() => {
  vi.useRealTimers();
  uninstallFakeHost();
});

it('inside the program, says once and calmly that the desktop shows no tray icons, until dismissed', async () => {
  const host = installHost(false);
  await openShell();
  await vi.advanceTimersByTimeAsync(2900);
  expect(screen.queryByText(notice)).toBeNull();
  await vi.advanceTimersByTimeAsync(100);
  expect(screen.getByText(notice)).toBeTruthy();
  expect(screen.getByText('Ombravel keeps running when you close this window. To bring it back, start Ombravel again.')).toBeTruthy();
  expect(screen.queryByRole('alert')).toBeNull();

  await fireEvent.click(screen.getByRole('button', { name: 'Got It' }));
  await vi.advanceTimersByTimeAsync(60_000);
  expect(screen.queryByText(notice)).toBeNull();
  expect(host.commands.filter((command) => command === 'tray_shown')).toHaveLength(1);
});

it.each([
  ['a tray shows the icon', () => installHost(true)],
  ['the page runs in a plain browser', () => undefined],
])('says nothing when %s', async (_, setUp) => {
  setUp();
  await openShell();
  await vi.advanceTimersByTimeAsync(10_000);
  expect(screen.queryByText(notice)).toBeNull();
});
