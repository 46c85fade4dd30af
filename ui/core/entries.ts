// Time entries: recent projects, duplicating, moving and deleting, and the entry dialog's
// rules. An entry on an invoice (with `invoiceId`) is locked: nothing here changes it.

import { addDays } from './calendar';
import { clockTimeOf, exampleTime, formatDateField, parseClockTime, parseDateField, type ClockTime } from './dates';
import { userLocale } from './locale';
import { sortedByName } from './names';
import { newId } from './store';
import type { Entry, Project, Store } from './store-types';
import { appendEntry, MIN_ENTRY_MS, removeEntries } from './timer';

const HOUR_MS = 3_600_000;


function isBilled(entry: Entry): boolean {
  return entry.invoiceId !== undefined;
}

/**
 * Up to `count` projects to start from: those of the latest entries first, then the
 * others by name. Missing and archived projects never appear.
 */
export function recentProjects(store: Store, count = 6, locale = userLocale()): Project[] {
  const usable = store.projects.filter((project) => !project.isArchived);
  const byId = new Map(usable.map((project) => [project.id, project]));
  // Each project's latest entry (the first in the list among equals), found in one pass
  // rather than by sorting every entry.
  const latest = new Map<Project, { start: number; index: number }>();
  store.entries.forEach((entry, index) => {
    const project = byId.get(entry.projectId);
    if (!project) return;
    const known = latest.get(project);
    if (!known || entry.start > known.start) latest.set(project, { start: entry.start, index });
  });
  const newestFirst = [...latest].sort(([, a], [, b]) => b.start - a.start || a.index - b.index);
  const chosen = new Set(newestFirst.slice(0, count).map(([project]) => project));
  for (const project of sortedByName(usable, locale)) {
    if (chosen.size >= count) break;
    chosen.add(project);
  }
  return [...chosen];
}

/** Local time on the day of `day` at the given clock time. */
function onDay(day: number, hours: number, minutes: number, seconds = 0, milliseconds = 0): number {
  const date = new Date(day);
  return new Date(date.getFullYear(), date.getMonth(), date.getDate(), hours, minutes, seconds, milliseconds).getTime();
}

/**
 * A finished copy of the entry today at the same clock time, moved earlier when it would
 * end in the future. Nothing for a running or sub-second entry or an unusable project.
 */
export function duplicateToToday(store: Store, entry: Entry, now: number): Entry | undefined {
  if (entry.end === undefined) return undefined;
  const project = store.projects.find((candidate) => candidate.id === entry.projectId);
  if (!project || project.isArchived) return undefined;
  const duration = entry.end - entry.start;
  if (duration < MIN_ENTRY_MS) return undefined;
  const clock = new Date(entry.start);
  let start = onDay(now, clock.getHours(), clock.getMinutes(), clock.getSeconds());
  if (start + duration > now) start = now - duration;
  return appendEntry(store, { id: newId(), projectId: entry.projectId, start, end: start + duration, notes: entry.notes });
}

/** Gives the listed unbilled entries the project; answers how many billed ones were left as they are. */
export function moveEntries(store: Store, ids: ReadonlySet<string>, projectId: string): number {
  let billed = 0;
  for (const entry of store.entries) {
    if (!ids.has(entry.id)) continue;
    if (isBilled(entry)) billed++;
    else entry.projectId = projectId;
  }
  return billed;
}

/** Removes the listed unbilled entries (and the timer record with the running one); answers how many billed ones were kept. */
export function deleteEntries(store: Store, ids: ReadonlySet<string>): number {
  const billed = store.entries.filter((entry) => ids.has(entry.id) && isBilled(entry)).length;
  removeEntries(store, (entry) => ids.has(entry.id) && !isBilled(entry));
  return billed;
}

/** The entry dialog's project list: projects open for new work, plus the edited entry's own. */
export function entryProjectChoices(store: Store, ownProjectId?: string, locale = userLocale()): Project[] {
  const listed = store.projects.filter((project) => !project.isArchived || project.id === ownProjectId);
  return sortedByName(listed, locale);
}

export interface EntryTimes {
  start: number;
  /** Absent for the running entry. */
  end?: number;
}

export interface NewEntryDefaults extends Required<EntryTimes> {
  /** Absent when there is no project to choose. */
  projectId?: string;
}

/** A new entry starts at 09:00 of the day (today without one), but no later than an hour ago, and lasts an hour. */
export function newEntryDefaults(store: Store, day: number | undefined, now: number, locale = userLocale()): NewEntryDefaults {
  const projectId = recentProjects(store, 1, locale)[0]?.id ?? entryProjectChoices(store, undefined, locale)[0]?.id;
  const start = Math.min(onDay(day ?? now, 9, 0), now - HOUR_MS);
  return { projectId, start, end: start + HOUR_MS };
}

/** The texts of the dialog's date (YYYY-MM-DD) and time fields (as the rows show times). */
export interface EntryFormFields {
  date: string;
  startTime: string;
  endTime: string;
}

export type EntryFormResult = EntryTimes | { error: string };

function sameClockTime(time: number, clock: ClockTime): boolean {
  const own = clockTimeOf(time);
  return own.hours === clock.hours && own.minutes === clock.minutes;
}

/** The entry on another day at the same clock times and with the same length, to the millisecond. */
function movedToDay(existing: Required<EntryTimes>, day: number): EntryTimes {
  const clock = new Date(existing.start);
  const start = onDay(day, clock.getHours(), clock.getMinutes(), clock.getSeconds(), clock.getMilliseconds());
  return { start, end: start + (existing.end - existing.start) };
}

/**
 * The times the dialog's fields describe, or the error to show. The fields hold whole
 * minutes, so times the user left alone keep the seconds they had. An end before the
 * start means the entry crosses midnight. Neither the future (for finished entries)
 * nor overlaps with other entries are refused.
 */
export function validateEntryForm(
  existing: EntryTimes | undefined,
  form: EntryFormFields,
  now: number,
  locale = userLocale(),
): EntryFormResult {
  const day = parseDateField(form.date);
  if (day === undefined) return { error: 'Enter a valid date.' };
  const startClock = parseClockTime(form.startTime, locale);
  if (startClock === undefined) return { error: `Enter the start as a time like ${exampleTime(locale)}.` };
  const startKept = existing !== undefined && form.date === formatDateField(existing.start) && sameClockTime(existing.start, startClock);
  const start = startKept ? existing.start : onDay(day, startClock.hours, startClock.minutes);
  const oldEnd = existing?.end;
  if (existing && oldEnd === undefined) return start > now ? { error: "Start can't be in the future." } : { start };
  if (form.endTime.trim() === '') return { error: 'Enter an end time.' };
  const endClock = parseClockTime(form.endTime, locale);
  if (endClock === undefined) return { error: `Enter the end as a time like ${exampleTime(locale)}.` };
  if (existing && oldEnd !== undefined && sameClockTime(existing.start, startClock) && sameClockTime(oldEnd, endClock)) {
    return movedToDay({ start: existing.start, end: oldEnd }, day);
  }
  if (startClock.hours === endClock.hours && startClock.minutes === endClock.minutes) return { error: 'End must be after the start.' };
  const end = onDay(day, endClock.hours, endClock.minutes);
  return { start, end: end < start ? addDays(end, 1) : end };
}

export interface EntryValues extends EntryTimes {
  projectId: string;
  notes: string;
}

/**
 * Saves the dialog: a new entry is appended, an existing one takes the values (its end
 * only while it is finished, so a save never restarts an entry stopped meanwhile).
 * Nothing for an entry that vanished meanwhile or is billed.
 */
export function saveEntry(store: Store, id: string | undefined, values: EntryValues): Entry | undefined {
  const { projectId, start, end, notes } = values;
  if (id === undefined) {
    const entry: Entry = { id: newId(), projectId, start, notes };
    if (end !== undefined) entry.end = end;
    return appendEntry(store, entry);
  }
  const entry = store.entries.find((candidate) => candidate.id === id);
  if (!entry || isBilled(entry)) return undefined;
  entry.projectId = projectId;
  entry.start = start;
  entry.notes = notes;
  if (entry.end !== undefined && end !== undefined) entry.end = end;
  return entry;
}
