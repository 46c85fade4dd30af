// Idle periods the tracker reports become away time on the running timer. Nothing leaves
// the entry here: the user later keeps or discards that time.

import type { AwayInterval, Store } from '../document/store-types';
import { runningEntry } from '../timer';
import type { IdlePeriod } from './tracker';

/** Shorter idle periods are not worth asking about. */
const MIN_AWAY_MS = 60_000;

/**
 * Adds the idle period, cut to the running entry's start, to the timer's away time, merged
 * with the intervals it overlaps. Answers whether the document changed.
 */
export function addIdleAway(store: Store, period: IdlePeriod): boolean {
  const entry = runningEntry(store);
  if (!entry || period.end <= entry.start) return false;
  const candidate: AwayInterval = { start: Math.max(period.start, entry.start), end: period.end };
  if (candidate.end - candidate.start < MIN_AWAY_MS) return false;

  const away = store.timer?.away ?? [];
  const kept: AwayInterval[] = [];
  for (const interval of [...away].sort((a, b) => a.start - b.start)) {
    if (interval.start < candidate.end && interval.end > candidate.start) {
      if (interval.start <= candidate.start && interval.end >= candidate.end) return false;
      candidate.start = Math.min(candidate.start, interval.start);
      candidate.end = Math.max(candidate.end, interval.end);
    } else {
      kept.push(interval);
    }
  }
  store.timer ??= { away: [] };
  store.timer.away = [...kept, candidate].sort((a, b) => a.start - b.start);
  return true;
}
