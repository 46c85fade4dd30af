import { describe, expect, it } from 'vitest';
import fc from 'fast-check';
import {
  currencyRoundingUnit,
  formatBasisPoints,
  formatCents,
  formatMoney,
  normaliseDigits,
  parseDecimal,
  parseMoney,
  parsePercent,
} from './money';

describe('formatMoney', () => {
  it.each([
    [150_000, 'JPY', 'en-US', '¥1,500'],
    [123_450, 'EUR', 'de-DE', '1.234,50\u00a0€'],
    [123_450, 'EUR', 'fr-FR', '1\u202f234,50\u00a0€'],
    [-5, 'USD', 'en-US', '-$0.05'],
    [100, 'XYZ1', 'en-US', '$1.00'],
    [100, 'USD', 'not a locale!', '$1.00'],
  ])('%i cents in %s for %s is %s', (cents, currency, locale, text) => {
    expect(formatMoney(cents, currency, locale)).toBe(text);
  });

  it.each([
    [-1, 'JPY', '¥0'],
    [-0, 'USD', '$0.00'],
  ])('shows %d cents of %s, which round to zero, without a minus', (cents, currency, text) => {
    expect(formatMoney(cents, currency, 'en-US')).toBe(text);
  });
});

describe('currencyRoundingUnit', () => {
  it.each([
    ['JPY', 100],
    ['USD', 1],
    ['BHD', 1],
    ['XYZ1', 1],
  ])('%s rounds to %i cents', (currency, unit) => {
    expect(currencyRoundingUnit(currency)).toBe(unit);
  });
});

describe('formatCents and formatBasisPoints', () => {
  it.each([
    [12_000, '120'],
    [12_050, '120.50'],
    [12_005, '120.05'],
    [-5, '-0.05'],
    [-12_000, '-120'],
    [0, '0'],
  ])('%i cents pre-fill as %s', (cents, text) => {
    expect(formatCents(cents)).toBe(text);
  });

  it.each([
    [825, '8.25'],
    [1000, '10'],
    [750, '7.50'],
    [0, '0'],
  ])('%i basis points read %s', (basisPoints, text) => {
    expect(formatBasisPoints(basisPoints)).toBe(text);
  });
});

describe('normaliseDigits', () => {
  it.each([
    ['١٢٣٫٥', '123.5'], // Arabic-Indic digits and decimal separator
    ['۱۲۳٬۴۵۶', '123,456'], // Extended Arabic-Indic digits, Arabic thousands separator
    ['１２，３４５．６', '12,345.6'], // full-width digits and punctuation
    ['१२३', '123'], // Devanagari
    ['𝟏𝟐𝟑 𝟘𝟡', '123 09'], // mathematical bold and double-struck digits share one run
    ['$ 12.50 abc', '$ 12.50 abc'],
  ])('%s becomes %s', (text, normalised) => {
    expect(normaliseDigits(text)).toBe(normalised);
  });
});

describe('parseDecimal', () => {
  it.each([
    ['12.345', 1_235],
    ['12.3449', 1_234],
    ['12', 1_200],
    ['.5', 50],
    ['7.', 700],
    ['0.005', 1],
    ['0.004', 0],
    ['99.995', 10_000],
    ['', undefined],
    ['.', undefined],
    ['1.2.3', undefined],
    ['1,5', undefined],
    ['100.005', undefined],
  ])('%s with limit 10000 gives %s', (text, value) => {
    expect(parseDecimal(text, 10_000)).toBe(value);
  });
});

describe('parseMoney', () => {
  it.each([
    ['$1,234.50', 123_450],
    ['1.234,5', 123_450],
    ['1,234', 123_400],
    ['1.234.567', 123_456_700],
    ['0,125', 13],
    ['12.', 1_200],
    [',5', 50],
    ['1 234,50 €', 123_450],
    ['1\u202f234,50\u00a0€', 123_450],
    ["CHF 1'234.50", 123_450],
    ['₹12,34,567.50', 123_456_750],
    ['١٢٣٫٥', 12_350],
    ['١٬٢٣٤', 123_400],
    ['1000000000', 100_000_000_000],
    ['1,000,000,000.00', 100_000_000_000],
    ['0', 0],
  ])('%s is %i cents', (text, cents) => {
    expect(parseMoney(text)).toBe(cents);
  });

  it.each(['-5', '−5', '5-', 'abc', '', ' ', '.', ',', '1000000000.01', '10000000000'])(
    '%j is refused',
    (text) => {
      expect(parseMoney(text)).toBeUndefined();
    },
  );

  it.each(['－５', '–5', '‐12.50'])('%j, negative with a dash other than "-", is refused', (text) => {
    expect(parseMoney(text)).toBeUndefined();
  });

  it.each([
    ['1.2345', 123],
    ['1,234.5678', 123_457],
  ])('%s, with four decimals that no grouping could produce, is %i cents', (text, cents) => {
    expect(parseMoney(text)).toBe(cents);
  });

  it('reads back every field text that formatCents writes', () => {
    fc.assert(
      fc.property(fc.integer({ min: 0, max: 100_000_000_000 }), (cents) => {
        expect(parseMoney(formatCents(cents))).toBe(cents);
      }),
    );
  });

  it('reads back amounts formatted for any of several locales', () => {
    const locales = ['en-US', 'de-DE', 'fr-FR', 'de-CH', 'en-IN', 'ar-EG', 'pt-BR', 'ru-RU'];
    fc.assert(
      fc.property(
        fc.integer({ min: 0, max: 100_000_000_000 }),
        fc.constantFrom(...locales),
        fc.constantFrom('USD', 'EUR'),
        (cents, locale, currency) => {
          expect(parseMoney(formatMoney(cents, currency, locale))).toBe(cents);
        },
      ),
    );
  });
});

describe('parsePercent', () => {
  it.each([
    ['8.25', 825],
    ['8,25', 825],
    ['19 %', 1_900],
    ['100.004', 10_000],
    ['0', 0],
    ['٨٫٢٥', 825],
    ['0.125', 13],
  ])('%s is %i basis points', (text, basisPoints) => {
    expect(parsePercent(text)).toBe(basisPoints);
  });

  it.each(['', '100.005', '101', '-5', '−1', 'abc'])('%j is refused', (text) => {
    expect(parsePercent(text)).toBeUndefined();
  });

  it('reads back every field text that formatBasisPoints writes', () => {
    fc.assert(
      fc.property(fc.integer({ min: 0, max: 10_000 }), (basisPoints) => {
        expect(parsePercent(formatBasisPoints(basisPoints))).toBe(basisPoints);
      }),
    );
  });
});
