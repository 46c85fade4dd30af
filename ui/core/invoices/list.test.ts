import { describe, expect, it } from 'vitest';
import { at, workStore } from '../fixtures/work-store';
import type { Invoice, Store } from '../document/store-types';
import { createInvoice } from './lifecycle';
import { filteredInvoices, invoiceSums, shownInvoice, sortedInvoices, statusChip } from './list';

const now = at('2026-03-11T10:00');

/** Invoices with the given fields on a copy of a fresh draft; totals are given separately. */
function listStore(...changes: Partial<Invoice>[]): Store {
  const store = workStore();
  store.entries = [{ id: 'w', projectId: 'web', start: at('2026-03-02T09:00'), end: at('2026-03-02T10:00'), notes: '' }];
  const draft = createInvoice(store, { clientId: 'acme', from: 0, to: now, taxBasisPoints: 0, now: at('2026-03-01T12:00') });
  store.invoices = changes.map((change, index) => ({ ...draft, id: `i${index}`, number: `INV-${index}`, ...change }));
  return store;
}

const ids = (invoices: readonly Invoice[]) => invoices.map((invoice) => invoice.id);

describe('the invoice list', () => {
  it('lists the newest issue first, and invoices of the same moment by number, numerically and highest first', () => {
    const store = listStore(
      { issueDate: at('2026-03-01T12:00'), number: 'INV-9' },
      { issueDate: at('2026-03-01T12:00'), number: 'INV-10' },
      { issueDate: at('2026-03-05T12:00'), number: 'INV-1' },
    );
    expect(sortedInvoices(store.invoices, 'en-US').map((invoice) => invoice.number)).toEqual(['INV-1', 'INV-10', 'INV-9']);
  });

  it('filters by status and by being overdue at the start of today, and keeps the selected invoice listed', () => {
    const store = listStore(
      { status: 'sent', dueDate: at('2026-03-10T12:00'), issueDate: 4 },
      { status: 'sent', dueDate: at('2026-03-11T00:00'), issueDate: 3 },
      { status: 'paid', paidAt: at('2026-03-05T12:00'), issueDate: 2 },
      { status: 'draft', dueDate: at('2026-03-01T12:00'), issueDate: 1 },
    );
    const cases = [
      ['all', undefined, ['i0', 'i1', 'i2', 'i3']],
      ['open', undefined, ['i0', 'i1', 'i3']],
      ['overdue', undefined, ['i0']],
      ['paid', undefined, ['i2']],
      ['paid', 'i3', ['i2', 'i3']],
    ] as const;
    for (const [filter, selected, expected] of cases) {
      expect(ids(filteredInvoices(store, filter, selected, now)), `${filter} with ${selected}`).toEqual(expected);
    }
    expect(statusChip(store.invoices[0], now)).toBe('Overdue');
    expect(statusChip(store.invoices[1], now)).toBe('Sent');
    expect(statusChip(store.invoices[3], now)).toBe('Draft');
  });

  it('shows the selected invoice, else the first listed, else none', () => {
    const store = listStore({}, {});
    expect(shownInvoice(store.invoices, store, 'i1')?.id).toBe('i1');
    expect(shownInvoice(store.invoices, store, 'gone')?.id).toBe('i0');
    expect(shownInvoice([], listStore(), undefined)).toBeUndefined();
  });

  it('adds each sum per currency, and counts payments of this year by payment date, else issue date', () => {
    const store = listStore(
      { status: 'sent', dueDate: at('2026-03-01T12:00'), issueDate: 3 },
      { status: 'sent', currencyCode: 'EUR', issueDate: 2, dueDate: at('2026-03-20T12:00') },
      { status: 'paid', paidAt: at('2026-01-02T12:00') },
      { status: 'paid', paidAt: at('2025-12-31T12:00') },
      { status: 'paid', issueDate: at('2026-02-01T12:00') },
    );
    const totals = new Map([['i0', 100000], ['i1', 5050], ['i2', 2000], ['i3', 999900], ['i4', 300]]);
    expect(invoiceSums(store, totals, now, 'en-US')).toEqual({
      outstanding: '$1,000.00 · €50.50',
      overdue: '$1,000.00',
      paid: '$23.00',
      year: 2026,
    });
    expect(invoiceSums(listStore(), new Map(), now, 'en-US')).toMatchObject({ outstanding: '—', overdue: '—', paid: '—' });
  });
});
