// What the invoice page does to one invoice: moving it between statuses (asking first
// where that undoes something), filing its PDF, deleting it, editing its dates, and the
// figures at its top. The flows take their context; the view runs them and saves.

import { startOfDay } from '../calendar';
import { formatDate, parseDateField } from '../dates';
import { formatDecimalHours } from '../durations';
import { userLocale, usableLocale } from '../locale';
import { formatBasisPoints, formatMoney } from '../money';
import { plural } from '../plural';
import { messageOf, UserError } from '../errors';
import type { Invoice, InvoiceStatus, Store } from '../document/store-types';
import { isEditable } from './drafts';
import { eInvoiceMissing, sendsEInvoice } from './einvoice/invoice-page';
import { dueLabel } from './labels';
import { changeInvoiceStatus, redateInvoice } from './lifecycle';
import { invoiceCurrency, invoiceEntries, invoiceTotals, totalSeconds } from './totals';

const STATUS_ORDER: readonly InvoiceStatus[] = ['draft', 'sent', 'paid'];

function copyOf<T>(record: T): T {
  return JSON.parse(JSON.stringify(record)) as T;
}

/**
 * Deep copies of the document and the invoice for a render that takes a while, so that it
 * draws them as they were asked for while typing goes on. Of the entries only the invoice's
 * are copied: nothing else reaches its PDF.
 */
export function renderCopies(store: Store, invoice: Invoice): { store: Store; invoice: Invoice } {
  return { store: copyOf({ ...store, entries: invoiceEntries(store, invoice) }), invoice: copyOf(invoice) };
}

function capitalised(status: InvoiceStatus): string {
  return status[0].toUpperCase() + status.slice(1);
}

/** What choosing a status leads to: nothing, the change itself, or a question first. */
export type StatusStep =
  | { kind: 'none' }
  | { kind: 'apply' }
  | { kind: 'earlier'; question: string; confirm: string }
  | { kind: 'redate'; question: string; keep: string };

export function statusStep(invoice: Invoice, status: InvoiceStatus, now: number, locale = userLocale()): StatusStep {
  if (status === invoice.status) return { kind: 'none' };
  const name = capitalised(status);
  if (STATUS_ORDER.indexOf(status) < STATUS_ORDER.indexOf(invoice.status)) {
    const notes = [`Mark ${invoice.number} as ${name}?`];
    if (invoice.status === 'paid' && invoice.paidAt !== undefined) {
      notes.push(`This clears the paid date (${formatDate(invoice.paidAt, locale)}).`);
    }
    if (status === 'draft') {
      notes.push('Drafts can be renumbered and redated, and the PDF is regenerated — the client may already have this one.');
    }
    return { kind: 'earlier', question: notes.join(' '), confirm: `Mark as ${name}` };
  }
  if (invoice.status === 'draft' && invoice.issueDate < startOfDay(now)) {
    const date = formatDate(invoice.issueDate, locale);
    return {
      kind: 'redate',
      question: `This draft is dated ${date}. Issue it today? The due date counts from the issue date.`,
      keep: `Keep ${date}`,
    };
  }
  return { kind: 'apply' };
}

export interface FilingContext {
  /** The window's document now; a reload may replace it while a PDF is filed. */
  store(): Store;
  now(): number;
  /** The invoice's PDF. */
  render(store: Store, invoice: Invoice): Promise<Uint8Array>;
  /** Files the PDF under the invoice number and answers its path; undefined where nothing is filed (outside the program). */
  file(number: string, bytes: Uint8Array, overwrite: boolean): Promise<string | undefined>;
  /** The bytes of a filed PDF. */
  readFiled(path: string): Promise<Uint8Array>;
}

/**
 * Moves the invoice to the status, first re-dating it to today when asked. Issuing files
 * the PDF rendered from copies; when that fails the invoice stays a draft and the error
 * says so. An e-invoicing client's draft is issued only once its e-invoice is complete:
 * otherwise nothing changes and the error names what is missing. The caller marks the
 * document changed before and saves after, either way.
 */
export async function applyStatusFlow(context: FilingContext, invoice: Invoice, status: InvoiceStatus, useToday = false): Promise<void> {
  const store = context.store();
  const issuing = invoice.status === 'draft' && status !== 'draft';
  if (issuing && sendsEInvoice(store, invoice)) {
    const missing = eInvoiceMissing(store, invoice);
    if (missing.length > 0) throw new UserError(missing.join(' '));
  }
  if (useToday) redateInvoice(invoice, startOfDay(context.now()));
  const hooks = {
    live: () => context.store(),
    file: async (issued: Invoice) => {
      const copies = renderCopies(store, issued);
      const bytes = await context.render(copies.store, copies.invoice);
      await context.file(issued.number, bytes, true);
    },
  };
  try {
    await changeInvoiceStatus(store, invoice, status, hooks, context.now());
  } catch (failure) {
    if (issuing) throw new UserError(`Couldn't file the PDF, so the invoice stays a draft: ${messageOf(failure)}`);
    throw failure;
  }
}

export interface FiledPdf {
  bytes: Uint8Array;
  /** Absent where nothing is filed. */
  path?: string;
}

/**
 * Files the invoice's PDF and answers the bytes to hand out. A draft's file is written
 * anew each time; an issued invoice keeps the file filed when it was issued (written again
 * only when it has gone), and those exact bytes are handed out.
 */
export async function filedPdf(context: FilingContext, invoice: Invoice): Promise<FiledPdf> {
  const copies = renderCopies(context.store(), invoice);
  const bytes = await context.render(copies.store, copies.invoice);
  const path = await context.file(invoice.number, bytes, invoice.status === 'draft');
  if (path !== undefined && invoice.status !== 'draft') return { bytes: await context.readFiled(path), path };
  return { bytes, path };
}

function entriesBecomeUnbilled(count: number): string {
  return plural(count, 'time entry becomes', 'time entries become');
}

/** The question before deleting: plain for a draft never sent, a warning for one the client may have. */
export function deleteQuestion(store: Store, invoice: Invoice): string {
  if (invoice.status === 'draft' && !invoice.wasIssued) {
    return `Delete ${invoice.number}? Its ${entriesBecomeUnbilled(invoiceEntries(store, invoice).length)} unbilled again.`;
  }
  return `${invoice.number} was already sent. Its entries become unbilled and could be billed again. Keep it if the client has it.`;
}

/** The chosen day (a date-field text) at the given local clock time. */
function atClockTime(dayText: string, hours: number, minutes = 0, seconds = 0, ms = 0): number | undefined {
  const day = parseDateField(dayText);
  if (day === undefined) return undefined;
  const time = new Date(day);
  time.setHours(hours, minutes, seconds, ms);
  return time.getTime();
}

/** A new issue day keeps the issue's clock time and the number of days until it is due. Answers whether it changed. */
export function setIssueDay(invoice: Invoice, dayText: string): boolean {
  const old = new Date(invoice.issueDate);
  const time = atClockTime(dayText, old.getHours(), old.getMinutes(), old.getSeconds(), old.getMilliseconds());
  if (time === undefined || !isEditable(invoice) || time === invoice.issueDate) return false;
  redateInvoice(invoice, time);
  return true;
}

/** Noon of the chosen day, never before the issue. */
export function setDueDay(invoice: Invoice, dayText: string): boolean {
  const time = atClockTime(dayText, 12);
  if (time === undefined || !isEditable(invoice)) return false;
  invoice.dueDate = Math.max(time, invoice.issueDate);
  return true;
}

/** Noon of the chosen day, kept between the day of issue and now. */
export function setPaidDay(invoice: Invoice, dayText: string, now: number): boolean {
  const time = atClockTime(dayText, 12);
  if (time === undefined || invoice.status !== 'paid') return false;
  invoice.paidAt = Math.min(Math.max(time, startOfDay(invoice.issueDate)), now);
  return true;
}

export interface InvoiceFigures {
  total: string;
  totalNote: string;
  hours: string;
  hoursNote: string;
  due: string;
  dueNote: string;
}

/** The three figures at the top of the invoice page. */
export function invoiceFigures(store: Store, invoice: Invoice, now: number, locale = userLocale()): InvoiceFigures {
  const entries = invoiceEntries(store, invoice);
  const totals = invoiceTotals(store, invoice, entries);
  const currency = invoiceCurrency(store, invoice);
  const notes: string[] = [];
  if (totals.discountCents > 0) notes.push(`${formatMoney(totals.discountCents, currency, locale)} off`);
  notes.push(invoice.taxRateBasisPoints === 0 ? 'No tax' : `incl. ${formatBasisPoints(invoice.taxRateBasisPoints)}% tax`);
  const dueDay = new Intl.DateTimeFormat(usableLocale(locale), { month: 'short', day: 'numeric' });
  return {
    total: formatMoney(totals.totalCents, currency, locale),
    totalNote: notes.join(' · '),
    hours: formatDecimalHours(totalSeconds(totals)),
    hoursNote: `${plural(entries.length, 'entry', 'entries')} · ${invoice.roundingMinutes}-min rounding`,
    due: dueDay.format(invoice.dueDate),
    dueNote: dueLabel(invoice, now, locale),
  };
}

/** "<client> · <first day> – <last day>" under the number. */
export function periodLine(store: Store, invoice: Invoice, locale = userLocale()): string {
  const client = store.clients.find((candidate) => candidate.id === invoice.clientId);
  const last = Math.max(invoice.periodStart, invoice.periodEnd - 1);
  return `${client?.name || '—'} · ${formatDate(invoice.periodStart, locale)} – ${formatDate(last, locale)}`;
}
