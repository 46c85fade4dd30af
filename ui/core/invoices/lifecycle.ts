// An invoice's life: created as a draft from a client's unbilled time, issued (which
// freezes what it shows and files its PDF), paid, reopened, renumbered, re-dated and
// deleted. Operations change the document in place; the caller saves it.

import { addDays, startOfDay } from '../calendar';
import { projectRate } from '../clients';
import { UserError } from '../errors';
import { newId } from '../document/store';
import type { BillTo, Invoice, InvoiceStatus, Profile, Store, Template } from '../document/store-types';
import { clippedNotes } from './drafts';
import { formatInvoiceNumber, allocateInvoiceNumber, isNumberTaken } from './numbering';
import { billToFromClient, projectNames } from './snapshots';
import { selectTemplate } from './templates';
import { invoiceEntries, unbilledEntries } from './totals';

const DAY = 86_400_000;

/** A deep copy of a stored record; the document may be a reactive proxy, which structuredClone refuses. */
function copyOf<T>(record: T): T {
  return JSON.parse(JSON.stringify(record)) as T;
}

export interface NewInvoiceRequest {
  clientId: string;
  /** The half-open range of entry starts. */
  from: number;
  to: number;
  taxBasisPoints: number;
  template?: Template;
  now?: number;
}

/** A draft billing the client's finished, unbilled entries that start in the range, at today's rates. */
export function createInvoice(store: Store, request: NewInvoiceRequest): Invoice {
  const client = store.clients.find((candidate) => candidate.id === request.clientId);
  if (!client) throw new UserError('Choose a client.');
  const entries = unbilledEntries(store, client.id, request.from, request.to);
  if (entries.length === 0) throw new UserError('There are no unbilled, finished entries for this client and range.');
  const now = request.now ?? Date.now();
  const { profile, number } = allocateInvoiceNumber(store, now);
  const invoice: Invoice = {
    id: newId(),
    number,
    clientId: client.id,
    issueDate: now,
    dueDate: addDays(now, client.dueDays ?? profile.defaultDueDays),
    periodStart: request.from,
    periodEnd: request.to,
    taxRateBasisPoints: request.taxBasisPoints,
    status: 'draft',
    roundingMinutes: profile.roundingMinutes,
    notes: '',
    showsEntryDetails: true,
    currencyCode: client.currencyCode,
    roundsToCurrencyUnit: true,
    roundsHalfCentsExactly: true,
    wasIssued: false,
    extraLines: [],
    discountKind: 'none',
    discountValue: 0,
    reference: '',
    templateID: '',
    businessSnapshot: copyOf(profile),
  };
  if (request.template) {
    invoice.templateID = request.template.id;
    invoice.notes = clippedNotes(request.template.notes);
    invoice.showsEntryDetails = request.template.showsEntryDetails;
  }
  store.invoices.push(invoice);
  const projects = new Map(store.projects.map((project) => [project.id, project]));
  for (const entry of entries) {
    entry.billedRateCents = projectRate(store, projects.get(entry.projectId));
    entry.invoiceId = invoice.id;
  }
  store.profile = { ...profile, nextInvoiceNumber: profile.nextInvoiceNumber + 1 };
  return invoice;
}

/** Sets the status; leaving draft marks the invoice issued for good, and only a paid invoice has a payment date. */
export function setInvoiceStatus(invoice: Invoice, status: InvoiceStatus, time = Date.now()): void {
  invoice.status = status;
  if (status !== 'draft') invoice.wasIssued = true;
  if (status === 'paid') invoice.paidAt ??= time;
  else delete invoice.paidAt;
}

export interface StatusHooks {
  /** The window's document now: a reload may replace it while the PDF is filed. */
  live(): Store;
  /** Renders the invoice's PDF and files it, overwriting an earlier file of that number. */
  file(invoice: Invoice): Promise<unknown>;
}

interface Frozen {
  businessSnapshot?: Profile;
  templateSnapshot?: Template;
  billToSnapshot?: BillTo;
  projectNames: Map<string, string | undefined>;
}

function setOptional<K extends keyof Invoice>(invoice: Invoice, key: K, value: Invoice[K] | undefined): void {
  if (value === undefined) delete invoice[key];
  else invoice[key] = value;
}

/** Copies the business, template, bill-to and project names onto a draft about to be issued; returns what they replace. */
function freeze(store: Store, invoice: Invoice): Frozen {
  const kept: Frozen = {
    businessSnapshot: invoice.businessSnapshot && copyOf(invoice.businessSnapshot),
    templateSnapshot: invoice.templateSnapshot && copyOf(invoice.templateSnapshot),
    billToSnapshot: invoice.billToSnapshot && copyOf(invoice.billToSnapshot),
    projectNames: new Map(),
  };
  invoice.businessSnapshot = copyOf(store.profile);
  invoice.templateSnapshot = copyOf(selectTemplate(store.templates, invoice.templateID || undefined));
  invoice.billToSnapshot = billToFromClient(store, invoice);
  const names = projectNames(store);
  for (const entry of invoiceEntries(store, invoice)) {
    kept.projectNames.set(entry.id, entry.billedProjectName);
    const name = names.get(entry.projectId);
    if (name === undefined) delete entry.billedProjectName;
    else entry.billedProjectName = name;
  }
  return kept;
}

/** Puts back what `freeze` replaced, on the records of the document as it is now. */
function thaw(store: Store, invoiceId: string, kept: Frozen): void {
  const invoice = store.invoices.find((candidate) => candidate.id === invoiceId);
  if (invoice) {
    setOptional(invoice, 'businessSnapshot', kept.businessSnapshot);
    setOptional(invoice, 'templateSnapshot', kept.templateSnapshot);
    setOptional(invoice, 'billToSnapshot', kept.billToSnapshot);
  }
  for (const entry of store.entries) {
    if (!kept.projectNames.has(entry.id)) continue;
    const name = kept.projectNames.get(entry.id);
    if (name === undefined) delete entry.billedProjectName;
    else entry.billedProjectName = name;
  }
}

/**
 * Moves the invoice to the status. Issuing a draft freezes what it shows and files its
 * PDF first; when filing fails, the invoice stays a draft with what it had before, and
 * the filing error is raised.
 */
export async function changeInvoiceStatus(
  store: Store,
  invoice: Invoice,
  status: InvoiceStatus,
  hooks: StatusHooks,
  time = Date.now(),
): Promise<void> {
  if (invoice.status === 'draft' && status !== 'draft') {
    const kept = freeze(store, invoice);
    try {
      await hooks.file(invoice);
    } catch (failure) {
      thaw(hooks.live(), invoice.id, kept);
      throw failure;
    }
  }
  const live = hooks.live().invoices.find((candidate) => candidate.id === invoice.id) ?? invoice;
  setInvoiceStatus(live, status, time);
}

/** Gives a draft another number that no other invoice would be filed under. */
export function renumberInvoice(store: Store, invoice: Invoice, text: string): void {
  if (invoice.status !== 'draft') throw new UserError('Only draft invoices can be renumbered.');
  const number = text.trim();
  if (!number) throw new UserError("The invoice number can't be empty.");
  if (number === invoice.number) return;
  if (isNumberTaken(store, number, invoice)) throw new UserError('Another invoice already uses that number.');
  invoice.number = number;
}

/** Whole calendar days from the day of `from` to the day of `to`; a daylight-saving change does not count. */
export function daysBetween(from: number, to: number): number {
  return Math.round((startOfDay(to) - startOfDay(from)) / DAY);
}

/** Moves the issue date and keeps the number of days until the due date. */
export function redateInvoice(invoice: Invoice, time: number): void {
  const gap = daysBetween(invoice.issueDate, invoice.dueDate);
  invoice.issueDate = time;
  invoice.dueDate = addDays(time, Math.max(0, gap));
}

/**
 * Removes the invoice and makes its entries unbilled again. Deleting the latest draft
 * that was never issued gives its number back to the counter.
 */
export function deleteInvoice(store: Store, invoice: Invoice): void {
  const profile = store.profile;
  if (invoice.status === 'draft' && !invoice.wasIssued && profile.nextInvoiceNumber > 1) {
    const year = profile.numberingYear || new Date(invoice.issueDate).getFullYear();
    const latest = formatInvoiceNumber({ ...profile, nextInvoiceNumber: profile.nextInvoiceNumber - 1 }, year);
    if (latest === invoice.number) profile.nextInvoiceNumber -= 1;
  }
  for (const entry of invoiceEntries(store, invoice)) {
    delete entry.invoiceId;
    delete entry.billedRateCents;
  }
  store.invoices = store.invoices.filter((candidate) => candidate.id !== invoice.id);
}
