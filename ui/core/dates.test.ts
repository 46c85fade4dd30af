import { describe, expect, it } from 'vitest';
import {
  clockTimeOf,
  exampleTime,
  formatClockTime,
  formatDate,
  formatDateField,
  formatTime,
  parseClockTime,
  parseDateField,
  stepClockText,
  tidyClockText,
} from './dates';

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

describe('date fields', () => {
  it.each([
    ['2026-01-03T09:05', '2026-01-03'],
    ['2026-12-31T23:59', '2026-12-31'],
    ['2026-07-04T00:00', '2026-07-04'],
  ])('%s fills the field with %s', (dateTime, date) => {
    expect(formatDateField(at(dateTime))).toBe(date);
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

describe('time fields', () => {
  // Engines differ in the space before AM: a plain or a narrow no-break one.
  const plain = (text: string) => text.replace(/\s/gu, ' ');

  it.each([
    [{ hours: 9, minutes: 5 }, '9:05 AM', '9:05'],
    [{ hours: 0, minutes: 0 }, '12:00 AM', '0:00'],
    [{ hours: 12, minutes: 30 }, '12:30 PM', '12:30'],
    [{ hours: 23, minutes: 59 }, '11:59 PM', '23:59'],
  ])('show %o as the rows do: %s in en-US, %s in de-DE, and read it back', (clock, american, german) => {
    expect(plain(formatClockTime(clock, 'en-US'))).toBe(american);
    expect(plain(formatClockTime(clock, 'de-DE'))).toBe(german);
    expect(parseClockTime(formatClockTime(clock, 'en-US'), 'en-US')).toEqual(clock);
    expect(parseClockTime(formatClockTime(clock, 'de-DE'), 'de-DE')).toEqual(clock);
    expect(formatClockTime(clockTimeOf(new Date(2026, 0, 3, clock.hours, clock.minutes, 59).getTime()), 'en-US')).toBe(
      formatClockTime(clock, 'en-US'),
    );
  });

  const readings: [string, [number, number] | undefined][] = [
    ['9:30 AM', [9, 30]],
    ['9:30am', [9, 30]],
    ['9.30 a.m.', [9, 30]],
    ['9am', [9, 0]],
    ['9 PM', [21, 0]],
    ['12 am', [0, 0]],
    ['12:15 pm', [12, 15]],
    ['21:30', [21, 30]],
    ['09:05', [9, 5]],
    ['2130', [21, 30]],
    ['930', [9, 30]],
    ['21', [21, 0]],
    ['0:00', [0, 0]],
    ['  7:45 p ', [19, 45]],
    ['٩:٣٠', [9, 30]],
    ['24:00', undefined],
    ['9:60', undefined],
    ['13 pm', undefined],
    ['0 am', undefined],
    ['9:3', undefined],
    ['12345', undefined],
    ['9 30', [9, 30]],
    ['noon', undefined],
    ['am 9 pm', undefined],
    ['9:30 xm', undefined],
    ['', undefined],
  ];
  it.each(['en-US', 'de-DE'])('read typed times alike in %s', (locale) => {
    for (const [text, clock] of readings) {
      const expected = clock && { hours: clock[0], minutes: clock[1] };
      expect([text, parseClockTime(text, locale)]).toEqual([text, expected]);
    }
  });

  it('read the locale\'s own words for before and after noon', () => {
    expect(parseClockTime('9:30 p. m.', 'es-ES')).toEqual({ hours: 21, minutes: 30 });
    expect(parseClockTime(formatClockTime({ hours: 21, minutes: 30 }, 'ko-KR'), 'ko-KR')).toEqual({ hours: 21, minutes: 30 });
  });

  it.each([
    ['en-US', '9am', '9:00 AM'],
    ['de-DE', '9.30 pm', '21:30'],
    ['en-US', 'soon', 'soon'],
  ])('in %s show %j as %s once the field is left', (locale, text, tidied) => {
    expect(plain(tidyClockText(text, locale))).toBe(tidied);
  });

  it.each([
    ['en-US', '9:00 AM', 15, '9:15 AM'],
    ['en-US', '11:50 PM', 15, '12:05 AM'],
    ['en-US', '12:05 AM', -15, '11:50 PM'],
    ['de-DE', '2130', -15, '21:15'],
    ['de-DE', 'bald', 15, 'bald'],
  ])('in %s step %j by %i minutes to %s', (locale, text, minutes, stepped) => {
    expect(plain(stepClockText(text, minutes, locale))).toBe(stepped);
  });

  it.each([
    ['en-US', '2:30 PM'],
    ['de-DE', '14:30'],
  ])('give an example in the locale\'s form: %s %s', (locale, example) => {
    expect(plain(exampleTime(locale))).toBe(example);
  });
});
