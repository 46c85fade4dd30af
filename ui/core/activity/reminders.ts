// Two reminders against lost time: the nudge, raised after five minutes of work without a
// timer, which offers to start one from when the work began; and one notification on
// weekday evenings with the day's tracked and untracked time. The main window decides
// both after every activity sample; the nudge travels to the host and the tray panel.

import { startOfDay } from '../calendar';
import { formatShortDuration } from '../durations';
import type { Entry, Store } from '../document/store-types';
import { runningEntry, startTimer } from '../timer';

/** The nudge as the windows and the host pass it on; never part of the document. */
export interface Nudge {
  /** When untracked work began; only while the nudge is raised. */
  since?: number;
  /** Project proposed for starting from `since`. */
  projectId?: string;
  /** Project that recent activity points to. */
  suggested?: string;
}

/** A window's reminder state. */
export interface ReminderState {
  state: Nudge | undefined;
  /** The beginning of work the user dismissed or started from; not raised again for it. */
  dismissedSince: number | undefined;
  /** The text last sent to the host, to recognise its own echo. */
  published: string | null | undefined;
}

/** What the tracker knows about the user right now. */
export interface Presence {
  activeSince: number | undefined;
  isIdle: boolean;
  idleSince: number | undefined;
}

const MINUTE_MS = 60_000;
const NUDGE_DELAY_MS = 5 * MINUTE_MS;
/** The suggestion offered first in the panel comes from this much recent activity. */
const SUGGESTION_WINDOW_MS = 15 * MINUTE_MS;
const MIN_UNTRACKED_FOR_END_OF_DAY_MS = 10 * MINUTE_MS;
/** From this hour on, a long break counts as the end of the day. */
const EARLY_END_OF_DAY_HOUR = 17;
const EARLY_END_OF_DAY_IDLE_MS = 30 * MINUTE_MS;

export const END_OF_DAY_TITLE = 'Wrap up your day';

/** The nudge in the host's text; anything unreadable counts as none. */
export function parseNudge(text: string | null): Nudge | undefined {
  let value: unknown;
  try {
    value = JSON.parse(text ?? 'null');
  } catch {
    return undefined;
  }
  if (typeof value !== 'object' || value === null) return undefined;
  const { since, projectId, suggested } = value as Record<string, unknown>;
  const nudge: Nudge = {};
  if (typeof since === 'number') nudge.since = since;
  if (typeof projectId === 'string') nudge.projectId = projectId;
  if (typeof suggested === 'string') nudge.suggested = suggested;
  return nudge.since === undefined && nudge.suggested === undefined ? undefined : nudge;
}

/** The nudge as text, its members always in one order; null when it is no nudge at all. */
export function nudgeText(nudge: Nudge | undefined): string | null {
  if (nudge?.since === undefined && nudge?.suggested === undefined) return null;
  const { since, projectId, suggested } = nudge;
  return JSON.stringify({ since, projectId: since === undefined ? undefined : projectId, suggested });
}

/** The largest end among the finished entries. */
export function latestEntryEnd(store: Store): number | undefined {
  let latest: number | undefined;
  for (const entry of store.entries) {
    if (entry.end !== undefined && (latest === undefined || entry.end > latest)) latest = entry.end;
  }
  return latest;
}

/** When the untracked work began: the stretch of activity, but not before the last entry ended. */
export function workingSince(activeSince: number | undefined, latestEnd: number | undefined): number | undefined {
  if (activeSince === undefined) return undefined;
  return latestEnd === undefined ? activeSince : Math.max(activeSince, latestEnd);
}

export interface NudgeConditions {
  now: number;
  timerRunning: boolean;
  idle: boolean;
  hasProjects: boolean;
  enabled: boolean;
  since: number | undefined;
  dismissedSince: number | undefined;
}

export function nudgeDue(conditions: NudgeConditions): boolean {
  const { now, timerRunning, idle, hasProjects, enabled, since, dismissedSince } = conditions;
  if (!enabled || !hasProjects || timerRunning || idle || since === undefined || since === dismissedSince) return false;
  return now - since >= NUDGE_DELAY_MS;
}

/** Starts the project now, then moves the start back to `since`, but not into the last finished entry. */
export function startBackdated(store: Store, projectId: string, since: number, now: number): Entry {
  const entry = startTimer(store, projectId, now);
  let start = Math.min(since, now);
  const latestEnd = latestEntryEnd(store);
  if (start < now && latestEnd !== undefined) start = Math.max(start, latestEnd);
  entry.start = start;
  return entry;
}

function sameDay(a: number, b: number): boolean {
  return startOfDay(a) === startOfDay(b);
}

/** Whether the end-of-day notification is due: weekdays only, once a day, with ten untracked minutes. */
export function endOfDayDue(now: number, untrackedMs: number, lastSent: number | undefined, reviewMinutes: number, idleMs: number): boolean {
  const time = new Date(now);
  const weekday = time.getDay();
  if (weekday === 0 || weekday === 6) return false;
  if (untrackedMs < MIN_UNTRACKED_FOR_END_OF_DAY_MS) return false;
  if (lastSent !== undefined && sameDay(lastSent, now)) return false;
  if (time.getHours() * 60 + time.getMinutes() >= reviewMinutes) return true;
  return time.getHours() >= EARLY_END_OF_DAY_HOUR && idleMs >= EARLY_END_OF_DAY_IDLE_MS;
}

/** Time of the entries since local midnight, a running one up to now; overlapping entries each count. */
export function trackedTodayMs(store: Store, now: number): number {
  const dayStart = startOfDay(now);
  let total = 0;
  for (const entry of store.entries) {
    const overlap = Math.min(entry.end ?? now, now) - Math.max(entry.start, dayStart);
    if (overlap > 0) total += overlap;
  }
  return total;
}

export function endOfDayBody(trackedMs: number, untrackedMs: number): string {
  return `Today: ${formatShortDuration(trackedMs / 1000)} tracked · ${formatShortDuration(untrackedMs / 1000)} untracked. Open Ombravel to add it.`;
}

/** Makes the nudge current and sends it to the host; `badge` marks the tray icon while it is raised. */
export function publishNudge(reminders: ReminderState, nudge: Nudge | undefined, send: (text: string | null, badge: boolean) => void): void {
  const text = nudgeText(nudge);
  reminders.state = text === null ? undefined : nudge;
  reminders.published = text;
  send(text, nudge?.since !== undefined);
}

/** A nudge another window published: one that lost its `since` was dismissed or acted on there. */
export function receiveNudge(reminders: ReminderState, text: string | null): void {
  if (text === reminders.published) return;
  const received = parseNudge(text);
  if (reminders.state?.since !== undefined && received?.since === undefined) reminders.dismissedSince = reminders.state.since;
  reminders.state = received;
}

/** What is left of the nudge once it was answered: the suggestion alone. */
function suggestionOnly(nudge: Nudge | undefined): Nudge | undefined {
  return nudge?.suggested === undefined ? undefined : { suggested: nudge.suggested };
}

/** "Not work": the nudge goes down until a new stretch of work begins. */
export function dismissNudge(reminders: ReminderState, send: (text: string | null, badge: boolean) => void): void {
  reminders.dismissedSince = reminders.state?.since;
  publishNudge(reminders, suggestionOnly(reminders.state), send);
}

/** Starts the project from when the work began; answers whether the document changed. */
export function startFromNudge(
  reminders: ReminderState,
  store: Store,
  projectId: string,
  now: number,
  send: (text: string | null, badge: boolean) => void,
): boolean {
  const since = reminders.state?.since;
  if (since === undefined) return false;
  startBackdated(store, projectId, since, now);
  reminders.dismissedSince = since;
  publishNudge(reminders, suggestionOnly(reminders.state), send);
  return true;
}

/** What `refreshReminders` reads and does; the document is read anew after each wait. */
export interface ReminderContext {
  now: number;
  store(): Store;
  reminders: ReminderState;
  presence: Presence;
  /** The usable project the activity of the range points to. */
  suggestion(from: number, to: number): Promise<string | undefined>;
  /** The total untracked time of the range. */
  untrackedMs(from: number, to: number): Promise<number>;
  send(text: string | null, badge: boolean): void;
  /** Saves the document at once. */
  save(): void;
  /** Whether notifications can be sent at all (only inside the program). */
  canNotify: boolean;
  /** Shows the notification when the desktop allows it. */
  notify(title: string, body: string): Promise<void>;
}

/** Recomputes and publishes the nudge, then sends the end-of-day notification when it is due. */
export async function refreshReminders(context: ReminderContext): Promise<void> {
  const { now, reminders, presence } = context;
  const store = context.store();
  const since = workingSince(presence.activeSince, latestEntryEnd(store));
  const due = nudgeDue({
    now,
    timerRunning: runningEntry(store) !== undefined,
    idle: presence.isIdle,
    hasProjects: store.projects.some((project) => !project.isArchived),
    enabled: store.settings.nudgeEnabled,
    since,
    dismissedSince: reminders.dismissedSince,
  });
  const suggested = await context.suggestion(now - SUGGESTION_WINDOW_MS, now);
  const next: Nudge = {};
  if (due && since !== undefined) {
    const current = reminders.state;
    next.since = since;
    next.projectId = current?.since === since ? current.projectId : await context.suggestion(since, now);
  }
  if (suggested !== undefined) next.suggested = suggested;
  if (nudgeText(next) !== nudgeText(reminders.state)) publishNudge(reminders, next, context.send);
  await endOfDayCheck(context);
}

async function endOfDayCheck(context: ReminderContext): Promise<void> {
  const { now, presence } = context;
  if (!context.store().settings.endOfDayEnabled || !context.canNotify) return;
  const idleMs = presence.isIdle && presence.idleSince !== undefined ? now - presence.idleSince : 0;
  const due = (untrackedMs: number) => {
    const { settings } = context.store();
    return endOfDayDue(now, untrackedMs, settings.endOfDayLastSent, settings.endOfDayMinutes, idleMs);
  };
  // The untracked time is worked out only when nothing else rules the notification out.
  if (!due(Infinity)) return;
  const untrackedMs = await context.untrackedMs(startOfDay(now), now);
  if (!due(untrackedMs)) return;
  const store = context.store();
  store.settings.endOfDayLastSent = now;
  context.save();
  await context.notify(END_OF_DAY_TITLE, endOfDayBody(trackedTodayMs(store, now), untrackedMs));
}
