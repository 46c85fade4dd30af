// What of an invoice may change: only a draft's; an issued invoice stays as it was sent.

import type { Invoice, Store } from '../document/store-types';

/** The most characters an invoice's notes hold. */
export const LONGEST_NOTES = 600;

export function isEditable(invoice: Invoice): boolean {
  return invoice.status === 'draft';
}

/** The notes as an invoice keeps them: at most 600 characters. */
export function clippedNotes(text: string): string {
  return Array.from(text).slice(0, LONGEST_NOTES).join('');
}

/** Answers whether the notes changed: an issued invoice keeps its own. */
export function setInvoiceNotes(invoice: Invoice, text: string): boolean {
  if (!isEditable(invoice)) return false;
  invoice.notes = clippedNotes(text);
  return true;
}

/** Answers whether the draft now lists its entries as the choice says. */
export function setListsEntries(invoice: Invoice, listed: boolean): boolean {
  if (!isEditable(invoice)) return false;
  invoice.showsEntryDetails = listed;
  return true;
}

/** Runs the change on the invoice while it is there (another window may have deleted it); answers whether it changed. */
export function changeInvoice(store: Store, invoiceId: string, change: (invoice: Invoice) => boolean | void): boolean {
  const invoice = store.invoices.find((candidate) => candidate.id === invoiceId);
  return invoice !== undefined && change(invoice) !== false;
}

/** As `changeInvoice`, for a draft only. */
export function changeDraft(store: Store, invoiceId: string, change: (invoice: Invoice) => boolean | void): boolean {
  return changeInvoice(store, invoiceId, (invoice) => isEditable(invoice) && change(invoice) !== false);
}
