import { describe, expect, it } from 'vitest';
import { defaultCurrency, defaultPaperSize, regionOfLocale } from './locale';

describe('regionOfLocale', () => {
  it.each([
    ['de', 'DE'],
    ['en', 'US'],
    ['de-AT', 'AT'],
    ['zh', 'CN'],
    ['pt', 'BR'],
    ['zxx', 'US'],
    ['not a locale!', 'US'],
  ])('%s lies in %s', (locale, region) => {
    expect(regionOfLocale(locale)).toBe(region);
  });
});

describe('defaultCurrency', () => {
  it.each([
    ['DE', 'EUR'],
    ['XK', 'EUR'],
    ['GB', 'GBP'],
    ['LI', 'CHF'],
    ['BD', 'BDT'],
    ['ZZ', 'USD'],
    ['constructor', 'USD'],
  ])('%s pays in %s', (region, currency) => {
    expect(defaultCurrency(region)).toBe(currency);
  });
});

describe('defaultPaperSize', () => {
  it.each([
    ['US', 'letter'],
    ['PR', 'letter'],
    ['CA', 'letter'],
    ['DE', 'a4'],
    ['GB', 'a4'],
  ])('%s prints on %s', (region, size) => {
    expect(defaultPaperSize(region)).toBe(size);
  });
});
