// Times the activity work of the main window: the tracker's tick over a month of samples
// every 30 seconds, and untracked time for a week of 20,000 spans against the large
// document (25,000 entries), with the suggester that names its projects.

import { ProjectSuggester } from '../core/activity/suggester';
import { ActivityTracker } from '../core/activity/tracker';
import { untrackedIntervals, untrackedItems, untrackedWindow } from '../core/activity/untracked';
import type { ActivitySpan } from '../core/host-commands';
import { medianMilliseconds, syntheticStore } from './synthetic-store';

const SAMPLE_MS = 30_000;
const DAY_MS = 86_400_000;
const apps = ['Figma', 'Code', 'Slack', 'Firefox', 'Terminal', 'nautilus', 'Illustrator', 'EXCEL'];

const store = syntheticStore();
// Within the document's entries, which cover one hour in every two.
const now = store.entries[20_000].start + 30 * 60_000;

/** A month of samples: a new application every few minutes, and a long break every evening. */
function tickMonth(timeEach = false): { ticks: number; spans: number; times: number[] } {
  let clock = now - 30 * DAY_MS;
  let spans = 0;
  const tracker = new ActivityTracker({
    now: () => clock,
    write: (written) => (spans += written.length),
    settings: () => ({ recordActivity: true, idleThresholdMinutes: 10 }),
  });
  let ticks = 0;
  const times: number[] = [];
  for (; clock < now; clock += SAMPLE_MS, ticks++) {
    const minuteOfDay = Math.floor((clock % DAY_MS) / 60_000);
    const away = minuteOfDay > 18 * 60;
    const began = timeEach ? performance.now() : 0;
    tracker.tick({ idleMs: away ? (minuteOfDay - 18 * 60) * 60_000 : 2000, app: apps[Math.floor(ticks / 7) % apps.length] });
    if (timeEach) times.push(performance.now() - began);
  }
  return { ticks, spans, times };
}

/** 20,000 spans over the week before now, some seconds apart, with a gap of three minutes now and then. */
function weekOfSpans(count: number): ActivitySpan[] {
  const spans: ActivitySpan[] = [];
  const length = (7 * DAY_MS) / count;
  for (let index = 0; index < count; index++) {
    const start = now - 7 * DAY_MS + index * length + (index % 40 === 0 ? 180_000 : 0);
    spans.push({ start, end: start + length - 2000, app: apps[index % apps.length] });
  }
  return spans;
}

tickMonth(); // warms up, so that the first compilation is not timed
const month = tickMonth(true);
const sorted = month.times.sort((a, b) => a - b);
const p999 = sorted[Math.floor(sorted.length * 0.999)];
const tickRuns = 5;
const monthMs = medianMilliseconds(() => void tickMonth(), tickRuns);

const week = weekOfSpans(20_000);
const window = untrackedWindow(now - 7 * DAY_MS, now, now)!;
const suggester = ProjectSuggester.build(store, week, now);
const untracked = () => untrackedItems(store, week, untrackedIntervals(store, week, window, now), (inside) => suggester.suggest(inside));
const items = untracked().length;
const runs = 9;
const untrackedMs = medianMilliseconds(() => void untracked(), runs);
const buildMs = medianMilliseconds(() => void ProjectSuggester.build(store, week, now), runs);

console.log(`tracker: ${month.ticks} samples (30 days), ${month.spans} spans written`);
console.log(`tick: ${((monthMs / month.ticks) * 1000).toFixed(2)} µs on average (${monthMs.toFixed(1)} ms for the month, median of ${tickRuns}); 99.9th percentile ${(p999 * 1000).toFixed(1)} µs, slowest ${(sorted.at(-1)! * 1000).toFixed(0)} µs`);
console.log(`untracked for a week of ${week.length} spans and ${store.entries.length} entries: ${items} items in ${untrackedMs.toFixed(1)} ms (median of ${runs})`);
console.log(`suggester built from the same week: ${buildMs.toFixed(1)} ms (median of ${runs})`);
