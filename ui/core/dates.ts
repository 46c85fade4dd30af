// Dates and clock times as the user reads them, and as date and time fields hold them.

import { usableLocale, userLocale } from './locale';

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

/** The local clock time as a time field holds it: HH:MM. */
export function formatTimeField(time: number): string {
  const date = new Date(time);
  return `${pad(date.getHours())}:${pad(date.getMinutes())}`;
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
