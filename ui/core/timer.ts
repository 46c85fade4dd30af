// The running timer is the one entry without an end. These operations change a document
// in place; the caller saves it. `timer` holds the running entry's last heartbeat and the
// stretches the user was away, which they later keep or discard.

import { formatTime } from './dates';
import { userLocale } from './locale';
import { newId } from './document/store';
import type { AwayInterval, Entry, Store } from './document/store-types';

/** Shorter timer runs are thrown away; stop-at never ends an entry sooner after its start. */
export const MIN_ENTRY_MS = 1000;
/** How often the main window beats the heartbeat. */
export const HEARTBEAT_PERIOD_MS = 20_000;
/** A heartbeat this close to the last written one changes nothing, so the document is not rewritten every beat. */
const HEARTBEAT_WRITE_MS = 60_000;
/** A heartbeat gap at least this long means the program was closed or the computer slept. */
const AWAY_GAP_MS = 600_000;
/** From here on the timer asks whether the user forgot to stop it. */
export const LONG_RUNNING_MS = 36_000_000;
const HOUR_MS = 3_600_000;

export function runningEntry(store: Store): Entry | undefined {
  return store.entries.find((entry) => entry.end === undefined);
}

/** Appends the entry and answers the stored element (a reactive document wraps what it is given). */
export function appendEntry(store: Store, entry: Entry): Entry {
  store.entries.push(entry);
  return store.entries[store.entries.length - 1];
}

/** Removes the entries that match; removing the running entry also removes its timer record. */
export function removeEntries(store: Store, matches: (entry: Entry) => boolean): void {
  const running = runningEntry(store);
  store.entries = store.entries.filter((entry) => !matches(entry));
  if (running && matches(running)) delete store.timer;
}

/** Ends the running entry at the time; a run under a second is dropped, and a clock that went back leaves one second. */
export function stopTimer(store: Store, time: number): void {
  delete store.timer;
  const entry = runningEntry(store);
  if (!entry) return;
  const ran = time - entry.start;
  if (ran < 0) entry.end = entry.start + MIN_ENTRY_MS;
  else if (ran < MIN_ENTRY_MS) removeEntries(store, (candidate) => candidate === entry);
  else entry.end = time;
}

/** Ends the running entry at the time, but never sooner than a second after its start. */
export function stopTimerAt(store: Store, time: number): void {
  delete store.timer;
  const entry = runningEntry(store);
  if (entry) entry.end = Math.max(time, entry.start + MIN_ENTRY_MS);
}

/** Stops whatever runs and starts the project at the same moment, so switching is one step. */
export function startTimer(store: Store, projectId: string, time: number, notes = ''): Entry {
  stopTimer(store, time);
  return appendEntry(store, { id: newId(), projectId, start: time, notes });
}

/** Starts the entry's project again with its notes; nothing for a missing or archived project. */
export function resumeEntry(store: Store, entry: Entry, time: number): Entry | undefined {
  const project = store.projects.find((candidate) => candidate.id === entry.projectId);
  if (!project || project.isArchived) return undefined;
  return startTimer(store, project.id, time, entry.notes);
}

/** Leaves only the latest-started entry running; the others end one second after their start. */
export function repairRunning(store: Store): boolean {
  const running = store.entries.filter((entry) => entry.end === undefined);
  if (running.length < 2) return false;
  const kept = running.reduce((latest, entry) => (entry.start > latest.start ? entry : latest));
  for (const entry of running) {
    if (entry !== kept) entry.end = entry.start + MIN_ENTRY_MS;
  }
  return true;
}

export function isLongRunning(store: Store, now: number): boolean {
  const entry = runningEntry(store);
  return entry !== undefined && now - entry.start >= LONG_RUNNING_MS;
}

/**
 * Records that the timer still runs. A gap of ten minutes or more since the last beat
 * (or since the last away stretch) becomes away time; a beat from before the entry
 * started does not count, and a timer another computer started beats there, not here.
 * Answers whether the document changed.
 */
export function heartbeat(store: Store, now: number): boolean {
  const entry = runningEntry(store);
  if (!entry) {
    if (!store.timer) return false;
    delete store.timer;
    return true;
  }
  if (store.timer?.startedElsewhere) return false;
  store.timer ??= { away: [] };
  const timer = store.timer;
  const last = timer.heartbeat;
  if (last !== undefined && now - last < HEARTBEAT_WRITE_MS) return false;
  if (last !== undefined && last >= entry.start) {
    const since = timer.away.reduce((latest, interval) => Math.max(latest, interval.end), last);
    if (now - since >= AWAY_GAP_MS) timer.away.push({ start: since, end: now });
  }
  timer.heartbeat = now;
  return true;
}

/** The away stretches of the running entry, cut to its start, in order. */
export function awayIntervals(store: Store): AwayInterval[] {
  const entry = runningEntry(store);
  if (!entry || !store.timer) return [];
  return store.timer.away
    .filter((interval) => interval.end > entry.start)
    .map((interval) => ({ start: Math.max(interval.start, entry.start), end: interval.end }))
    .sort((a, b) => a.start - b.start);
}

export function awaySeconds(store: Store): number {
  return awayIntervals(store).reduce((total, interval) => total + (interval.end - interval.start) / 1000, 0);
}

/** The away time stays in the entry. */
export function keepAway(store: Store): void {
  if (store.timer) store.timer.away = [];
}

/**
 * Cuts the away stretches out of the running entry: the time worked between them
 * becomes finished entries, and the timer runs on from the end of the last one. When
 * that end is still to come by this computer's clock (a clock set back, or a document
 * from a computer whose clock runs ahead), the timer runs on from now instead, so that
 * a stop within a second drops it as it drops any timer.
 */
export function discardAway(store: Store, now: number): void {
  const running = runningEntry(store);
  const away = awayIntervals(store);
  if (!running || away.length === 0) {
    keepAway(store);
    return;
  }
  const { projectId, notes } = running;
  const heartbeatTime = store.timer?.heartbeat;
  if (away[0].start - running.start < MIN_ENTRY_MS) removeEntries(store, (entry) => entry === running);
  else running.end = away[0].start;
  for (let i = 1; i < away.length; i++) {
    const gapStart = away[i - 1].end;
    if (away[i].start > gapStart) {
      appendEntry(store, { id: newId(), projectId, start: gapStart, end: away[i].start, notes });
    }
  }
  appendEntry(store, { id: newId(), projectId, start: Math.min(away[away.length - 1].end, now), notes });
  store.timer = heartbeatTime === undefined ? { away: [] } : { heartbeat: heartbeatTime, away: [] };
}

/** The finished entry that ended last among those whose project still exists and is not archived. */
export function lastFinishedEntry(store: Store): Entry | undefined {
  const usable = new Set(store.projects.filter((project) => !project.isArchived).map((project) => project.id));
  let last: Entry | undefined;
  for (const entry of store.entries) {
    if (entry.end === undefined || !usable.has(entry.projectId)) continue;
    if (!last || entry.end > last.end!) last = entry;
  }
  return last;
}

export interface StopAtOption {
  label: string;
  /** 'now' stops as Stop does, with the away question. */
  time: number | 'now';
}

/** The choices of the "Stop at…" selector of a timer that has run a long time. */
export function stopAtOptions(store: Store, locale = userLocale()): StopAtOption[] {
  const entry = runningEntry(store);
  if (!entry) return [];
  const options: StopAtOption[] = [];
  const away = awayIntervals(store);
  if (away.length > 0) {
    options.push({ label: `When the computer slept (${formatTime(away[0].start, locale)})`, time: away[0].start });
  }
  for (const hours of [1, 2, 4, 8]) {
    const time = entry.start + hours * HOUR_MS;
    options.push({ label: `${hours} h after start (${formatTime(time, locale)})`, time });
  }
  options.push({ label: 'Now', time: 'now' });
  return options;
}
