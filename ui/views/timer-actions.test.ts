// @vitest-environment jsdom
import { afterEach, beforeEach, expect, it, vi } from 'vitest';
import { at, entry, workStore } from '../core/fixtures/work-store';
import type { Store } from '../core/document/store-types';
import * as testWindow from './test-window';
import { stored } from './test-window';

/** The window's state and timer actions, over the document. */
async function openWindow(store: Store) {
  const ui = await testWindow.openWindow(store);
  return { ui, ...(await import('./timer-actions')) };
}

beforeEach(() => {
  vi.useFakeTimers({ now: at('2026-03-10T11:00') });
});

afterEach(() => {
  vi.useRealTimers();
  localStorage.clear();
});

it('the shortcut without any finished entry only explains itself', async () => {
  const { ui, timerShortcut } = await openWindow(workStore());
  await timerShortcut();
  expect(ui.notices.toast).toBe('Start a project once; the shortcut resumes your last entry.');
  expect(ui.store.entries).toEqual([]);
});

it('the shortcut stops the running entry, asking about its away time in this window', async () => {
  const store = workStore();
  store.entries = [entry('web', '2026-03-10T09:00')];
  store.timer = { heartbeat: at('2026-03-10T10:30'), away: [{ start: at('2026-03-10T10:00'), end: at('2026-03-10T10:30') }] };
  const { ui, timerShortcut } = await openWindow(store);

  const pressed = timerShortcut();
  await vi.advanceTimersByTimeAsync(0);
  expect(ui.awayQuestion.asked).toEqual({ seconds: 1800 });
  // A second press while the question is open changes nothing.
  await timerShortcut();
  ui.awayQuestion.answer('discard');
  await pressed;
  await vi.advanceTimersByTimeAsync(0);
  expect(stored().entries.map((piece) => [piece.start, piece.end])).toEqual([
    [at('2026-03-10T09:00'), at('2026-03-10T10:00')],
    [at('2026-03-10T10:30'), at('2026-03-10T11:00')],
  ]);
});

it('the heartbeat loop beats at once and every 20 seconds, saving what changed, until stopped', async () => {
  const store = workStore();
  store.entries = [entry('web', '2026-03-10T10:00')];
  const { ui, startHeartbeatLoop } = await openWindow(store);

  const stop = startHeartbeatLoop();
  expect(ui.store.timer).toEqual({ heartbeat: at('2026-03-10T11:00'), away: [] });
  // The computer sleeps for 25 minutes; the next beat turns the gap into away time and saves it.
  vi.setSystemTime(at('2026-03-10T11:25'));
  await vi.advanceTimersByTimeAsync(20_000 + 250);
  const beat = at('2026-03-10T11:25:20');
  expect(stored().timer).toEqual({ heartbeat: beat, away: [{ start: at('2026-03-10T11:00'), end: beat }] });

  stop();
  vi.setSystemTime(at('2026-03-10T12:00'));
  await vi.advanceTimersByTimeAsync(60_000);
  expect(ui.store.timer?.heartbeat).toBe(beat);
});

it('the window never shows two running entries: the older one is ended before it is shown', async () => {
  const store = workStore();
  store.entries = [entry('web', '2026-03-10T08:00'), entry('logo', '2026-03-10T09:00')];
  const { ui } = await openWindow(store);
  expect(ui.store.entries.map((piece) => piece.end)).toEqual([at('2026-03-10T08:00:01'), undefined]);
});
