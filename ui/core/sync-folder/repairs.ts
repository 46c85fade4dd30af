// What keeps a merged library whole when computers changed it at the same time. Every
// repair depends on the library alone, so every computer makes the same ones.

import { formatDate } from '../dates';
import { stemKey } from '../invoices/numbering';
import type { Entry, Invoice, Store } from '../document/store-types';
import { MIN_ENTRY_MS } from '../timer';

/** A field a repair set; null when it removed the field's value. */
export interface RepairEdit {
  kind: 'entry';
  id: string;
  field: keyof Entry;
  value: number | null;
}

/**
 * At most one timer runs: the one started last (the later in the list when two started
 * together), and the others stop when it started, as switching the timer on one computer
 * stops the previous one; a stop never comes less than a second after an entry's start.
 */
export function stopAllButLatestTimer(store: Store): RepairEdit[] {
  const running = store.entries.filter((entry) => entry.end === undefined);
  if (running.length < 2) return [];
  const kept = running.reduce((latest, entry) => (entry.start >= latest.start ? entry : latest));
  return running
    .filter((entry) => entry !== kept)
    .map((entry) => {
      entry.end = Math.max(kept.start, entry.start + MIN_ENTRY_MS);
      return { kind: 'entry', id: entry.id, field: 'end', value: entry.end };
    });
}

/** An entry on an invoice another computer deleted is unbilled again, as deleting an invoice unbills its entries. */
export function unbillEntriesOfDeletedInvoices(store: Store): RepairEdit[] {
  const invoices = new Set(store.invoices.map((invoice) => invoice.id));
  const edits: RepairEdit[] = [];
  for (const entry of store.entries) {
    if (entry.invoiceId === undefined || invoices.has(entry.invoiceId)) continue;
    delete entry.invoiceId;
    edits.push({ kind: 'entry', id: entry.id, field: 'invoiceId', value: null });
    if (entry.billedRateCents !== undefined) {
      delete entry.billedRateCents;
      edits.push({ kind: 'entry', id: entry.id, field: 'billedRateCents', value: null });
    }
  }
  return edits;
}

/** Invoices that carry one number, which happens when two computers each issued it; none is renumbered. */
export interface NumberConflict {
  number: string;
  invoiceIds: string[];
}

export function numberConflicts(store: Store): NumberConflict[] {
  const byKey = new Map<string, Invoice[]>();
  for (const invoice of store.invoices) {
    const key = stemKey(invoice.number);
    byKey.set(key, [...(byKey.get(key) ?? []), invoice]);
  }
  return [...byKey.values()]
    .filter((invoices) => invoices.length > 1)
    .map((invoices) => ({ number: invoices[0].number, invoiceIds: invoices.map((invoice) => invoice.id) }));
}

/** The sentence the invoices page shows about a conflict, naming each invoice by its client and date. */
export function conflictSentence(store: Store, conflict: NumberConflict, locale?: string): string {
  const names = conflict.invoiceIds.map((id) => {
    const invoice = store.invoices.find((candidate) => candidate.id === id)!;
    const client = store.clients.find((candidate) => candidate.id === invoice.clientId)?.name ?? invoice.billToSnapshot?.name ?? 'a deleted client';
    return `${client} dated ${formatDate(invoice.issueDate, locale)}`;
  });
  const listed = `${names.slice(0, -1).join(', ')} and ${names[names.length - 1]}`;
  return `Invoice number ${conflict.number} was given out on more than one computer: to ${listed}. Each invoice keeps it until you change one of them.`;
}

/**
 * An entry two computers put on different invoices at once. Its invoice is a field like
 * any other, so the later write wins and the entry counts on that invoice alone; the first
 * invoice is the one it stays on, the second the one that lost it.
 */
export interface DoubleBilling {
  entryId: string;
  invoiceIds: [string, string];
}

/** The double billings still to tell about: both invoices are there and the entry is on one of them. */
export function doubleBillings(store: Store, seen: ReadonlyMap<string, readonly [string, string]>): DoubleBilling[] {
  const invoices = new Set(store.invoices.map((invoice) => invoice.id));
  const found: DoubleBilling[] = [];
  for (const [entryId, pair] of seen) {
    const kept = store.entries.find((entry) => entry.id === entryId)?.invoiceId;
    const lost = pair.find((id) => id !== kept);
    if (kept === undefined || lost === undefined || !pair.includes(kept) || !invoices.has(kept) || !invoices.has(lost)) continue;
    found.push({ entryId, invoiceIds: [kept, lost] });
  }
  return found;
}

/** The sentence the sync settings and the invoices page show about a double billing, naming the entry and both invoices. */
export function doubleBillingSentence(store: Store, billing: DoubleBilling, locale?: string): string {
  const entry = store.entries.find((candidate) => candidate.id === billing.entryId)!;
  const project = store.projects.find((candidate) => candidate.id === entry.projectId)?.name ?? entry.billedProjectName ?? 'deleted project';
  const [kept, lost] = billing.invoiceIds.map((id) => store.invoices.find((invoice) => invoice.id === id)!.number);
  return `The ${project} entry of ${formatDate(entry.start, locale)} was put on invoices ${kept} and ${lost} on two computers at once. It stays on ${kept} only; check the amounts of ${lost}.`;
}
