import { describe, expect, it } from 'vitest';
import { readDueDays, readNextNumber, readTaxPercent, readTimeOfDay, readWeeklyGoal, timeOfDayText, type FieldReading } from './fields';

type Case = [text: string, value: number | undefined];

function valueOf(reading: FieldReading<number>): number | undefined {
  // A reading has a value or an error, never both and never neither.
  expect(reading.value === undefined).toBe(reading.error !== undefined);
  return reading.value;
}

describe.each([
  {
    field: 'next number',
    read: readNextNumber,
    error: 'Enter a whole number from 1 to 9999999',
    cases: [['1', 1], ['42', 42], [' 9999999 ', 9999999], ['٤٢', 42], ['0', undefined], ['10000000', undefined], ['', undefined], ['4.5', undefined], ['-3', undefined], ['12a', undefined]] as Case[],
  },
  {
    field: 'due days',
    read: readDueDays,
    error: 'Enter a whole number of days, 0 to 120',
    cases: [['0', 0], ['14', 14], ['120', 120], ['121', undefined], ['', undefined], ['7.5', undefined], ['-1', undefined]] as Case[],
  },
  {
    field: 'default tax %',
    read: readTaxPercent,
    error: 'Enter a percentage like 20 or 8.5',
    cases: [['20', 2000], ['8.5', 850], ['8,5', 850], ['19 %', 1900], ['', 0], ['100', 10000], ['100.01', undefined], ['-5', undefined], ['abc', undefined]] as Case[],
  },
  {
    field: 'weekly goal',
    read: readWeeklyGoal,
    error: 'Enter hours from 0 to 80, in steps of 5',
    cases: [['0', 0], ['40', 40], ['80', 80], ['85', undefined], ['37', undefined], ['', undefined], ['2.5', undefined]] as Case[],
  },
  {
    field: 'check at in en-US',
    read: (text: string) => readTimeOfDay(text, 'en-US'),
    error: 'Enter a time like 2:30 PM',
    cases: [['6:00 PM', 1080], ['6pm', 1080], ['18:00', 1080], ['9:05 am', 545], ['12:00 AM', 0], ['11:59 PM', 1439], ['24:00', undefined], ['13:00 PM', undefined], ['', undefined]] as Case[],
  },
  {
    field: 'check at in de-DE',
    read: (text: string) => readTimeOfDay(text, 'de-DE'),
    error: 'Enter a time like 14:30',
    cases: [['18:00', 1080], ['9:05', 545], ['00:00', 0], ['23:59', 1439], ['1800', 1080], ['6 pm', 1080], ['24:00', undefined], ['12:60', undefined], ['', undefined]] as Case[],
  },
])('$field', ({ read, error, cases }) => {
  it.each(cases)('reads %j as %s', (text, value) => {
    const reading = read(text);
    expect(valueOf(reading)).toBe(value);
    // Engines differ in the space before PM: a plain or a narrow no-break one.
    if (value === undefined) expect(reading.error?.replace(/\s/gu, ' ')).toBe(error);
  });
});

describe('timeOfDayText', () => {
  it.each([
    [1080, '6:00 PM', '18:00'],
    [545, '9:05 AM', '9:05'],
    [0, '12:00 AM', '0:00'],
  ])('shows %i minutes as %s in en-US and %s in de-DE', (minutes, american, german) => {
    for (const [locale, text] of [['en-US', american], ['de-DE', german]]) {
      expect(timeOfDayText(minutes, locale).replace(/\s/gu, ' ')).toBe(text);
      expect(readTimeOfDay(timeOfDayText(minutes, locale), locale).value).toBe(minutes);
    }
  });
});
