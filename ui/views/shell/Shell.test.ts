// @vitest-environment jsdom
import { fireEvent, render, screen } from '@testing-library/svelte';
import { afterEach, beforeEach, expect, it, vi } from 'vitest';
import { workStore } from '../../core/fixtures/work-store';
import { showDocument } from '../test-window';
import Shell from './Shell.svelte';

const notice = 'This desktop shows no tray icons';

/** What the program answers besides `tray_shown`: a quiet desktop with an empty activity log. */
const quietAnswers: Record<string, unknown> = {
  activity_sample: { idleMs: 0, app: null },
  activity_support: { idle: true, app: true },
  activity_read: [],
};

/** The program around the window, answering whether a tray shows the icon. */
function installHost(trayShown: boolean) {
  const asked: string[] = [];
  window.__ombravel = { label: 'main' };
  window.webkit = {
    messageHandlers: {
      ombravel: {
        postMessage: async (message: string) => {
          const { command } = JSON.parse(message);
          asked.push(command);
          return command === 'tray_shown' ? trayShown : (quietAnswers[command] ?? null);
        },
      },
    },
  };
  return asked;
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
  delete window.__ombravel;
  delete window.webkit;
});

it('inside the program, says once and calmly that the desktop shows no tray icons, until dismissed', async () => {
  const asked = installHost(false);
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
  expect(asked.filter((command) => command === 'tray_shown')).toHaveLength(1);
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
