// @vitest-environment jsdom
// What the one-second clock costs with years of entries: a tick moves the running entry's
// figures without going through the document's entries again.
import { render, screen } from '@testing-library/svelte';
import { flushSync } from 'svelte';
import { afterEach, beforeEach, expect, it, vi } from 'vitest';
import { at, workStore } from '../core/fixtures/work-store';
import type { Entry } from '../core/store-types';
import TrayPanel from './panel/TrayPanel.svelte';
import RunningCard from './shell/RunningCard.svelte';
import { showDocument, supportIntersectionObserver } from './test-window';
import Timesheet from './timesheet/Timesheet.svelte';

const MINUTE = 60_000;

// A Friday afternoon: the week shown holds hundreds of entries, more than the timesheet draws at once.
const now = at('2026-03-13T16:00');

beforeEach(() => {
  supportIntersectionObserver();
  vi.useFakeTimers({ now, toFake: ['Date'] });
});

afterEach(() => vi.useRealTimers());

/** The entries, with a count of the elements read from them. */
function counted(entries: Entry[]) {
  const reads = { count: 0 };
  const list = new Proxy(entries, {
    get(target, key, receiver) {
      if (typeof key === 'string' && /^\d+$/.test(key)) reads.count += 1;
      return Reflect.get(target, key, receiver);
    },
  });
  return { list, reads };
}

/** Two thousand finished entries, twenty minutes apart, and one running for five minutes. */
function yearsOfEntries() {
  const store = workStore();
  store.entries = Array.from({ length: 2000 }, (_, index) => ({
    id: `e${index}`,
    projectId: 'web',
    start: now - (index + 2) * 20 * MINUTE,
    end: now - (index + 2) * 20 * MINUTE + 10 * MINUTE,
    notes: '',
  }));
  store.entries.push({ id: 'run', projectId: 'logo', start: now - 5 * MINUTE, notes: '' });
  return store;
}

it('a tick reads no entry of the document in the timesheet, the sidebar or the tray panel', async () => {
  const ui = await showDocument(yearsOfEntries());
  const { list, reads } = counted(ui.store.entries);
  ui.store = { ...ui.store, entries: list };
  ui.now = now;
  render(Timesheet);
  render(RunningCard);
  render(TrayPanel);
  flushSync();
  const elapsed = screen.getByRole('region', { name: 'Running timer' }).querySelector('.elapsed')!;
  expect(elapsed.textContent).toBe('0:05:00');

  reads.count = 0;
  ui.now = now + 61_000;
  flushSync();
  expect(elapsed.textContent).toBe('0:06:01');
  expect(reads.count).toBe(0);
});

it("a tick changes the running entry's row and day in the timesheet, and no other row or day", async () => {
  const ui = await showDocument(yearsOfEntries());
  ui.now = now;
  render(Timesheet);
  flushSync();
  const days = screen.getAllByRole('button', { name: 'Add entry on this day' }).map((button) => button.closest('section')!);
  const rows = days.flatMap((day) => [...day.querySelectorAll('li')]);
  const running = rows.filter((row) => row.textContent!.includes('Live'));
  expect(running).toHaveLength(1);
  expect(rows.length).toBeGreaterThan(100);
  const today = running[0].closest('section')!;

  const changes = new MutationObserver(() => undefined);
  changes.observe(document.body, { subtree: true, childList: true, attributes: true, characterData: true });
  ui.now = now + 61_000;
  flushSync();
  const changed = changes.takeRecords().map((record) =>
    record.target instanceof Element ? record.target : record.target.parentElement!,
  );
  changes.disconnect();

  const changedRows = new Set(changed.flatMap((element) => rows.filter((row) => row.contains(element))));
  expect([...changedRows]).toEqual(running);
  expect(running[0].textContent).toContain('0:06:01');
  const changedDays = new Set(changed.flatMap((element) => days.filter((day) => day.contains(element))));
  expect([...changedDays]).toEqual([today]);
});
