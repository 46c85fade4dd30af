// What an invoice shows of the business, the client and its template: a draft follows
// the current records, an issued invoice keeps the copies taken when it was issued.

import type { BillTo, Invoice, Profile, Store, Template } from '../store-types';
import { invoiceEntries } from './totals';
import { makeTemplate, selectTemplate } from './templates';

export function invoiceBusiness(store: Store, invoice: Invoice): Profile {
  return (invoice.status !== 'draft' && invoice.businessSnapshot) || store.profile;
}

/** The client's name, addresses, tax ID and invoice language as they are now; missing fields print empty. */
export function billToFromClient(store: Store, invoice: Invoice): BillTo {
  const client = store.clients.find((candidate) => candidate.id === invoice.clientId);
  return {
    name: client?.name ?? '',
    address: client?.address ?? '',
    email: client?.email ?? '',
    taxID: client?.taxID ?? '',
    country: client?.country,
    postcode: client?.postcode,
    city: client?.city,
    street: client?.street,
    electronicAddress: client?.electronicAddress,
    invoiceLanguage: client?.invoiceLanguage,
  };
}

export function invoiceBillTo(store: Store, invoice: Invoice): BillTo {
  return (invoice.status !== 'draft' && invoice.billToSnapshot) || billToFromClient(store, invoice);
}

/** A draft's chosen template; an issued invoice's copy, or Classic for one issued before copies were kept. */
export function invoiceTemplate(store: Store, invoice: Invoice): Template {
  if (invoice.status === 'draft') return selectTemplate(store.templates, invoice.templateID || undefined);
  return invoice.templateSnapshot ?? makeTemplate('classic', 'Classic');
}

/** Current project names by project id. */
export function projectNames(store: Store): Map<string, string> {
  return new Map(store.projects.map((project) => [project.id, project.name]));
}

/**
 * Gives issued invoices without a bill-to copy one from their client, and their entries
 * without a frozen project name the current one. Answers how many invoices it repaired.
 */
export function backfillBillTo(store: Store): number {
  const names = projectNames(store);
  let repaired = 0;
  for (const invoice of store.invoices) {
    if (invoice.status === 'draft' || invoice.billToSnapshot) continue;
    invoice.billToSnapshot = billToFromClient(store, invoice);
    for (const entry of invoiceEntries(store, invoice)) {
      const name = names.get(entry.projectId);
      if (entry.billedProjectName === undefined && name !== undefined) entry.billedProjectName = name;
    }
    repaired++;
  }
  return repaired;
}
