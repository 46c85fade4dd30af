// What the timesheet lists: the period's range, the entries that pass the filters, and
// those entries grouped by local day. A running entry reaches to the start of tomorrow
// for listing and grouping, but counts only up to now in totals.

import { addDays, customRange, overlapSeconds, periodRange, splitByDay, startOfDay, type PeriodPreset, type TimeRange } from '../../core/calendar';
import { formatDate } from '../../core/dates';
import type { Entry, Store } from '../../core/document/store-types';

export interface TimesheetFilters {
  /** Empty: every client. */
  clientId: string;
  /** Empty: every project. */
  projectId: string;
  unbilledOnly: boolean;
  search: string;
}

export const NO_FILTERS: TimesheetFilters = { clientId: '', projectId: '', unbilledOnly: false, search: '' };

export function filtersActive(filters: TimesheetFilters): boolean {
  return filters.clientId !== '' || filters.projectId !== '' || filters.unbilledOnly || filters.search.trim() !== '';
}

/** The custom range of the two date fields, or the preset's range around now. */
export function timesheetRange(period: PeriodPreset, fromDate: string, toDate: string, now: number): TimeRange {
  return period === 'custom' ? customRange(fromDate, toDate, now) : periodRange(period, now)!;
}

/** First and last day of the range ("Dec 14, 2026 – Dec 20, 2026"). */
export function periodLabel(range: TimeRange, locale?: string): string {
  return `${formatDate(range.start, locale)} – ${formatDate(addDays(range.end, -1), locale)}`;
}

/** Start of the next local day, also after a day whose midnight daylight saving skipped. */
function nextDayStart(time: number): number {
  return startOfDay(addDays(startOfDay(time), 1));
}

/** Where a running entry ends for listing: the start of tomorrow. */
function listingEnd(entry: Entry, now: number): number {
  return entry.end ?? nextDayStart(now);
}

/** The entries that touch the range and pass the filters, newest first. */
export function listedEntries(store: Store, range: TimeRange, filters: TimesheetFilters, now: number): Entry[] {
  const projects = new Map(store.projects.map((project) => [project.id, project]));
  const clientNames = new Map(store.clients.map((client) => [client.id, client.name.toLowerCase()]));
  const needle = filters.search.trim().toLowerCase();
  const matches = (entry: Entry): boolean => {
    if (entry.start >= range.end || listingEnd(entry, now) <= range.start) return false;
    if (filters.unbilledOnly && entry.invoiceId !== undefined) return false;
    if (filters.projectId !== '' && entry.projectId !== filters.projectId) return false;
    const project = projects.get(entry.projectId);
    if (filters.clientId !== '' && project?.clientId !== filters.clientId) return false;
    if (needle === '') return true;
    return (
      entry.notes.toLowerCase().includes(needle) ||
      (project?.name.toLowerCase().includes(needle) ?? false) ||
      (clientNames.get(project?.clientId ?? '')?.includes(needle) ?? false)
    );
  };
  return store.entries.filter(matches).sort((a, b) => b.start - a.start);
}

export interface DayGroup {
  dayStart: number;
  /** In the order of the list they came from. */
  entries: Entry[];
}

/** Each entry under every day of the range it touches, so time over midnight shows under both days; newest day first. */
export function dayGroups(entries: readonly Entry[], range: TimeRange, now: number): DayGroup[] {
  const groups = new Map<number, Entry[]>();
  for (const entry of entries) {
    const from = Math.max(entry.start, range.start);
    const to = Math.min(listingEnd(entry, now), range.end);
    for (const { dayStart } of splitByDay(from, to)) {
      let group = groups.get(dayStart);
      if (!group) groups.set(dayStart, (group = []));
      group.push(entry);
    }
  }
  return [...groups].sort(([a], [b]) => b - a).map(([dayStart, dayEntries]) => ({ dayStart, entries: dayEntries }));
}

/** Seconds the day's entries spent on that day; the running one counts up to now. */
export function dayTotalSeconds(group: DayGroup, now: number): number {
  const dayEnd = nextDayStart(group.dayStart);
  return group.entries.reduce((total, entry) => total + overlapSeconds(entry, group.dayStart, dayEnd, now), 0);
}

/** Entry ids as the day cards show them, top to bottom: the order of range selection and select-all. */
export function displayOrder(groups: readonly DayGroup[]): string[] {
  return groups.flatMap((group) => group.entries.map((entry) => entry.id));
}
