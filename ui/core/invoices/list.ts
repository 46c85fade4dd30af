// The Invoices section's list: its order, its filters, the chip of each invoice and the
// sums of open, overdue and paid money by currency.

import { userLocale, usableLocale } from '../locale';
import { formatMoney } from '../money';
import type { Invoice, Store } from '../document/store-types';
import { isOverdue } from './labels';
import { invoiceCurrency } from './totals';

export type InvoiceFilter = 'all' | 'open' | 'overdue' | 'paid';

export const invoiceFilters: readonly { id: InvoiceFilter; label: string }[] = [
  { id: 'all', label: 'All' },
  { id: 'open', label: 'Open' },
  { id: 'overdue', label: 'Overdue' },
  { id: 'paid', label: 'Paid' },
];

/** Newest issue first; invoices issued at the same moment by number, highest first. */
export function sortedInvoices(invoices: readonly Invoice[], locale = userLocale()): Invoice[] {
  const { compare } = new Intl.Collator(usableLocale(locale), { numeric: true });
  return [...invoices].sort((a, b) => b.issueDate - a.issueDate || compare(b.number, a.number));
}

function passes(filter: InvoiceFilter, invoice: Invoice, now: number): boolean {
  switch (filter) {
    case 'all':
      return true;
    case 'open':
      return invoice.status !== 'paid';
    case 'overdue':
      return isOverdue(invoice, now);
    case 'paid':
      return invoice.status === 'paid';
  }
}

/** The sorted invoices that pass the filter; the selected one stays listed whatever the filter. */
export function filteredInvoices(store: Store, filter: InvoiceFilter, selectedId: string | undefined, now: number): Invoice[] {
  return sortedInvoices(store.invoices).filter((invoice) => invoice.id === selectedId || passes(filter, invoice, now));
}

/** The invoice the page shows: the selected one, else the first listed. */
export function shownInvoice(listed: readonly Invoice[], store: Store, selectedId: string | undefined): Invoice | undefined {
  return store.invoices.find((invoice) => invoice.id === selectedId) ?? listed[0];
}

/** "Overdue", or the status with a capital first letter. */
export function statusChip(invoice: Invoice, now: number): string {
  if (isOverdue(invoice, now)) return 'Overdue';
  return invoice.status[0].toUpperCase() + invoice.status.slice(1);
}

export interface InvoiceSums {
  outstanding: string;
  overdue: string;
  paid: string;
  year: number;
}

/** Amounts per currency, in the order the currencies first appear, joined by " · "; "—" when there are none. */
function sumText(store: Store, invoices: readonly Invoice[], totals: ReadonlyMap<string, number>, locale: string): string {
  const byCurrency = new Map<string, number>();
  for (const invoice of invoices) {
    const currency = invoiceCurrency(store, invoice);
    byCurrency.set(currency, (byCurrency.get(currency) ?? 0) + (totals.get(invoice.id) ?? 0));
  }
  if (byCurrency.size === 0) return '—';
  return [...byCurrency].map(([currency, cents]) => formatMoney(cents, currency, locale)).join(' · ');
}

/** Sent money still owed, the part of it that is overdue, and money paid this year (by payment date, else issue date). */
export function invoiceSums(store: Store, totals: ReadonlyMap<string, number>, now: number, locale = userLocale()): InvoiceSums {
  const year = new Date(now).getFullYear();
  const invoices = sortedInvoices(store.invoices, locale);
  const paidThisYear = (invoice: Invoice) =>
    invoice.status === 'paid' && new Date(invoice.paidAt ?? invoice.issueDate).getFullYear() === year;
  return {
    outstanding: sumText(store, invoices.filter((invoice) => invoice.status === 'sent'), totals, locale),
    overdue: sumText(store, invoices.filter((invoice) => isOverdue(invoice, now)), totals, locale),
    paid: sumText(store, invoices.filter(paidThisYear), totals, locale),
    year,
  };
}
