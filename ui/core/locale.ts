// The user's locale and the defaults that follow from its region.

const EURO_REGIONS = new Set([
  'AT', 'BE', 'BG', 'CY', 'DE', 'EE', 'ES', 'FI', 'FR', 'GR', 'HR', 'IE', 'IT', 'LT', 'LU', 'LV', 'MT', 'NL',
  'PT', 'SI', 'SK', 'AD', 'MC', 'ME', 'SM', 'VA', 'XK',
]);

const REGION_CURRENCIES = new Map(
  Object.entries({
    US: 'USD', GB: 'GBP', CA: 'CAD', AU: 'AUD', NZ: 'NZD', JP: 'JPY', IN: 'INR', CH: 'CHF', LI: 'CHF',
    SE: 'SEK', NO: 'NOK', DK: 'DKK', IS: 'ISK', PL: 'PLN', CZ: 'CZK', HU: 'HUF', RO: 'RON', RS: 'RSD',
    MK: 'MKD', UA: 'UAH', TR: 'TRY', IL: 'ILS', AE: 'AED', SA: 'SAR', EG: 'EGP', ZA: 'ZAR', NG: 'NGN',
    KE: 'KES', BR: 'BRL', MX: 'MXN', AR: 'ARS', CL: 'CLP', CO: 'COP', PE: 'PEN', SG: 'SGD', HK: 'HKD',
    KR: 'KRW', CN: 'CNY', TW: 'TWD', TH: 'THB', MY: 'MYR', ID: 'IDR', PH: 'PHP', VN: 'VND', PK: 'PKR',
    BD: 'BDT',
  }),
);

const LETTER_REGIONS = new Set(['US', 'CA', 'MX', 'PH', 'CL', 'CO', 'VE', 'CR', 'GT', 'PA', 'DO', 'PR']);

export type PaperSize = 'letter' | 'a4';

let interfaceLocale: string | undefined;

/** The language tag of the interface, which the web view gives Intl as its default; "en-US" when none is known. */
export function userLocale(): string {
  interfaceLocale ??= new Intl.DateTimeFormat().resolvedOptions().locale || 'en-US';
  return interfaceLocale;
}

/** The tag itself when Intl accepts it, else "en-US", so that formatting never throws. */
export function usableLocale(locale: string): string {
  try {
    Intl.getCanonicalLocales(locale);
    return locale;
  } catch {
    return 'en-US';
  }
}

/** Region after adding likely subtags ("de" gives DE, "en" gives US); "US" when there is none. */
export function regionOfLocale(locale = userLocale()): string {
  try {
    return new Intl.Locale(locale).maximize().region ?? 'US';
  } catch {
    return 'US';
  }
}

export function defaultCurrency(region = regionOfLocale()): string {
  if (EURO_REGIONS.has(region)) return 'EUR';
  return REGION_CURRENCIES.get(region) ?? 'USD';
}

export function defaultPaperSize(region = regionOfLocale()): PaperSize {
  return LETTER_REGIONS.has(region) ? 'letter' : 'a4';
}
