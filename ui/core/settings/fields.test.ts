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
    field: 'check at',
    read: readTimeOfDay,
    error: 'Enter a time like 18:00',
    cases: [['18:00', 1080], ['9:05', 545], ['00:00', 0], ['23:59', 1439], ['24:00', undefined], ['12:60', undefined], ['1800', undefined], ['', undefined]] as Case[],
  },
])('$field', ({ read, error, cases }) => {
  it.each(cases)('reads %j as %s', (text, value) => {
    const reading = read(text);
    expect(valueOf(reading)).toBe(value);
    if (value === undefined) expect(reading.error).toBe(error);
  });
});

describe('timeOfDayText', () => {
  it.each([
    [1080, '18:00'],
    [545, '09:05'],
    [0, '00:00'],
  ])('shows %i minutes as %s', (minutes, text) => {
    expect(timeOfDayText(minutes)).toBe(text);
    expect(readTimeOfDay(text).value).toBe(minutes);
  });
});
