// The settings fields that take typed numbers and times. A field's value is stored only
// when it reads; otherwise the field keeps what was typed and shows why it is not taken.

import { parseDueDays } from '../clients';
import { exampleTime, formatClockTime, parseClockTime } from '../dates';
import { userLocale } from '../locale';
import { normaliseDigits, parsePercent } from '../money';

/** A typed field read: the value to store, or the sentence to show beside the field. */
export type FieldReading<T> = { value: T; error?: undefined } | { value?: undefined; error: string };

const LAST_INVOICE_NUMBER = 9_999_999;
const LONGEST_WEEKLY_GOAL = 80;
const WEEKLY_GOAL_STEP = 5;

function wholeNumber(text: string): number | undefined {
  const digits = normaliseDigits(text.trim());
  return /^\d+$/.test(digits) ? Number(digits) : undefined;
}

function reading<T>(value: T | undefined, error: string): FieldReading<T> {
  return value === undefined ? { error } : { value };
}

/** Next number: a whole number from 1 to 9999999. */
export function readNextNumber(text: string): FieldReading<number> {
  const number = wholeNumber(text);
  const usable = number !== undefined && number >= 1 && number <= LAST_INVOICE_NUMBER ? number : undefined;
  return reading(usable, 'Enter a whole number from 1 to 9999999');
}

/** Due in (days): 0 to 120. */
export function readDueDays(text: string): FieldReading<number> {
  return reading(parseDueDays(text), 'Enter a whole number of days, 0 to 120');
}

/** Default tax %, in basis points; an empty field is no tax. */
export function readTaxPercent(text: string): FieldReading<number> {
  return reading(parsePercent(text.trim() === '' ? '0' : text), 'Enter a percentage like 20 or 8.5');
}

/** Weekly hours goal: 0 (none) to 80, in steps of 5. */
export function readWeeklyGoal(text: string): FieldReading<number> {
  const hours = wholeNumber(text);
  const usable = hours !== undefined && hours <= LONGEST_WEEKLY_GOAL && hours % WEEKLY_GOAL_STEP === 0 ? hours : undefined;
  return reading(usable, 'Enter hours from 0 to 80, in steps of 5');
}

/** "Check at": a time of day, typed as time fields take it, in minutes after midnight. */
export function readTimeOfDay(text: string, locale = userLocale()): FieldReading<number> {
  const clock = parseClockTime(text, locale);
  return reading(clock && clock.hours * 60 + clock.minutes, `Enter a time like ${exampleTime(locale)}`);
}

/** Minutes after midnight as the time field shows them, in the form of the rows ("6:00 PM" in en-US). */
export function timeOfDayText(minutes: number, locale = userLocale()): string {
  return formatClockTime({ hours: Math.floor(minutes / 60) % 24, minutes: minutes % 60 }, locale);
}
