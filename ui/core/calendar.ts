// Calendar arithmetic in the computer's time zone: days, weeks and reporting periods.
// Ranges are half-open: start included, end excluded.

import { formatDateField, parseDateField } from './dates';
import { userLocale } from './locale';

export type PeriodPreset = 'thisWeek' | 'lastWeek' | 'thisMonth' | 'lastMonth' | 'thisYear' | 'custom';

export const PERIOD_PRESETS: readonly { id: PeriodPreset; label: string }[] = [
  { id: 'thisWeek', label: 'This Week' },
  { id: 'lastWeek', label: 'Last Week' },
  { id: 'thisMonth', label: 'This Month' },
  { id: 'lastMonth', label: 'Last Month' },
  { id: 'thisYear', label: 'This Year' },
  { id: 'custom', label: 'Custom' },
];

export interface TimeRange {
  start: number;
  end: number;
}

export interface DayPiece {
  dayStart: number;
  seconds: number;
}

/** A stepped period: a preset it matches, or a custom range with its date-field texts. */
export type SteppedPeriod =
  | { preset: Exclude<PeriodPreset, 'custom'>; range: TimeRange }
  | { preset: 'custom'; range: TimeRange; from: string; to: string };

const DAY_MS = 86_400_000;

// Date normalises overflowing days and months, and lands on the first existing
// instant of a day whose midnight a daylight-saving change skips.
function localDayStart(year: number, month: number, day: number): number {
  return new Date(year, month, day).getTime();
}

/** Start of the local day that lies the given number of calendar days after the day of the time. */
function startOfDayAfter(time: number, days: number): number {
  const date = new Date(time);
  return localDayStart(date.getFullYear(), date.getMonth(), date.getDate() + days);
}

/** Local midnight at or before the time. */
export function startOfDay(time: number): number {
  return startOfDayAfter(time, 0);
}

/** The same local clock time that many calendar days later; a day may last 23 or 25 hours. */
export function addDays(time: number, days: number): number {
  const date = new Date(time);
  date.setDate(date.getDate() + days);
  return date.getTime();
}

interface WeekInfo {
  firstDay: number;
}

// Browsers offer getWeekInfo(), Node only the older weekInfo getter.
type LocaleWithWeek = Intl.Locale & { getWeekInfo?: () => WeekInfo; weekInfo?: WeekInfo };

/** First day of the locale's week, 1 (Monday) to 7 (Sunday); Monday when unknown. */
export function firstDayOfWeek(locale = userLocale()): number {
  try {
    const tag = new Intl.Locale(locale) as LocaleWithWeek;
    return (tag.getWeekInfo?.() ?? tag.weekInfo)?.firstDay ?? 1;
  } catch {
    return 1;
  }
}

/** Local midnight of the first day of the week that contains the time. */
export function startOfWeek(time: number, firstDay = firstDayOfWeek()): number {
  const weekday = new Date(time).getDay() || 7;
  return startOfDayAfter(time, -((weekday - firstDay + 7) % 7));
}

function monthStart(time: number, months: number): number {
  const date = new Date(time);
  return localDayStart(date.getFullYear(), date.getMonth() + months, 1);
}

/** The range of a preset around now; nothing for a custom period. */
export function periodRange(preset: PeriodPreset, now: number, firstDay = firstDayOfWeek()): TimeRange | undefined {
  const weekStart = startOfWeek(now, firstDay);
  switch (preset) {
    case 'thisWeek':
      return { start: weekStart, end: startOfDayAfter(weekStart, 7) };
    case 'lastWeek':
      return { start: startOfDayAfter(weekStart, -7), end: weekStart };
    case 'thisMonth':
      return { start: monthStart(now, 0), end: monthStart(now, 1) };
    case 'lastMonth':
      return { start: monthStart(now, -1), end: monthStart(now, 0) };
    case 'thisYear': {
      const year = new Date(now).getFullYear();
      return { start: localDayStart(year, 0, 1), end: localDayStart(year + 1, 0, 1) };
    }
    case 'custom':
      return undefined;
  }
}

/** Both days of two date fields, in either order; an unreadable field counts as today. */
export function customRange(fromText: string, toText: string, now: number): TimeRange {
  const today = startOfDay(now);
  const from = parseDateField(fromText) ?? today;
  const to = parseDateField(toText) ?? today;
  return { start: Math.min(from, to), end: startOfDayAfter(Math.max(from, to), 1) };
}

function isStartOfMonth(time: number): boolean {
  return time === startOfDay(time) && new Date(time).getDate() === 1;
}

function monthsBetween(start: number, end: number): number {
  const from = new Date(start);
  const to = new Date(end);
  return (to.getFullYear() - from.getFullYear()) * 12 + to.getMonth() - from.getMonth();
}

// A day start stays a day start, even when the target day's midnight was skipped by a
// daylight-saving change (plain addDays would carry that day's 01:00 into later days).
function shiftByDays(time: number, days: number): number {
  return time === startOfDay(time) ? startOfDayAfter(time, days) : addDays(time, days);
}

function steppedRange(range: TimeRange, direction: 1 | -1): TimeRange {
  if (isStartOfMonth(range.start) && isStartOfMonth(range.end)) {
    const months = direction * monthsBetween(range.start, range.end);
    return { start: monthStart(range.start, months), end: monthStart(range.end, months) };
  }
  const days = direction * Math.round((range.end - range.start) / DAY_MS);
  return { start: shiftByDays(range.start, days), end: shiftByDays(range.end, days) };
}

const STEP_PRESETS = ['thisWeek', 'lastWeek', 'thisMonth', 'lastMonth', 'thisYear'] as const;

/** The next (+1) or previous (-1) period of the same length, named by the preset it matches. */
export function stepPeriod(
  range: TimeRange,
  direction: 1 | -1,
  now: number,
  firstDay = firstDayOfWeek(),
): SteppedPeriod {
  const next = steppedRange(range, direction);
  const preset = STEP_PRESETS.find((candidate) => {
    const presetRange = periodRange(candidate, now, firstDay);
    return presetRange?.start === next.start && presetRange.end === next.end;
  });
  if (preset) return { preset, range: next };
  const to = formatDateField(addDays(next.end, -1));
  return { preset: 'custom', range: next, from: formatDateField(next.start), to };
}

/** How many calendar days the local day of `to` lies after that of `from`: 1 for 22:00 to 02:00. */
export function calendarDaysBetween(from: number, to: number): number {
  // Local dates counted as UTC days, whose length never changes.
  const dayNumber = (time: number) => {
    const date = new Date(time);
    return Date.UTC(date.getFullYear(), date.getMonth(), date.getDate()) / DAY_MS;
  };
  return dayNumber(to) - dayNumber(from);
}

/** The range cut at local midnights: each day's start and its seconds, in order. */
export function splitByDay(start: number, end: number): DayPiece[] {
  const pieces: DayPiece[] = [];
  for (let from = start; from < end; ) {
    const dayStart = startOfDay(from);
    const to = Math.min(startOfDayAfter(from, 1), end);
    pieces.push({ dayStart, seconds: (to - from) / 1000 });
    from = to;
  }
  return pieces;
}

/** Seconds of the entry inside the range; a running entry (no end) counts up to now. */
export function overlapSeconds(
  entry: { start: number; end?: number },
  rangeStart: number,
  rangeEnd: number,
  now: number,
): number {
  const overlap = Math.min(entry.end ?? now, rangeEnd) - Math.max(entry.start, rangeStart);
  return Math.max(0, overlap) / 1000;
}
