import { describe, expect, it } from 'vitest';
import fc from 'fast-check';
import {
  addDays,
  calendarDaysBetween,
  customRange,
  firstDayOfWeek,
  overlapSeconds,
  periodRange,
  splitByDay,
  startOfDay,
  startOfWeek,
  stepPeriod,
  type PeriodPreset,
} from './calendar';

// These tests run in two time zones (see the "test" script); each holds in both.

// "YYYY-MM-DDTHH:MM" without an offset is local time.
const at = (dateTime: string) => new Date(dateTime).getTime();

/** The calendar date some days after a YYYY-MM-DD date, worked out without the local zone. */
function dateAfter(date: string, days: number): string {
  return new Date(Date.parse(`${date}T00:00Z`) + days * 86_400_000).toISOString().slice(0, 10);
}

const HOUR = 3_600_000;

/** Per zone: a Sunday one hour short and a day one hour long, and the local time the short day begins. */
const DST_DAYS: Record<string, { short: string; shortStartsAt: string; long: string }> = {
  'Europe/Berlin': { short: '2026-03-29', shortStartsAt: '00:00', long: '2026-10-25' },
  // Brazil moved its clocks at midnight, so 2018-11-04 had no 00:00.
  'America/Sao_Paulo': { short: '2018-11-04', shortStartsAt: '01:00', long: '2019-02-16' },
};
const zone = Intl.DateTimeFormat().resolvedOptions().timeZone;
const dst = DST_DAYS[zone];

describe('startOfDay and addDays', () => {
  it.each([
    ['2026-01-14T15:30', '2026-01-14T00:00'],
    ['2026-01-14T00:00', '2026-01-14T00:00'],
    ['2026-01-14T23:59', '2026-01-14T00:00'],
  ])('the day of %s starts at %s', (time, start) => {
    expect(startOfDay(at(time))).toBe(at(start));
  });

  it.each([
    ['2026-01-14T09:30', 1, '2026-01-15T09:30'],
    ['2026-01-31T09:30', 1, '2026-02-01T09:30'],
    ['2026-03-01T09:30', -1, '2026-02-28T09:30'],
    ['2024-02-28T09:30', 1, '2024-02-29T09:30'],
    ['2026-12-31T23:59', 1, '2027-01-01T23:59'],
    ['2026-01-14T09:30', -365, '2025-01-14T09:30'],
    ['2026-01-14T09:30', 0, '2026-01-14T09:30'],
  ])('%s plus %i days is %s', (time, days, expected) => {
    expect(addDays(at(time), days)).toBe(at(expected));
  });
});

describe('calendarDaysBetween', () => {
  it.each([
    ['2026-01-14T09:00', '2026-01-14T17:00', 0],
    ['2026-01-14T00:00', '2026-01-14T23:59', 0],
    ['2026-01-14T22:00', '2026-01-15T02:00', 1],
    ['2026-01-14T23:59', '2026-01-15T00:00', 1],
    ['2026-01-14T08:00', '2026-01-16T07:00', 2],
    ['2026-12-31T22:00', '2027-01-01T01:00', 1],
    ['2024-02-28T22:00', '2024-03-01T01:00', 2],
  ])('from %s to %s: %i days later', (from, to, days) => {
    expect(calendarDaysBetween(at(from), at(to))).toBe(days);
  });
});

describe('splitByDay', () => {
  it('cuts 22:00 to 02:00 at midnight into two pieces of two hours', () => {
    expect(splitByDay(at('2026-01-14T22:00'), at('2026-01-15T02:00'))).toEqual([
      { dayStart: at('2026-01-14T00:00'), seconds: 7_200 },
      { dayStart: at('2026-01-15T00:00'), seconds: 7_200 },
    ]);
  });

  it('gives every day a piece of a range over several days', () => {
    expect(splitByDay(at('2026-01-14T12:00'), at('2026-01-16T06:00'))).toEqual([
      { dayStart: at('2026-01-14T00:00'), seconds: 43_200 },
      { dayStart: at('2026-01-15T00:00'), seconds: 86_400 },
      { dayStart: at('2026-01-16T00:00'), seconds: 21_600 },
    ]);
  });

  it('leaves out an empty piece when the range ends at midnight', () => {
    expect(splitByDay(at('2026-01-14T20:00'), at('2026-01-15T00:00'))).toEqual([
      { dayStart: at('2026-01-14T00:00'), seconds: 14_400 },
    ]);
  });

  it.each([
    ['2026-01-14T10:00', '2026-01-14T10:00'],
    ['2026-01-14T10:00', '2026-01-14T09:00'],
  ])('is empty from %s to %s', (start, end) => {
    expect(splitByDay(at(start), at(end))).toEqual([]);
  });
});

describe('firstDayOfWeek', () => {
  it.each([
    ['de-DE', 1],
    ['en-GB', 1],
    ['en-US', 7],
    ['pt-BR', 7],
    ['ar-EG', 6],
    ['not a locale!', 1],
  ])('%s starts its week on day %i', (locale, day) => {
    expect(firstDayOfWeek(locale)).toBe(day);
  });
});

describe('startOfWeek', () => {
  // 2026-01-18 is a Sunday.
  it.each([
    ['2026-01-18T15:00', 1, '2026-01-12T00:00'],
    ['2026-01-18T15:00', 7, '2026-01-18T00:00'],
    ['2026-01-18T15:00', 6, '2026-01-17T00:00'],
    ['2026-01-12T00:00', 1, '2026-01-12T00:00'],
    ['2026-01-01T08:00', 1, '2025-12-29T00:00'],
  ])('the week of %s starting on day %i begins %s', (time, firstDay, start) => {
    expect(startOfWeek(at(time), firstDay)).toBe(at(start));
  });
});

describe('periodRange', () => {
  const now = at('2026-01-14T10:00'); // a Wednesday

  it.each<[PeriodPreset, number, string, string]>([
    ['thisWeek', 1, '2026-01-12', '2026-01-19'],
    ['thisWeek', 7, '2026-01-11', '2026-01-18'],
    ['lastWeek', 1, '2026-01-05', '2026-01-12'],
    ['thisMonth', 1, '2026-01-01', '2026-02-01'],
    ['lastMonth', 1, '2025-12-01', '2026-01-01'],
    ['thisYear', 1, '2026-01-01', '2027-01-01'],
  ])('%s with weeks from day %i runs from %s to %s', (preset, firstDay, start, end) => {
    expect(periodRange(preset, now, firstDay)).toEqual({ start: at(`${start}T00:00`), end: at(`${end}T00:00`) });
  });

  it('has no range for a custom period', () => {
    expect(periodRange('custom', now, 1)).toBeUndefined();
  });
});

describe('customRange', () => {
  const now = at('2026-01-14T10:00');

  it.each([
    ['2026-01-05', '2026-01-07', '2026-01-05', '2026-01-08'],
    ['2026-01-07', '2026-01-05', '2026-01-05', '2026-01-08'],
    ['2026-01-05', '2026-01-05', '2026-01-05', '2026-01-06'],
    ['2026-01-10', 'not a date', '2026-01-10', '2026-01-15'],
    ['', '', '2026-01-14', '2026-01-15'],
  ])('%j and %j cover %s up to %s', (from, to, start, end) => {
    expect(customRange(from, to, now)).toEqual({ start: at(`${start}T00:00`), end: at(`${end}T00:00`) });
  });
});

describe('stepPeriod', () => {
  const now = at('2026-01-14T10:00');
  const range = (preset: PeriodPreset) => periodRange(preset, now, 1)!;

  it.each<[PeriodPreset, 1 | -1, PeriodPreset]>([
    ['thisMonth', -1, 'lastMonth'],
    ['lastMonth', 1, 'thisMonth'],
    ['thisWeek', -1, 'lastWeek'],
    ['lastWeek', 1, 'thisWeek'],
  ])('%s stepped by %i is %s', (preset, direction, expected) => {
    expect(stepPeriod(range(preset), direction, now, 1)).toEqual({ preset: expected, range: range(expected) });
  });

  it.each([
    ['last month backwards', range('lastMonth'), -1, '2025-11-01', '2025-11-30'],
    ['this year backwards', range('thisYear'), -1, '2025-01-01', '2025-12-31'],
    ['two months forwards', customRange('2025-11-01', '2025-12-31', now), 1, '2026-01-01', '2026-02-28'],
    ['three days forwards', customRange('2026-01-05', '2026-01-07', now), 1, '2026-01-08', '2026-01-10'],
    ['ten days backwards', customRange('2026-03-01', '2026-03-10', now), -1, '2026-02-19', '2026-02-28'],
  ] as const)('%s gives a custom range from %s', (_, from, direction, fromDate, toDate) => {
    expect(stepPeriod(from, direction, now, 1)).toEqual({
      preset: 'custom',
      range: customRange(fromDate, toDate, now),
      from: fromDate,
      to: toDate,
    });
  });

  it('comes back to the same range after a step there and back', () => {
    const firstOfMonth = (time: number) => time === startOfDay(time) && new Date(time).getDate() === 1;
    fc.assert(
      fc.property(
        fc.integer({ min: 0, max: 14_000 }),
        fc.integer({ min: 0, max: 400 }),
        fc.constantFrom<1 | -1>(1, -1),
        (offset, length, direction) => {
          const from = dateAfter('2000-01-01', offset);
          const start = customRange(from, dateAfter(from, length), now);
          const there = stepPeriod(start, direction, now, 1).range;
          // A step by days can land on whole months, and whole months step by months.
          fc.pre(!(firstOfMonth(there.start) && firstOfMonth(there.end)));
          expect(stepPeriod(there, direction === 1 ? -1 : 1, now, 1).range).toEqual(start);
        },
      ),
    );
  });
});

describe.runIf(dst)(`around daylight-saving changes in ${zone}`, () => {
  // A skipped suite is still collected, so it needs some days to read.
  const { short, shortStartsAt, long } = dst ?? DST_DAYS['Europe/Berlin'];
  const shortStart = at(`${short}T${shortStartsAt}`);

  it('starts the short day at its first existing instant', () => {
    expect(startOfDay(at(`${short}T12:00`))).toBe(shortStart);
  });

  it('keeps the clock time across a short and a long day', () => {
    expect(addDays(at(`${short}T12:00`), -1)).toBe(at(`${short}T12:00`) - 23 * HOUR);
    expect(addDays(at(`${long}T00:00`), 1)).toBe(at(`${long}T00:00`) + 25 * HOUR);
  });

  it.each([
    ['short', short, 82_800],
    ['long', long, 90_000],
  ])('splits across the %s day with its true length', (_, day, seconds) => {
    const before = dateAfter(day, -1);
    const after = dateAfter(day, 1);
    expect(splitByDay(at(`${before}T12:00`), at(`${after}T12:00`))).toEqual([
      { dayStart: at(`${before}T00:00`), seconds: 43_200 },
      { dayStart: startOfDay(at(`${day}T12:00`)), seconds },
      { dayStart: at(`${after}T00:00`), seconds: 43_200 },
    ]);
  });

  it('counts calendar days over the short and the long day, not 24-hour spans', () => {
    const before = dateAfter(short, -1);
    // 22.5 hours, yet ending on the next day.
    expect(calendarDaysBetween(at(`${before}T23:30`), at(`${short}T23:00`))).toBe(1);
    expect(calendarDaysBetween(at(`${before}T22:00`), at(`${short}T04:00`))).toBe(1);
    // 24 hours, yet inside one day.
    expect(calendarDaysBetween(at(`${long}T00:30`), at(`${long}T23:30`))).toBe(0);
    expect(calendarDaysBetween(at(`${long}T23:30`), at(`${dateAfter(long, 1)}T00:30`))).toBe(1);
  });

  it('begins a Sunday week on the short Sunday', () => {
    expect(startOfWeek(at(`${dateAfter(short, 2)}T12:00`), 7)).toBe(shortStart);
  });

  it('steps onto the week that begins on the short day and recognises it', () => {
    const now = at(`${dateAfter(short, 3)}T12:00`);
    const weekBefore = customRange(dateAfter(short, -7), dateAfter(short, -1), now);
    expect(stepPeriod(weekBefore, 1, now, 7)).toEqual({
      preset: 'thisWeek',
      range: { start: shortStart, end: at(`${dateAfter(short, 7)}T00:00`) },
    });
  });

  it('steps a week containing the long day by seven calendar days', () => {
    const week = customRange(dateAfter(long, -3), dateAfter(long, 3), at('2030-01-01T00:00'));
    const next = stepPeriod(week, 1, at('2030-01-01T00:00'), 1);
    expect(next).toMatchObject({ preset: 'custom', from: dateAfter(long, 4), to: dateAfter(long, 10) });
  });
});

describe('overlapSeconds', () => {
  const rangeStart = at('2026-01-14T10:00');
  const rangeEnd = at('2026-01-14T12:00');
  const now = at('2026-01-14T11:30');

  it.each([
    ['finished, partly inside', { start: at('2026-01-14T09:00'), end: at('2026-01-14T11:00') }, 3_600],
    ['finished, covering the range', { start: at('2026-01-14T08:00'), end: at('2026-01-14T13:00') }, 7_200],
    ['running, counted up to now', { start: at('2026-01-14T09:00') }, 5_400],
    ['finished before the range', { start: at('2026-01-14T08:00'), end: at('2026-01-14T09:00') }, 0],
    ['starting after the range', { start: at('2026-01-14T13:00'), end: at('2026-01-14T14:00') }, 0],
  ])('an entry %s counts %i seconds', (_, entry, seconds) => {
    expect(overlapSeconds(entry, rangeStart, rangeEnd, now)).toBe(seconds);
  });
});
