// Figures that summarise tracked time: period totals with their value, hours by day, and
// today and this week for the tray panel. A running entry counts up to now. The figures a
// clock moves come as functions of the time: the finished entries are added up once, and
// each tick adds only the running ones.

import { addDays, overlapSeconds, periodRange, splitByDay, startOfDay, type TimeRange } from './calendar';
import { entryRate } from './clients';
import type { Entry, Store } from './store-types';
import { hourlyAmount } from './invoices/totals';

export interface PeriodTotals {
  trackedSeconds: number;
  valueCents: number;
  unbilledSeconds: number;
  unbilledValueCents: number;
  entryCount: number;
  /** Absent when the entries' clients use several currencies. */
  currency?: string;
}

/** Rates depend only on the project and a frozen rate, so each pair is looked up once. */
function rateLookup(store: Store): (entry: Entry) => number {
  const rates = new Map<string, number>();
  return (entry) => {
    const key = `${entry.projectId}|${entry.billedRateCents}`;
    let rate = rates.get(key);
    if (rate === undefined) {
      rate = entryRate(store, entry);
      rates.set(key, rate);
    }
    return rate;
  };
}

/** Currency code of each project's client. */
function projectCurrencies(store: Store): Map<string, string> {
  const clients = new Map(store.clients.map((client) => [client.id, client.currencyCode]));
  const currencies = new Map<string, string>();
  for (const project of store.projects) {
    const currency = clients.get(project.clientId);
    if (currency !== undefined) currencies.set(project.id, currency);
  }
  return currencies;
}

export function periodTotals(store: Store, entries: readonly Entry[], period: TimeRange, now: number): PeriodTotals {
  return periodTotalsAt(store, entries, period)(now);
}

/** `periodTotals` as a function of the time. */
export function periodTotalsAt(store: Store, entries: readonly Entry[], period: TimeRange): (now: number) => PeriodTotals {
  const rateOf = rateLookup(store);
  const currencyOf = projectCurrencies(store);
  const currencies = new Set<string>();
  const finished: PeriodTotals = { trackedSeconds: 0, valueCents: 0, unbilledSeconds: 0, unbilledValueCents: 0, entryCount: entries.length };
  const running: Entry[] = [];
  for (const entry of entries) {
    const currency = currencyOf.get(entry.projectId);
    if (currency !== undefined) currencies.add(currency);
    if (entry.end === undefined) {
      running.push(entry);
      continue;
    }
    const seconds = overlapSeconds(entry, period.start, period.end, entry.end);
    const value = hourlyAmount(seconds, rateOf(entry));
    finished.trackedSeconds += seconds;
    finished.valueCents += value;
    if (entry.invoiceId === undefined) {
      finished.unbilledSeconds += seconds;
      finished.unbilledValueCents += value;
    }
  }
  if (currencies.size === 0) finished.currency = store.clients[0]?.currencyCode ?? 'USD';
  else if (currencies.size === 1) finished.currency = [...currencies][0];
  return (now) => {
    const totals = { ...finished };
    for (const entry of running) {
      const seconds = overlapSeconds(entry, period.start, period.end, now);
      totals.trackedSeconds += seconds;
      totals.valueCents += hourlyAmount(seconds, rateOf(entry));
    }
    return totals;
  };
}

export interface ChartSegment {
  projectId: string;
  colorHex: string;
  seconds: number;
}

export interface ChartColumn {
  dayStart: number;
  /** Per project, in the order the entries list them. */
  segments: ChartSegment[];
  totalSeconds: number;
}

export interface DailyChart {
  columns: ChartColumn[];
  axis: HourAxis;
}

/** The chart's hour scale: its top and the gridlines from 0 up to the top, in seconds. */
export interface HourAxis {
  topSeconds: number;
  tickSeconds: number[];
}

const MAX_CHART_DAYS = 32;
const UNKNOWN_PROJECT_COLOR = '#8E8E93';
/** The scale shows at least four hours, so that a short day looks short. */
const SHORTEST_SCALE_SECONDS = 4 * 3600;
/** Hours between gridlines, the smallest that needs no more than five spaces. */
const AXIS_STEP_HOURS = [1, 2, 4, 6, 12];
const MAX_AXIS_SPACES = 5;

/** A scale of whole steps of hours that reaches the longest day, at least four hours. */
export function hourAxis(longestDaySeconds: number): HourAxis {
  const hours = Math.max(longestDaySeconds, SHORTEST_SCALE_SECONDS) / 3600;
  const step = AXIS_STEP_HOURS.find((hoursPerStep) => Math.ceil(hours / hoursPerStep) <= MAX_AXIS_SPACES) ?? AXIS_STEP_HOURS.at(-1)!;
  const spaces = Math.ceil(hours / step);
  const tickSeconds = Array.from({ length: spaces + 1 }, (_, index) => index * step * 3600);
  return { topSeconds: tickSeconds[spaces], tickSeconds };
}

/** Hours by day and project for periods of up to 32 days; nothing for longer periods or no entries. */
export function dailyChart(store: Store, entries: readonly Entry[], period: TimeRange, now: number): DailyChart | undefined {
  const days = splitByDay(period.start, period.end);
  if (entries.length === 0 || days.length > MAX_CHART_DAYS) return undefined;
  const colors = new Map(store.projects.map((project) => [project.id, project.colorHex]));
  const byDay = new Map(days.map((day) => [day.dayStart, new Map<string, number>()]));
  for (const entry of entries) {
    const from = Math.max(entry.start, period.start);
    const to = Math.min(entry.end ?? now, period.end);
    for (const piece of splitByDay(from, to)) {
      const projects = byDay.get(piece.dayStart);
      projects?.set(entry.projectId, (projects.get(entry.projectId) ?? 0) + piece.seconds);
    }
  }
  const columns = [...byDay].map(([dayStart, projects]): ChartColumn => {
    const segments = [...projects].map(([projectId, seconds]) => ({
      projectId,
      colorHex: colors.get(projectId) ?? UNKNOWN_PROJECT_COLOR,
      seconds,
    }));
    return { dayStart, segments, totalSeconds: segments.reduce((sum, segment) => sum + segment.seconds, 0) };
  });
  return { columns, axis: hourAxis(Math.max(...columns.map((column) => column.totalSeconds))) };
}

export interface TodayAndWeek {
  todaySeconds: number;
  weekSeconds: number;
  /** This week against the weekly goal, at most 1; absent without a goal. */
  goalProgress?: number;
}

export function todayAndWeek(store: Store, now: number): TodayAndWeek {
  return todayAndWeekAt(store, now)(now);
}

/** `todayAndWeek` as a function of the time, for times on the day of `day`. */
export function todayAndWeekAt(store: Store, day: number): (now: number) => TodayAndWeek {
  const today = startOfDay(day);
  const tomorrow = addDays(today, 1);
  const week = periodRange('thisWeek', day)!;
  let finishedToday = 0;
  let finishedWeek = 0;
  const running: Entry[] = [];
  for (const entry of store.entries) {
    if (entry.end === undefined) {
      running.push(entry);
      continue;
    }
    finishedToday += overlapSeconds(entry, today, tomorrow, entry.end);
    finishedWeek += overlapSeconds(entry, week.start, week.end, entry.end);
  }
  const goalHours = store.settings.weeklyGoalHours;
  return (now) => {
    let todaySeconds = finishedToday;
    let weekSeconds = finishedWeek;
    for (const entry of running) {
      todaySeconds += overlapSeconds(entry, today, tomorrow, now);
      weekSeconds += overlapSeconds(entry, week.start, week.end, now);
    }
    if (!(goalHours > 0)) return { todaySeconds, weekSeconds };
    return { todaySeconds, weekSeconds, goalProgress: Math.min(1, weekSeconds / (goalHours * 3600)) };
  };
}
