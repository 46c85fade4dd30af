import { describe, expect, it } from 'vitest';
import { formatDate, formatDateField, formatTime, formatTimeField, parseDateField } from './dates';

// "YYYY-MM-DDTHH:MM" without an offset is local time.
const at = (dateTime: string) => new Date(dateTime).getTime();

describe('formatDate', () => {
  it.each([
    ['en-US', 'Jan 3, 2026'],
    ['de-DE', '3. Jan. 2026'],
    ['ja-JP', '2026年1月3日'],
    ['not a locale!', 'Jan 3, 2026'],
  ])('in %s reads %s', (locale, text) => {
    expect(formatDate(at('2026-01-03T09:05'), locale)).toBe(text);
  });
});

describe('formatTime', () => {
  it.each([
    ['2026-01-03T09:05', 'en-US', '9:05 AM'],
    ['2026-01-03T21:30', 'en-US', '9:30 PM'],
    ['2026-01-03T21:30', 'de-DE', '21:30'],
    ['2026-01-03T09:05', 'de-DE', '9:05'],
  ])('%s in %s reads %s', (dateTime, locale, text) => {
    // Engines differ in the space before AM: a plain or a narrow no-break one.
    expect(formatTime(at(dateTime), locale).replace(/\s/gu, ' ')).toBe(text);
  });
});

describe('date and time fields', () => {
  it.each([
    ['2026-01-03T09:05', '2026-01-03', '09:05'],
    ['2026-12-31T23:59', '2026-12-31', '23:59'],
    ['2026-07-04T00:00', '2026-07-04', '00:00'],
  ])('%s fills the fields with %s and %s', (dateTime, date, time) => {
    expect(formatDateField(at(dateTime))).toBe(date);
    expect(formatTimeField(at(dateTime))).toBe(time);
  });

  // 2018-11-04 began at 01:00 in São Paulo: its midnight was skipped.
  it.each(['2026-01-03', '2024-02-29', '2026-03-29', '2026-10-25', '2018-11-04', '2019-02-16'])(
    'reads %s back as the first instant of that local day',
    (date) => {
      const time = parseDateField(date)!;
      expect(formatDateField(time)).toBe(date);
      expect(formatDateField(time - 1)).not.toBe(date);
    },
  );

  it.each(['', 'abc', '2026-1-3', '2026-02-30', '2026-13-01', '2025-02-29', ' 2026-01-03'])(
    'refuses %j',
    (text) => {
      expect(parseDateField(text)).toBeUndefined();
    },
  );
});
