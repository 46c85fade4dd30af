// Time entries: recent projects, duplicating, moving and deleting, and the entry dialog's
// rules. An entry on an invoice (with `invoiceId`) is locked: nothing here changes it.

import { addDays } from './calendar';
import { formatDateField, formatTimeField, parseDateField } from './dates';
import { userLocale } from './locale';
import { sortedByName } from './names';
import { newId } from './store';
import type { Entry, Project, Store } from './store-types';
import { appendEntry, MIN_ENTRY_MS, removeEntries } from './timer';

const HOUR_MS = 3_600_000;

const INVALID_TIMES = 'Enter a valid date and times.';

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

/** The texts of the dialog's date and time fields (YYYY-MM-DD, HH:MM). */
export interface EntryFormFields {
  date: string;
  startTime: string;
  endTime: string;
}

export type EntryFormResult = EntryTimes | { error: string };

function parseTimeField(text: string): [number, number] | undefined {
  const match = /^([01]\d|2[0-3]):([0-5]\d)$/.exec(text);
  return match ? [Number(match[1]), Number(match[2])] : undefined;
}

function fieldsTime(date: string, time: string): number | undefined {
  const day = parseDateField(date);
  const clock = parseTimeField(time);
  return day === undefined || clock === undefined ? undefined : onDay(day, ...clock);
}

/** A finished entry whose date alone changed keeps its exact start clock time and duration. */
function movedToDate(existing: Required<EntryTimes>, date: string): EntryFormResult {
  const day = parseDateField(date);
  if (day === undefined) return { error: INVALID_TIMES };
  const clock = new Date(existing.start);
  const start = onDay(day, clock.getHours(), clock.getMinutes(), clock.getSeconds(), clock.getMilliseconds());
  return { start, end: start + (existing.end - existing.start) };
}

/**
 * The times the dialog's fields describe, or the error to show. The fields hold whole
 * minutes, so a time the user left alone keeps the seconds it had. An end before the
 * start means the entry crosses midnight. Neither the future (for finished entries)
 * nor overlaps with other entries are refused.
 */
export function validateEntryForm(existing: EntryTimes | undefined, form: EntryFormFields, now: number): EntryFormResult {
  const oldEnd = existing?.end;
  if (
    existing &&
    oldEnd !== undefined &&
    form.date !== formatDateField(existing.start) &&
    form.startTime === formatTimeField(existing.start) &&
    form.endTime === formatTimeField(oldEnd)
  ) {
    return movedToDate({ start: existing.start, end: oldEnd }, form.date);
  }
  const startKept =
    existing !== undefined &&
    form.date === formatDateField(existing.start) &&
    form.startTime === formatTimeField(existing.start);
  const start = startKept ? existing.start : fieldsTime(form.date, form.startTime);
  if (start === undefined) return { error: INVALID_TIMES };
  if (existing && oldEnd === undefined) return start > now ? { error: "Start can't be in the future." } : { start };
  if (form.endTime === '') return { error: 'Enter an end time.' };
  if (startKept && oldEnd !== undefined && form.endTime === formatTimeField(oldEnd)) return { start, end: oldEnd };
  const end = fieldsTime(form.date, form.endTime);
  if (end === undefined) return { error: INVALID_TIMES };
  if (form.startTime === form.endTime) return { error: 'End must be after the start.' };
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
