import { describe, expect, it } from 'vitest';
import { at, entry, HOUR, workStore } from './fixtures/work-store';
import { dailyChart, hourAxis, periodTotals, todayAndWeek } from './reports';
import { defaultStore } from './store';

const week = { start: at('2026-03-02T00:00'), end: at('2026-03-09T00:00') };

describe('periodTotals', () => {
  it('counts time inside the period, the running entry up to now, and unbilled time apart', () => {
    const store = workStore();
    const entries = [
      entry('web', '2026-03-01T23:00', '2026-03-02T01:00'),
      entry('web', '2026-03-03T09:00', '2026-03-03T10:00', { invoiceId: 'inv', billedRateCents: 9000 }),
      entry('logo', '2026-03-08T23:00'),
    ];
    expect(periodTotals(store, entries, week, at('2026-03-09T00:30'))).toEqual({
      trackedSeconds: 3 * 3600,
      valueCents: 10_000 + 9000 + 12_000,
      unbilledSeconds: 3600,
      unbilledValueCents: 10_000,
      entryCount: 3,
    });
  });

  it.each([
    ["the entries' one currency", ['web', 'old'], false, 'USD'],
    ['none when the currencies differ', ['web', 'logo'], false, undefined],
    ["the first client's currency without entries", [], true, 'EUR'],
    ["the first client's currency when the projects are gone", ['gone'], false, 'USD'],
  ])('shows %s', (_, projectIds, betaFirst, currency) => {
    const store = workStore();
    if (betaFirst) store.clients.reverse();
    const entries = projectIds.map((projectId) => entry(projectId, '2026-03-03T09:00', '2026-03-03T10:00'));
    expect(periodTotals(store, entries, week, week.end).currency).toBe(currency);
  });

  it('shows US dollars without any client', () => {
    expect(periodTotals(defaultStore(), [], week, week.end).currency).toBe('USD');
  });
});

describe('dailyChart', () => {
  it('splits entries at midnight, per project, on a scale of at least four hours', () => {
    const chart = dailyChart(
      workStore(),
      [
        entry('web', '2026-03-02T23:00', '2026-03-03T01:00'),
        entry('logo', '2026-03-03T09:00', '2026-03-03T09:30'),
        entry('web', '2026-03-08T22:00'),
      ],
      week,
      at('2026-03-08T23:00'),
    )!;
    expect(chart.axis).toEqual(hourAxis(4 * 3600));
    expect(chart.columns.map((column) => column.dayStart)).toEqual(
      ['02', '03', '04', '05', '06', '07', '08'].map((day) => at(`2026-03-${day}T00:00`)),
    );
    expect(chart.columns.map((column) => column.totalSeconds)).toEqual([3600, 5400, 0, 0, 0, 0, 3600]);
    expect(chart.columns[1].segments).toEqual([
      { projectId: 'web', colorHex: '#4F7CFF', seconds: 3600 },
      { projectId: 'logo', colorHex: '#8B7CFF', seconds: 1800 },
    ]);
  });

  it('scales to the longest day beyond four hours', () => {
    const chart = dailyChart(workStore(), [entry('web', '2026-03-04T08:00', '2026-03-04T19:00')], week, week.end);
    expect(chart?.axis.topSeconds).toBe(12 * 3600);
  });

  it.each([
    ['32 days', at('2026-04-03T00:00'), 32],
    ['33 days', at('2026-04-04T00:00'), undefined],
  ])('gives a period of %s %s columns', (_, end, columns) => {
    const entries = [entry('web', '2026-03-04T08:00', '2026-03-04T09:00')];
    expect(dailyChart(workStore(), entries, { start: week.start, end }, end)?.columns.length).toBe(columns);
  });

  it('gives nothing without entries', () => {
    expect(dailyChart(workStore(), [], week, week.end)).toBeUndefined();
  });
});

describe('hourAxis', () => {
  it.each([
    [0, [0, 1, 2, 3, 4]],
    [3, [0, 1, 2, 3, 4]],
    [4.5, [0, 1, 2, 3, 4, 5]],
    [8, [0, 2, 4, 6, 8]],
    [8.5, [0, 2, 4, 6, 8, 10]],
    [10, [0, 2, 4, 6, 8, 10]],
    [11, [0, 4, 8, 12]],
    [12.5, [0, 4, 8, 12, 16]],
    [20.5, [0, 6, 12, 18, 24]],
    // The day the clocks go back has 25 hours.
    [25, [0, 6, 12, 18, 24, 30]],
  ])('a longest day of %s hours gets gridlines at %j hours', (longestHours, tickHours) => {
    const axis = hourAxis(longestHours * 3600);
    expect(axis.tickSeconds).toEqual(tickHours.map((hours) => hours * 3600));
    expect(axis.topSeconds).toBe(tickHours.at(-1)! * 3600);
  });
});

describe('todayAndWeek', () => {
  // Monday 2 March lies in this week whether weeks start on Sunday or Monday; 27 February in neither.
  const now = at('2026-03-04T12:00');
  const store = workStore();
  store.entries = [
    entry('web', '2026-02-27T10:00', '2026-02-27T12:00'),
    entry('web', '2026-03-02T10:00', '2026-03-02T12:00'),
    entry('logo', '2026-03-04T09:00', '2026-03-04T10:00'),
    entry('web', '2026-03-04T11:30'),
  ];

  it.each([
    [0, undefined],
    [7, 0.5],
    [2, 1],
  ])('sums today and this week, the running entry up to now; a goal of %d hours is %s reached', (goalHours, goalProgress) => {
    store.settings.weeklyGoalHours = goalHours;
    expect(todayAndWeek(store, now)).toEqual({ todaySeconds: 1.5 * 3600, weekSeconds: 3.5 * 3600, ...(goalProgress !== undefined && { goalProgress }) });
    expect(todayAndWeek(store, now + 24 * HOUR).todaySeconds).toBe(12 * 3600);
  });
});
