import { describe, expect, it } from 'vitest';
import { at, entry, workStore } from '../core/fixtures/work-store';
import { changeInvoiceStatus, createInvoice } from '../core/invoices/lifecycle';
import { makeTemplate } from '../core/invoices/templates';
import { computeTotals, type Discount } from '../core/invoices/totals';
import { defaultStore } from '../core/store';
import type { InvoiceLanguage } from '../core/invoices/invoice-language';
import { buildInvoiceDocument, invoiceDocumentFor, type InvoiceDocument, type InvoiceDocumentInput } from './document';

/** The worked example of the totals: Website 3.10 hours at 95.00, one extra line, 10 % off, 8.25 % tax. */
function workedExample(changes: Partial<InvoiceDocumentInput> = {}): InvoiceDocumentInput {
  const start = at('2026-03-03T09:00');
  const items = [
    { projectKey: 'w|9500', projectName: 'Website', rateCents: 9500, start, seconds: 3730, notes: 'Checkout\npage' },
    { projectKey: 'w|9500', projectName: 'Website', rateCents: 9500, start: start + 86_400_000, seconds: 7200, notes: '' },
  ];
  const discount = changes.discount ?? { kind: 'percent', basisPoints: 1000 };
  const taxBasisPoints = changes.taxBasisPoints ?? 825;
  const extras = [
    { id: 'x1', description: 'Hosting', quantityHundredths: 100, unitPriceCents: 12000 },
    { id: 'x2', description: '', quantityHundredths: 150, unitPriceCents: 0 },
  ];
  return {
    totals: computeTotals(items, { roundingMinutes: 6, taxBasisPoints, extras, discount }),
    number: 'INV-2026-007',
    issueDate: at('2026-03-31T15:00'),
    dueDate: at('2026-04-14T15:00'),
    periodStart: at('2026-03-01T00:00'),
    periodEnd: at('2026-04-01T00:00'),
    taxBasisPoints,
    currency: 'USD',
    business: { ...defaultStore().profile, name: 'Studio', taxLabel: 'VAT', paymentInstructions: ' IBAN ' },
    billTo: { name: 'Acme', address: 'Street', email: 'a@acme.test', taxID: '' },
    notes: '  Thank you  ',
    reference: ' PO-7 ',
    template: makeTemplate('f', 'Formal', { terms: ' Net 14 ' }),
    discount,
    locale: 'en-US',
    ...changes,
  };
}

describe('buildInvoiceDocument', () => {
  it('formats the worked example in its locale and currency', () => {
    const document = buildInvoiceDocument(workedExample());
    expect(document).toMatchObject({
      number: 'INV-2026-007',
      issueDate: 'Mar 31, 2026',
      dueDate: 'Apr 14, 2026',
      period: 'Mar 1, 2026 – Mar 31, 2026',
      subtotal: '$414.50',
      discount: '\u2212$41.45',
      discountLabel: 'Discount (10%)',
      tax: '$30.78',
      taxLabel: 'VAT (8.25%)',
      total: '$403.83',
      paymentInstructions: ' IBAN ',
      notes: 'Thank you',
      reference: 'PO-7',
      terms: 'Net 14',
      business: { name: 'Studio', address: '', email: '', taxID: '' },
    });
    expect(document.rows).toEqual([
      { kind: 'project', name: 'Website', hours: '3.10 h', rate: '$95.00/h', amount: '$294.50' },
      { kind: 'entry', date: 'Mar 3, 2026', notes: 'Checkout\npage', hours: '1.10 h' },
      { kind: 'entry', date: 'Mar 4, 2026', notes: '', hours: '2.00 h' },
      { kind: 'item', name: 'Hosting', quantity: '1', price: '$120.00', amount: '$120.00' },
      { kind: 'item', name: '—', quantity: '1.5', price: '$0.00', amount: '$0.00' },
    ]);
  });

  it.each([
    [{ taxBasisPoints: 0 }, { taxLabel: undefined }],
    [{ taxBasisPoints: 750, business: { ...defaultStore().profile, taxLabel: '' } }, { taxLabel: 'Tax (7.50%)' }],
    [{ discount: { kind: 'amount', cents: 500 } as Discount }, { discountLabel: 'Discount' }],
    [{ discount: { kind: 'percent', basisPoints: 0 } as Discount }, { discountLabel: undefined }],
    [{ showsEntryDetails: false }, { rows: expect.not.arrayContaining([expect.objectContaining({ kind: 'entry' })]) }],
    [{ periodEnd: at('2026-03-01T00:00') }, { period: 'Mar 1, 2026 – Mar 1, 2026' }],
    [{ billTo: { name: 'Acme', address: '', email: '', taxID: 'USt-IdNr.: de 278.654.132' } }, { billToIdentifier: 'VAT ID: DE278654132' }],
    [{ billTo: { name: 'Acme', address: '', email: '', taxID: ' EIN  93-1234567 ' } }, { billToIdentifier: 'Tax ID: EIN 93-1234567' }],
    [{ billTo: { name: 'Acme', address: '', email: '', taxID: 'GB123456789' } }, { billToIdentifier: 'Tax ID: GB123456789' }],
    [{ billTo: { name: 'Acme', address: '', email: '', taxID: '  ' } }, { billToIdentifier: '' }],
    [{ locale: 'de-DE', currency: 'EUR' }, { total: '403,83\u00A0€', issueDate: '31. März 2026', rows: expect.arrayContaining([expect.objectContaining({ quantity: '1,5' }), expect.objectContaining({ rate: '95,00\u00A0€/h' })]) }],
  ])('with %o the document has %o', (changes, expected) => {
    expect(buildInvoiceDocument(workedExample(changes))).toMatchObject(expected);
  });

  it('writes a German client’s invoice in German, with German dates, amounts, hours and percentages, whatever the user’s locale', () => {
    const billTo = { name: 'Acme', address: '', email: '', taxID: 'DE 278 654 132', invoiceLanguage: 'de' as const };
    const document = buildInvoiceDocument(workedExample({ billTo, currency: 'EUR', locale: 'en-US' }));
    expect(document).toMatchObject({
      language: 'de',
      issueDate: '31. März 2026',
      period: '1. März 2026 – 31. März 2026',
      subtotal: '414,50\u00A0€',
      discountLabel: 'Rabatt (10\u00A0%)',
      taxLabel: 'USt. (8,25\u00A0%)',
      total: '403,83\u00A0€',
      billToIdentifier: 'USt-IdNr.: DE278654132',
    });
    expect(document.rows.slice(0, 2)).toEqual([
      { kind: 'project', name: 'Website', hours: '3,10 h', rate: '95,00\u00A0€/h', amount: '294,50\u00A0€' },
      { kind: 'entry', date: '3. März 2026', notes: 'Checkout\npage', hours: '1,10 h' },
    ]);
  });

  it.each<[InvoiceLanguage, Partial<InvoiceDocument>]>([
    ['fr', { issueDate: '31 mars 2026', taxLabel: 'TVA (8,25\u00A0%)', billToIdentifier: 'Identifiant fiscal\u00A0: EIN 93-1234567' }],
    ['nl', { issueDate: '31 mrt 2026', taxLabel: 'BTW (8,25%)', total: '€\u00A0403,83' }],
    ['pt', { issueDate: '31/03/2026', discountLabel: 'Desconto (10%)', total: '403,83\u00A0€' }],
  ])('writes a client’s invoice in %s', (invoiceLanguage, expected) => {
    const billTo = { name: 'Acme', address: '', email: '', taxID: 'EIN 93-1234567', invoiceLanguage };
    expect(buildInvoiceDocument(workedExample({ billTo, currency: 'EUR' }))).toMatchObject({ language: invoiceLanguage, ...expected });
  });

  it('shows hours and rates without their unit when there are no extra lines', () => {
    const { totals } = workedExample();
    const document = buildInvoiceDocument(workedExample({ totals: { ...totals, extraLines: [] } }));
    expect(document.rows.map((row) => (row.kind === 'item' ? row.quantity : row.hours))).toEqual(['3.10', '1.10', '2.00']);
    expect(document.rows[0]).toMatchObject({ rate: '$95.00' });
  });

  describe('the payment QR code', () => {
    const business = { ...defaultStore().profile, name: 'Studio Nord', paymentInstructions: 'IBAN DE89 3704 0044 0532 0130 00\nBIC: COBADEFFXXX' };
    const inEuros = { currency: 'EUR', business };

    it('transfers the total of an invoice in euros to the IBAN of the payment instructions', () => {
      expect(buildInvoiceDocument(workedExample(inEuros)).paymentQr).toBe('BCD\n002\n1\nSCT\nCOBADEFFXXX\nStudio Nord\nDE89370400440532013000\nEUR403.83\n\n\nINV-2026-007');
    });

    it.each<[string, Partial<InvoiceDocumentInput>]>([
      ['in dollars', { currency: 'USD' }],
      ['with the template’s switch off', { template: makeTemplate('q', 'No QR', { showsPaymentQr: false }) }],
      ['without an IBAN', { business: { ...business, paymentInstructions: 'Pay by card' } }],
      ['of nothing to pay', { totals: { ...workedExample().totals, totalCents: 0 } }],
    ])('is left out on an invoice %s', (_, changes) => {
      expect(buildInvoiceDocument(workedExample({ ...inEuros, ...changes }))).not.toHaveProperty('paymentQr');
    });
  });

  it('uses Classic when no template is given', () => {
    const document = buildInvoiceDocument({ ...workedExample(), template: undefined });
    expect([document.template.id, document.terms]).toEqual(['classic', '']);
  });
});

describe('invoiceDocumentFor', () => {
  it('prints a draft with the current records and an issued invoice with what it was issued with', async () => {
    const store = workStore();
    store.profile.name = 'Studio';
    store.clients[0].taxID = 'ATU12345678';
    store.entries = [entry('web', '2026-03-10T09:00', '2026-03-10T10:00')];
    const invoice = createInvoice(store, { clientId: 'acme', from: at('2026-03-01T00:00'), to: at('2026-04-01T00:00'), taxBasisPoints: 0, now: at('2026-03-31T12:00') });
    await changeInvoiceStatus(store, invoice, 'sent', { live: () => store, file: async () => undefined });
    store.profile.name = 'Studio Two';
    store.clients[0].name = 'Acme Ltd';
    store.clients[0].taxID = '';
    store.projects[0].name = 'Web shop';
    const logo = new Uint8Array([1]);
    const issued = invoiceDocumentFor(store, invoice, { logo, locale: 'en-US' });
    expect([issued.business.name, issued.billTo.name, issued.billToIdentifier, issued.rows[0], issued.logo]).toEqual([
      'Studio',
      'Acme',
      'VAT ID: ATU12345678',
      { kind: 'project', name: 'Website', hours: '1.00', rate: '$100.00', amount: '$100.00' },
      logo,
    ]);
    invoice.status = 'draft';
    const draft = invoiceDocumentFor(store, invoice, { locale: 'en-US' });
    expect([draft.business.name, draft.billTo.name, draft.billToIdentifier, draft.rows[0].kind === 'project' && draft.rows[0].name]).toEqual(['Studio Two', 'Acme Ltd', '', 'Web shop']);
  });

  it('prints an issued invoice in the language it was issued in, and a draft in the client’s language now', async () => {
    const store = workStore();
    Object.assign(store.clients[0], { invoiceLanguage: 'de', currencyCode: 'EUR' });
    store.entries = [entry('web', '2026-03-10T09:00', '2026-03-10T10:00')];
    const invoice = createInvoice(store, { clientId: 'acme', from: at('2026-03-01T00:00'), to: at('2026-04-01T00:00'), taxBasisPoints: 0, now: at('2026-03-31T12:00') });
    invoice.vatTreatment = 'AE';
    await changeInvoiceStatus(store, invoice, 'sent', { live: () => store, file: async () => undefined });
    store.clients[0].invoiceLanguage = 'fr';
    const issued = invoiceDocumentFor(store, invoice, { locale: 'en-US' });
    expect([issued.language, issued.issueDate, issued.vatNote]).toEqual(['de', '31. März 2026', 'Steuerschuldnerschaft des Leistungsempfängers']);
    invoice.status = 'draft';
    const draft = invoiceDocumentFor(store, invoice, { locale: 'en-US' });
    expect([draft.language, draft.issueDate, draft.vatNote]).toEqual(['fr', '31 mars 2026', 'Autoliquidation']);
  });
});
