import { expect, it } from 'vitest';
import { entry, workStore } from '../fixtures/work-store';
import type { Invoice } from '../document/store-types';
import { backfillBillTo, billToFromClient, invoiceTemplate } from './snapshots';
import { makeTemplate } from './templates';

function invoice(id: string, status: Invoice['status'], changes: Partial<Invoice> = {}): Invoice {
  return { id, status, clientId: 'acme', templateID: '', ...changes } as Invoice;
}

it('backfills the bill-to of issued invoices and the missing project names of their entries', () => {
  const store = workStore();
  const kept = { name: 'Old Acme', address: '', email: '', taxID: '' };
  store.invoices = [invoice('sent', 'sent'), invoice('paid', 'paid', { billToSnapshot: kept }), invoice('draft', 'draft'), invoice('gone', 'paid', { clientId: 'x' })];
  store.entries = [
    entry('web', '2026-03-10T09:00', '2026-03-10T10:00', { invoiceId: 'sent', billedRateCents: 1 }),
    entry('web', '2026-03-11T09:00', '2026-03-11T10:00', { invoiceId: 'sent', billedRateCents: 1, billedProjectName: 'Frozen' }),
    entry('deleted', '2026-03-12T09:00', '2026-03-12T10:00', { invoiceId: 'sent', billedRateCents: 1 }),
    entry('web', '2026-03-13T09:00', '2026-03-13T10:00', { invoiceId: 'draft', billedRateCents: 1 }),
  ];
  expect(backfillBillTo(store)).toBe(2);
  expect(store.invoices.map((record) => record.billToSnapshot?.name)).toEqual(['Acme', 'Old Acme', undefined, '']);
  expect(store.entries.map((record) => record.billedProjectName)).toEqual(['Website', 'Frozen', undefined, undefined]);
  expect('billedProjectName' in store.entries[2]).toBe(false);
  expect(backfillBillTo(store)).toBe(0);
});

it('a missing client gives an empty bill-to', () => {
  expect(billToFromClient(workStore(), invoice('x', 'draft', { clientId: 'nobody' }))).toEqual({ name: '', address: '', email: '', taxID: '' });
});

it("the bill-to keeps the client's e-invoice address and tax ID, and leaves out the ones it lacks", () => {
  const store = workStore();
  Object.assign(store.clients[0], { taxID: 'FR12345678901', country: 'FR', postcode: '75001', city: 'Paris', street: '1 rue A' });
  const billTo = billToFromClient(store, invoice('x', 'draft'));
  expect(billTo).toMatchObject({ taxID: 'FR12345678901', country: 'FR', postcode: '75001', city: 'Paris', street: '1 rue A' });
  expect(JSON.parse(JSON.stringify(billTo))).not.toHaveProperty('electronicAddress');
});

it.each([
  ['a draft', invoice('d', 'draft', { templateID: 'modern' }), 'modern'],
  ['a draft naming a deleted template', invoice('d', 'draft', { templateID: 'gone' }), 'classic'],
  ['an issued invoice', invoice('s', 'sent', { templateID: 'modern', templateSnapshot: makeTemplate('copy', 'Copy') }), 'copy'],
  ['an issued invoice without a copy', invoice('s', 'sent', { templateID: 'modern' }), 'classic'],
])('%s prints with template %s', (_, record, id) => {
  expect(invoiceTemplate(workStore(), record).id).toBe(id);
});
