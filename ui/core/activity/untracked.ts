// Time the user was active but no entry covers: found from the activity log and the
// entries, never stored, and either added as an entry or hidden as not being work.

import { startOfDay } from '../calendar';
import type { TimeRange } from '../calendar';
import type { ActivitySpan } from '../host-commands';
import { newId } from '../document/store';
import type { Store } from '../document/store-types';
import { appendEntry } from '../timer';
import { clipSpans } from './log';
import { StartIndex } from './overlaps';
import { countedApp, usableProject } from './suggester';

export interface UntrackedItem {
  interval: TimeRange;
  /** Up to three applications, most used first. */
  apps: string[];
  suggested?: string;
}

const DAY_MS = 86_400_000;
/** Untracked time is looked for this far back from today's midnight. */
const LOOK_BACK_MS = 30 * DAY_MS;
/** Hidden starts older than this are forgotten at the next hide. */
const HIDDEN_KEPT_MS = 31 * DAY_MS;
/** Activity this close together counts as one stretch of work. */
const BUSY_JOIN_MS = 120_000;
/** Shorter uncovered pieces are not worth listing. */
const MIN_UNTRACKED_MS = 300_000;
const APPS_SHOWN = 3;

/** The part of the range to look at: no further back than 30 days before today, not beyond now. */
export function untrackedWindow(from: number, to: number, now: number): TimeRange | undefined {
  const start = Math.max(from, startOfDay(now) - LOOK_BACK_MS);
  const end = Math.min(to, now);
  return start < end ? { start, end } : undefined;
}

/** Stretches of activity, whatever the application, with gaps under two minutes bridged. */
export function busyIntervals(spans: readonly ActivitySpan[]): TimeRange[] {
  const intervals: TimeRange[] = [];
  for (const span of [...spans].sort((a, b) => a.start - b.start)) {
    const last = intervals.at(-1);
    if (last && span.start - last.end < BUSY_JOIN_MS) last.end = Math.max(last.end, span.end);
    else intervals.push({ start: span.start, end: span.end });
  }
  return intervals;
}

/** The entries over the window, a running one up to now, in order of start. */
function coveredTimes(store: Store, window: TimeRange, now: number): TimeRange[] {
  return store.entries
    .map((entry) => ({ start: entry.start, end: entry.end ?? now }))
    .filter((time) => time.end > time.start && time.start < window.end && time.end > window.start)
    .sort((a, b) => a.start - b.start);
}

/** The pieces of the busy interval no entry covers. */
function uncovered(busy: TimeRange, covered: readonly TimeRange[]): TimeRange[] {
  const pieces: TimeRange[] = [];
  let start = busy.start;
  for (const time of covered) {
    if (time.end <= start || time.start >= busy.end) continue;
    if (time.start > start) pieces.push({ start, end: time.start });
    start = Math.max(start, time.end);
  }
  if (start < busy.end) pieces.push({ start, end: busy.end });
  return pieces;
}

/** Untracked intervals of five minutes or more in the window, the hidden ones left out. */
export function untrackedIntervals(store: Store, spans: readonly ActivitySpan[], window: TimeRange, now: number): TimeRange[] {
  const covered = coveredTimes(store, window, now);
  const hidden = new Set(store.settings.untrackedHidden ?? []);
  return busyIntervals(spans)
    .flatMap((busy) => uncovered(busy, covered))
    .filter((piece) => piece.end - piece.start >= MIN_UNTRACKED_MS && !hidden.has(piece.start));
}

/** The applications used most in the spans, most first. */
export function topApps(spans: readonly ActivitySpan[]): string[] {
  const time = new Map<string, number>();
  for (const span of spans) {
    const app = countedApp(span);
    if (app !== undefined) time.set(app, (time.get(app) ?? 0) + span.end - span.start);
  }
  return [...time]
    .sort((a, b) => b[1] - a[1])
    .slice(0, APPS_SHOWN)
    .map(([app]) => app);
}

/**
 * The untracked items of the intervals, newest first, each with its applications and the
 * project `suggest` picks for its activity (kept only while that project is usable).
 */
export function untrackedItems(
  store: Store,
  spans: readonly ActivitySpan[],
  intervals: readonly TimeRange[],
  suggest: (spans: readonly ActivitySpan[]) => string | undefined,
): UntrackedItem[] {
  const index = new StartIndex(spans);
  return intervals
    .map((interval) => {
      const inside = clipSpans(index.overlapping(interval.start, interval.end), interval.start, interval.end);
      const item: UntrackedItem = { interval, apps: topApps(inside) };
      const suggested = usableProject(store, suggest(inside));
      if (suggested !== undefined) item.suggested = suggested;
      return item;
    })
    .sort((a, b) => b.interval.start - a.interval.start);
}

/** Adds the interval as a finished entry of the project. */
export function addUntracked(store: Store, item: UntrackedItem, projectId: string): void {
  appendEntry(store, { id: newId(), projectId, start: item.interval.start, end: item.interval.end, notes: '' });
}

/** Hides the interval for good, forgetting hidden starts older than 31 days. */
export function hideUntracked(store: Store, item: UntrackedItem, now: number): void {
  const kept = (store.settings.untrackedHidden ?? []).filter((start) => start >= now - HIDDEN_KEPT_MS);
  store.settings.untrackedHidden = [...kept, item.interval.start];
}
