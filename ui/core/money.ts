// Amounts are integer cents and percentages integer basis points; these helpers show
// them in the user's locale and read back what the user types.

import { usableLocale, userLocale } from './locale';

const MONEY_LIMIT = 100_000_000_000; // one billion in major units
const PERCENT_LIMIT = 10_000; // 100.00 %

const currencyFormatters = new Map<string, Intl.NumberFormat>();

// Views format many amounts per redraw, so each formatter is built once.
function currencyFormatter(currency: string, locale: string): Intl.NumberFormat {
  const key = `${locale}|${currency}`;
  let formatter = currencyFormatters.get(key);
  if (!formatter) {
    formatter = createCurrencyFormatter(currency, usableLocale(locale));
    currencyFormatters.set(key, formatter);
  }
  return formatter;
}

function createCurrencyFormatter(currency: string, locale: string): Intl.NumberFormat {
  // "negative" keeps amounts that round to zero from showing as "-$0.00".
  const options = (code: string): Intl.NumberFormatOptions => ({
    style: 'currency',
    currency: code,
    signDisplay: 'negative',
  });
  try {
    return new Intl.NumberFormat(locale, options(currency));
  } catch {
    return new Intl.NumberFormat(locale, options('USD'));
  }
}

/** Cents in the locale's currency style; a code Intl rejects is shown as US dollars. */
export function formatMoney(cents: number, currency: string, locale = userLocale()): string {
  return currencyFormatter(currency, locale).format(cents / 100);
}

/** The smallest amount in cents the currency shows: 100 without decimals, 10 with one, else 1. */
export function currencyRoundingUnit(currency: string): number {
  const decimals = currencyFormatter(currency, 'en-US').resolvedOptions().maximumFractionDigits;
  if (decimals === 0) return 100;
  if (decimals === 1) return 10;
  return 1;
}

/** Hundredths as plain field text: no grouping, a point, no decimals when whole ("120", "120.50", "-0.05"). */
function formatHundredths(value: number): string {
  const sign = value < 0 ? '-' : '';
  const size = Math.abs(value);
  const fraction = size % 100;
  const whole = (size - fraction) / 100;
  return fraction === 0 ? `${sign}${whole}` : `${sign}${whole}.${String(fraction).padStart(2, '0')}`;
}

/** Cents as the text that pre-fills an amount field. */
export function formatCents(cents: number): string {
  return formatHundredths(cents);
}

/** Basis points as the text of a percentage field ("8.25", "10"). */
export function formatBasisPoints(basisPoints: number): string {
  return formatHundredths(basisPoints);
}

const SEPARATORS: Record<string, string> = { '\u066B': '.', '\uFF0E': '.', '\u066C': ',', '\uFF0C': ',' };
const DECIMAL_DIGIT = /^\p{Nd}$/u;

function isDecimalDigit(codePoint: number): boolean {
  return DECIMAL_DIGIT.test(String.fromCodePoint(codePoint));
}

// Unicode keeps each script's digits 0 to 9 in consecutive code points, and some
// runs (mathematical digits) hold several sets back to back, hence the modulo.
function asciiDigit(digit: string): string {
  const codePoint = digit.codePointAt(0)!;
  let first = codePoint;
  while (isDecimalDigit(first - 1)) first--;
  return String((codePoint - first) % 10);
}

/** Digits of any script become ASCII digits; Arabic and full-width separators become "." and ",". */
export function normaliseDigits(text: string): string {
  return text.replace(/[\p{Nd}\u066B\u066C\uFF0C\uFF0E]/gu, (char) => SEPARATORS[char] ?? asciiDigit(char));
}

/** ASCII digits with at most one point to hundredths, rounding on the third decimal; nothing above the limit. */
export function parseDecimal(text: string, limit: number): number | undefined {
  if (text === '' || text === '.' || !/^\d*\.?\d*$/.test(text)) return undefined;
  const [whole, fraction = ''] = text.split('.');
  const decimals = fraction.slice(0, 3).padEnd(3, '0');
  const value = Number(whole) * 100 + Number(decimals.slice(0, 2)) + (Number(decimals[2]) >= 5 ? 1 : 0);
  return value <= limit ? value : undefined;
}

// Any dash counts as a minus: a full-width "－" or an en dash typed for one must
// not be dropped silently and turn a negative amount positive.
const MINUS = /[\p{Pd}\u2212]/u;

/** Digits, points and commas of the typed text, or nothing when it is negative. */
function numberCharacters(text: string): string | undefined {
  const normalised = normaliseDigits(text);
  if (MINUS.test(normalised)) return undefined;
  return normalised.replace(/[^0-9.,]/g, '');
}

function lastSeparator(text: string): number {
  return Math.max(text.lastIndexOf('.'), text.lastIndexOf(','));
}

/**
 * Typed amount to cents, with either separator as decimal point: the last separator is
 * a grouping one only when exactly three digits follow it and a non-zero number precedes
 * it ("1,234" is 1234, "0,125" is 0.125, "1.234,5" is 1234.5).
 */
export function parseMoney(text: string): number | undefined {
  const number = numberCharacters(text);
  if (number === undefined) return undefined;
  const at = lastSeparator(number);
  if (at < 0) return parseDecimal(number, MONEY_LIMIT);
  const head = number.slice(0, at).replace(/[.,]/g, '');
  const tail = number.slice(at + 1);
  const isGrouping = tail.length === 3 && /[1-9]/.test(head);
  return parseDecimal(isGrouping ? head + tail : `${head}.${tail}`, MONEY_LIMIT);
}

/** Typed percentage to basis points; the last separator is always the decimal point. */
export function parsePercent(text: string): number | undefined {
  const number = numberCharacters(text);
  if (number === undefined) return undefined;
  const at = lastSeparator(number);
  if (at < 0) return parseDecimal(number, PERCENT_LIMIT);
  const head = number.slice(0, at).replace(/[.,]/g, '');
  return parseDecimal(`${head}.${number.slice(at + 1)}`, PERCENT_LIMIT);
}
