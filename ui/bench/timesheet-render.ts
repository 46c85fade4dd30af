// Loaded into the benchmark's browser page: renders the timesheet over the synthetic
// document, first for This Week, then switched to This Year, timing each up to layout.

import { flushSync, mount, unmount } from 'svelte';
import '../views/theme.css';
import '../views/controls.css';
import Timesheet from '../views/timesheet/Timesheet.svelte';
import { ui } from '../views/state/ui.svelte';
import { syntheticStore } from './synthetic-store';

function median(times: number[]): number {
  const sorted = [...times].sort((a, b) => a - b);
  return sorted[Math.floor(sorted.length / 2)];
}

/** Milliseconds until the change is in the page and laid out. */
function timed(change: () => void, target: HTMLElement): number {
  const began = performance.now();
  change();
  flushSync();
  void target.offsetHeight;
  return performance.now() - began;
}

export function renderTimes(runs: number): { entries: number; week: number; year: number; yearRows: number } {
  ui.store = syntheticStore();
  // A day well inside the years the document covers, whenever the benchmark runs.
  ui.clock.now = Date.UTC(2026, 5, 17, 12);
  const target = document.body.appendChild(document.createElement('div'));
  const week: number[] = [];
  const year: number[] = [];
  let yearRows = 0;
  for (let run = 0; run < runs; run++) {
    let component: ReturnType<typeof mount> | undefined;
    week.push(timed(() => (component = mount(Timesheet, { target })), target));
    const period = target.querySelector<HTMLSelectElement>('select[aria-label="Period"]')!;
    year.push(
      timed(() => {
        period.value = 'thisYear';
        period.dispatchEvent(new Event('change'));
      }, target),
    );
    yearRows = target.querySelectorAll('[data-entry-row]').length;
    unmount(component!);
  }
  return { entries: ui.store.entries.length, week: median(week), year: median(year), yearRows };
}
