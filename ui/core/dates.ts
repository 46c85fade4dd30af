// Dates and clock times as the user reads them, and as date and time fields hold them.

import { usableLocale, userLocale } from './locale';
import { normaliseDigits } from './money';

const DATE_OPTIONS: Intl.DateTimeFormatOptions = { year: 'numeric', month: 'short', day: 'numeric' };
const TIME_OPTIONS: Intl.DateTimeFormatOptions = { hour: 'numeric', minute: '2-digit' };

const dateFormatters = new Map<string, Intl.DateTimeFormat>();
const timeFormatters = new Map<string, Intl.DateTimeFormat>();

function formatter(
  cache: Map<string, Intl.DateTimeFormat>,
  locale: string,
  options: Intl.DateTimeFormatOptions,
): Intl.DateTimeFormat {
  let found = cache.get(locale);
  if (!found) {
    found = new Intl.DateTimeFormat(usableLocale(locale), options);
    cache.set(locale, found);
  }
  return found;
}

/** Year, short month and day in the locale's order ("Jan 3, 2026" in en-US). */
export function formatDate(time: number, locale = userLocale()): string {
  return formatter(dateFormatters, locale, DATE_OPTIONS).format(time);
}

/** Hour and two-digit minutes in the locale's clock convention ("9:05 AM" in en-US). */
export function formatTime(time: number, locale = userLocale()): string {
  return formatter(timeFormatters, locale, TIME_OPTIONS).format(time);
}

function pad(value: number, width = 2): string {
  return String(value).padStart(width, '0');
}

/** The local date as a date field holds it: YYYY-MM-DD. */
export function formatDateField(time: number): string {
  const date = new Date(time);
  return `${pad(date.getFullYear(), 4)}-${pad(date.getMonth() + 1)}-${pad(date.getDate())}`;
}

/** A clock time of a time field: hours 0 to 23 and minutes. */
export interface ClockTime {
  hours: number;
  minutes: number;
}

/** The clock time as time fields show it, in the form of the rows ("2:30 PM" in en-US, "14:30" in de-DE). */
export function formatClockTime(clock: ClockTime, locale = userLocale()): string {
  return formatTime(new Date(2000, 0, 1, clock.hours, clock.minutes).getTime(), locale);
}

/** The local clock time of the moment. */
export function clockTimeOf(time: number): ClockTime {
  const date = new Date(time);
  return { hours: date.getHours(), minutes: date.getMinutes() };
}

/** A time field's text in the form the field shows once the user leaves it: "9am" gives "9:00 AM"; text that is no time stays. */
export function tidyClockText(text: string, locale = userLocale()): string {
  const clock = parseClockTime(text, locale);
  return clock === undefined ? text : formatClockTime(clock, locale);
}

/** The field's time moved by `minutes`, round the clock, in the field's form; text that is no time stays. */
export function stepClockText(text: string, minutes: number, locale = userLocale()): string {
  const clock = parseClockTime(text, locale);
  if (clock === undefined) return text;
  const minutesOfDay = 24 * 60;
  const moved = (((clock.hours * 60 + clock.minutes + minutes) % minutesOfDay) + minutesOfDay) % minutesOfDay;
  return formatClockTime({ hours: Math.floor(moved / 60), minutes: moved % 60 }, locale);
}

/** A time the error sentences of time fields give as the example, in the locale's form. */
export function exampleTime(locale = userLocale()): string {
  return formatClockTime({ hours: 14, minutes: 30 }, locale);
}

/** Lower case, without dots and spaces: "a. m." and "AM" both give "am". */
function bare(text: string): string {
  return text.toLowerCase().replace(/[.\s]/g, '');
}

const dayPeriodNames = new Map<string, { am: string[]; pm: string[] }>();

/** The words for before and after noon: "am"/"a" and "pm"/"p", and the locale's own (for ko "오전", "오후"). */
function dayPeriods(locale: string): { am: string[]; pm: string[] } {
  let found = dayPeriodNames.get(locale);
  if (!found) {
    const twelveHour = new Intl.DateTimeFormat(usableLocale(locale), { ...TIME_OPTIONS, hourCycle: 'h12' });
    const period = (hour: number) =>
      bare(twelveHour.formatToParts(new Date(2000, 0, 1, hour)).find((part) => part.type === 'dayPeriod')?.value ?? '');
    found = { am: ['am', 'a', period(9)], pm: ['pm', 'p', period(21)] };
    dayPeriodNames.set(locale, found);
  }
  return found;
}

/**
 * A typed clock time: "9:30 AM", "9.30am", "9am", "21:30", "2130", "930", "21" and the
 * locale's own words for before and after noon, before or after the time. Nothing for
 * text that is no time of day.
 */
export function parseClockTime(text: string, locale = userLocale()): ClockTime | undefined {
  const spaced = normaliseDigits(text).replace(/[\u00a0\u202f]/g, ' ').trim();
  const match = /^(\D*?)\s*(\d{1,2})(?:\s*[:.h]?\s*(\d{2}))?\s*(\D*)$/i.exec(spaced);
  if (!match) return undefined;
  const [before, hourText, minuteText = '00', after] = match.slice(1);
  if (before !== '' && after !== '') return undefined;
  const [hours, minutes, period] = [Number(hourText), Number(minuteText), bare(before + after)];
  if (minutes > 59) return undefined;
  if (period === '') return hours <= 23 ? { hours, minutes } : undefined;
  const { am, pm } = dayPeriods(locale);
  if (hours < 1 || hours > 12) return undefined;
  if (am.includes(period)) return { hours: hours % 12, minutes };
  if (pm.includes(period)) return { hours: (hours % 12) + 12, minutes };
  return undefined;
}

/** A YYYY-MM-DD field as local midnight of that date; nothing for text that is not a real date. */
export function parseDateField(text: string): number | undefined {
  const match = /^(\d{4})-(\d{2})-(\d{2})$/.exec(text);
  if (!match) return undefined;
  const [year, month, day] = match.slice(1).map(Number);
  const date = new Date(year, month - 1, day);
  const isSameDate = date.getFullYear() === year && date.getMonth() === month - 1 && date.getDate() === day;
  return isSameDate ? date.getTime() : undefined;
}
