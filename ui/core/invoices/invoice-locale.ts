// Printed invoices use only the scripts their fonts carry, so the user's locale is
// used for them only when its amounts and dates stay within Latin, Greek and Cyrillic.

import { formatMoney } from '../money';
import { userLocale } from '../locale';

const PRINTABLE = /^[\u0020-\u024F\u0370-\u052F\u1E00-\u1EFF\u2010-\u2027\u202F-\u205E\u20A0-\u20CF\u2212]*$/;

const resolved = new Map<string, string>();

function latinGregorian(locale: string): Intl.Locale {
  return new Intl.Locale(locale, { numberingSystem: 'latn', calendar: 'gregory' });
}

/** Two amounts and the medium date of the 3rd of every month of 2026, as the candidate prints them. */
function probeText(candidate: string, currency: string): string {
  const dates = new Intl.DateTimeFormat(candidate, { dateStyle: 'medium' });
  const months = Array.from({ length: 12 }, (_, month) => dates.format(new Date(2026, month, 3)));
  return [formatMoney(123_456_789, currency, candidate), formatMoney(-100, currency, candidate), ...months].join('');
}

function printableLocale(currency: string, locale: string): string {
  try {
    const candidate = latinGregorian(locale);
    if (PRINTABLE.test(probeText(candidate.toString(), currency))) return candidate.toString();
    return latinGregorian(`en-${candidate.maximize().region ?? 'US'}`).toString();
  } catch {
    return 'en-US';
  }
}

/** The locale for an invoice's amounts and dates, with Latin digits and the Gregorian calendar. */
export function resolveLocale(currency: string, locale = userLocale()): string {
  const key = `${locale}|${currency}`;
  let answer = resolved.get(key);
  if (answer === undefined) {
    answer = printableLocale(currency, locale);
    resolved.set(key, answer);
  }
  return answer;
}
