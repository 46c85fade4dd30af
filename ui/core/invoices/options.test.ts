import { describe, expect, it } from 'vitest';
import { at, entry, workStore } from '../fixtures/work-store';
import type { Invoice, Store } from '../document/store-types';
import { createInvoice } from './lifecycle';
import {
  addExtraLine,
  chooseDiscountKind,
  optionsSummary,
  removeExtraLine,
  setLineDescription,
  switchTemplate,
  typeDiscount,
  typePrice,
  typeQuantity,
  typeTax,
} from './options';
import { makeTemplate } from './templates';

function draftStore(): { store: Store; invoice: Invoice } {
  const store = workStore();
  store.templates = [
    makeTemplate('plain', 'Plain', { notes: 'Thanks!', showsEntryDetails: true }),
    makeTemplate('short', 'Short', { notes: 'Due in 14 days.', showsEntryDetails: false }),
  ];
  store.entries = [entry('web', '2026-03-02T09:00', '2026-03-02T10:00')];
  const invoice = createInvoice(store, { clientId: 'acme', from: 0, to: at('2026-04-01T00:00'), taxBasisPoints: 0, template: store.templates[0] });
  return { store, invoice };
}

describe('invoice options', () => {
  it('switching the template brings its notes and listing along, unless the user changed them', () => {
    const { store, invoice } = draftStore();
    switchTemplate(store, invoice, 'short');
    expect(invoice).toMatchObject({ templateID: 'short', notes: 'Due in 14 days.', showsEntryDetails: false });
    invoice.notes = 'My own words';
    invoice.showsEntryDetails = true;
    switchTemplate(store, invoice, 'plain');
    expect(invoice).toMatchObject({ templateID: 'plain', notes: 'My own words', showsEntryDetails: true });
  });

  it('summarises the closed panel: template, reference, discount and extra items', () => {
    const { store, invoice } = draftStore();
    expect(optionsSummary(store, invoice)).toBe('Plain');
    invoice.reference = ' PO-1042 ';
    invoice.discountKind = 'percent';
    invoice.discountValue = 750;
    addExtraLine(invoice);
    expect(optionsSummary(store, invoice)).toBe('Plain · PO-1042 · 7.50% off · 1 extra item');
    invoice.discountKind = 'amount';
    invoice.discountValue = 2500;
    addExtraLine(invoice);
    expect(optionsSummary(store, invoice)).toBe('Plain · PO-1042 · $25.00 off · 2 extra items');
  });

  it('stores typed tax and discount values on drafts only when they read, empty counting as 0', () => {
    const { invoice } = draftStore();
    expect(typeTax(invoice, '8,25')).toEqual({ changed: true });
    expect(typeTax(invoice, '8.25')).toEqual({ changed: false });
    expect(typeTax(invoice, '100.5')).toEqual({ error: '0 to 100', changed: false });
    expect(invoice.taxRateBasisPoints).toBe(825);
    expect(typeTax(invoice, '')).toEqual({ changed: true });
    expect(invoice.taxRateBasisPoints).toBe(0);

    chooseDiscountKind(invoice, 'amount');
    expect(typeDiscount(invoice, '12.50')).toBe(true);
    expect(invoice.discountValue).toBe(1250);
    expect(typeDiscount(invoice, 'abc')).toBe(false);
    chooseDiscountKind(invoice, 'percent');
    expect(invoice.discountValue).toBe(0);
    invoice.status = 'sent';
    expect(typeDiscount(invoice, '10')).toBe(false);
    expect(typeTax(invoice, '5')).toEqual({ changed: false });
  });

  it('takes extra items with a quantity up to 100,000.00 and any readable price', () => {
    const { invoice } = draftStore();
    const line = addExtraLine(invoice);
    expect(line).toMatchObject({ description: '', quantityHundredths: 100, unitPriceCents: 0 });
    expect(typeQuantity(line, '100000')).toBe(true);
    expect(typeQuantity(line, '100000.01')).toBe(false);
    expect(typeQuantity(line, 'x')).toBe(false);
    expect(line.quantityHundredths).toBe(10_000_000);
    expect(typePrice(line, '120')).toBe(true);
    expect(typePrice(line, 'ten')).toBe(false);
    expect(line.unitPriceCents).toBe(12000);
    expect(setLineDescription(invoice, line.id, 'Hosting')).toBe(true);
    expect(line.description).toBe('Hosting');
    removeExtraLine(invoice, line.id);
    expect(setLineDescription(invoice, line.id, 'Gone')).toBe(false);
    expect(invoice.extraLines).toEqual([]);
  });
});
