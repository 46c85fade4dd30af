import { describe, expect, it } from 'vitest';
import { emailTexts, fill, INVOICE_LANGUAGE_CODES, invoiceTexts, languageLocale, type InvoiceLanguage } from './invoice-language';

const others = INVOICE_LANGUAGE_CODES.filter((language) => language !== 'en');
const catalogues = [
  ['invoice', invoiceTexts],
  ['e-mail', emailTexts],
] as const;

const placeholders = (text: string) => [...text.matchAll(/\{(\w+)\}/g)].map((match) => match[1]).sort();
/** The words of the texts in lower case, placeholders left out. */
const words = (texts: object) => new Set(Object.values(texts).flatMap((text: string) => text.replace(/\{\w+\}/g, ' ').toLowerCase().match(/\p{L}+/gu) ?? []));

// Words these languages share with English, each the language's own word for the thing.
const SAME_WORDS: Partial<Record<InvoiceLanguage, string[]>> = {
  fr: ['page', 'total'],
  es: ['total'],
  pt: ['subtotal', 'total'],
};

describe.each(catalogues)('the %s texts', (_, textsOf) => {
  const english = textsOf('en');

  it.each(others)('of %s have every text English has, none empty, with the same placeholders', (language) => {
    const texts = textsOf(language);
    expect(Object.keys(texts).sort()).toEqual(Object.keys(english).sort());
    for (const [key, text] of Object.entries(texts) as [keyof typeof english, string][]) {
      expect(text.trim(), `${language} ${key}`).not.toBe('');
      expect(placeholders(text), `${language} ${key}`).toEqual(placeholders(english[key]));
    }
  });

  it.each(others)('of %s leave no English word behind, but for the words the language shares', (language) => {
    const englishWords = words(english);
    const shared = SAME_WORDS[language] ?? [];
    expect([...words(textsOf(language))].filter((word) => englishWords.has(word) && !shared.includes(word))).toEqual([]);
  });
});

it('every word listed as shared is one its language’s texts use', () => {
  for (const [language, shared] of Object.entries(SAME_WORDS) as [InvoiceLanguage, string[]][]) {
    const used = new Set([...words(invoiceTexts(language)), ...words(emailTexts(language))]);
    expect(shared.filter((word) => !used.has(word)), language).toEqual([]);
  }
});

it.each(INVOICE_LANGUAGE_CODES)('the labels printed in capitals are in capitals in %s, accented letters too', (language) => {
  const texts = invoiceTexts(language);
  for (const label of [texts.billTo, texts.period, texts.description, texts.hours, texts.rate, texts.quantity, texts.unitPrice, texts.amount, texts.vatNote, texts.notes, texts.payment, texts.terms]) {
    expect(label).toBe(label.toLocaleUpperCase(language));
  }
});

it('German and French write the terms of art of invoices', () => {
  expect(invoiceTexts('de')).toMatchObject({ untitled: 'Rechnung', period: 'LEISTUNGSZEITRAUM', subtotal: 'Zwischensumme', tax: 'USt.', total: 'Gesamtbetrag', reverseCharge: 'Steuerschuldnerschaft des Leistungsempfängers' });
  expect(invoiceTexts('fr')).toMatchObject({ untitled: 'Facture', subtotal: 'Total HT', tax: 'TVA', total: 'Total TTC', reverseCharge: 'Autoliquidation' });
  expect(fill(invoiceTexts('de').page, { page: 1, pages: 2 })).toBe('Seite 1 von 2');
});

it.each<[InvoiceLanguage, string | undefined]>([
  ['en', undefined],
  ['de', 'de-DE'],
  ['pt', 'pt-PT'],
])('%s invoices take their dates and amounts from %s', (language, locale) => {
  expect(languageLocale(language)).toBe(locale);
});

describe('fill', () => {
  it('puts each value in its place once, leaving unknown placeholders and what the values hold as they are', () => {
    expect(fill('Invoice {number} from {business}, {other}', { number: 'A-{business}', business: 'Studio $& Co' })).toBe('Invoice A-{business} from Studio $& Co, {other}');
    expect(fill('Page {page} of {pages}', { page: 2, pages: 3 })).toBe('Page 2 of 3');
  });
});
