// Invoice arithmetic: every invoice view, the PDF and the list sums take their numbers from here.
// Money is integer cents, rates cents per hour, percentages basis points, quantities hundredths.

import { entryRate } from '../clients';
import { usableLocale, userLocale } from '../locale';
import { currencyRoundingUnit } from '../money';
import type { Entry, ExtraLine, Invoice, Store } from '../document/store-types';

/** Integer quotient n ÷ d rounded to the nearest integer, halves away from zero; d > 0. */
export function divideRoundHalfAway(n: bigint, d: bigint): bigint {
  const magnitude = (n < 0n ? -n : n) + d / 2n;
  const quotient = magnitude / d;
  return n < 0n ? -quotient : quotient;
}

/** ⌊n ÷ d⌋ for d > 0; BigInt division alone cuts towards zero. */
function divideFloor(n: bigint, d: bigint): bigint {
  const quotient = n / d;
  return n % d < 0n ? quotient - 1n : quotient;
}

// Stored numbers are whole by convention, but a hand-edited document may hold a
// fraction or a non-number; BigInt would throw on either.
function whole(value: number): bigint {
  return Number.isFinite(value) ? BigInt(Math.round(value)) : 0n;
}

function roundingStep(unit: number): bigint {
  return unit > 1 ? whole(unit) : 1n;
}

/** Rounds an entry's duration up to the rounding step; a zero-length entry stays 0. */
export function roundEntrySeconds(seconds: number, roundingMinutes: number): number {
  const wholeSeconds = Math.round(seconds);
  if (!(wholeSeconds > 0)) return 0;
  const step = (roundingMinutes >= 1 ? roundingMinutes : 1) * 60;
  return Math.ceil(wholeSeconds / step) * step;
}

/**
 * Money for a duration at an hourly rate, rounded to the currency unit. Exact mode multiplies
 * milliseconds by the rate as big integers, whose product can pass 2^53 (and 2^64); plain mode
 * repeats the floating-point formula older invoices were made with, so their totals do not change.
 */
export function hourlyAmount(seconds: number, rateCents: number, unit = 1, exact = true): number {
  const step = roundingStep(unit);
  if (!exact) {
    const amount = Math.round((seconds / 3600) * rateCents / Number(step)) * Number(step);
    return Number.isFinite(amount) ? amount : 0;
  }
  const product = whole(seconds * 1000) * whole(rateCents);
  return Number(divideRoundHalfAway(product, 3_600_000n * step) * step);
}

/** Quantity in hundredths times the unit price, rounded to the currency unit. */
export function extraLineAmount(quantityHundredths: number, unitPriceCents: number, unit = 1): number {
  const step = roundingStep(unit);
  const product = whole(quantityHundredths) * whole(unitPriceCents);
  return Number(divideRoundHalfAway(product, 100n * step) * step);
}

/** Basis points of an amount, rounded half up to the currency unit. */
function percentOf(cents: number, basisPoints: number, step: bigint): number {
  const numerator = whole(cents) * whole(basisPoints) + 5000n * step;
  return Number(divideFloor(numerator, 10_000n * step) * step);
}

export type Discount =
  | { kind: 'none' }
  | { kind: 'percent'; basisPoints: number }
  | { kind: 'amount'; cents: number };

/** The discount in cents, never below 0 nor above the subtotal. */
export function discountAmount(discount: Discount, subtotalCents: number, unit = 1): number {
  let raw: number;
  switch (discount.kind) {
    case 'none':
      return 0;
    case 'percent':
      raw = percentOf(subtotalCents, Math.min(10_000, Math.max(0, discount.basisPoints)), roundingStep(unit));
      break;
    case 'amount':
      raw = Number.isFinite(discount.cents) ? discount.cents : 0;
      break;
  }
  return Math.min(Math.max(raw, 0), Math.max(subtotalCents, 0));
}

/** Tax on the amount after discount, rounded half up to the currency unit. */
export function taxAmount(baseCents: number, taxBasisPoints: number, unit = 1): number {
  return percentOf(baseCents, taxBasisPoints, roundingStep(unit));
}

/** One finished entry ready to bill: its line key is the project and the rate it is billed at. */
export interface BillableItem {
  projectKey: string;
  projectName: string;
  rateCents: number;
  start: number;
  /** Fractions of a second kept. */
  seconds: number;
  notes: string;
}

export interface TotalsOptions {
  roundingMinutes: number;
  taxBasisPoints: number;
  /** Currency unit in cents: 1, 10 or 100. */
  unit?: number;
  exactHalfCents?: boolean;
  extras?: readonly ExtraLine[];
  discount?: Discount;
}

export interface LineEntry {
  date: number;
  notes: string;
  seconds: number;
}

export interface InvoiceLine {
  projectName: string;
  /** Sum of the entries' rounded seconds. */
  seconds: number;
  rateCents: number;
  amountCents: number;
  entries: LineEntry[];
}

export interface PricedExtraLine {
  description: string;
  quantityHundredths: number;
  unitPriceCents: number;
  amountCents: number;
}

export interface InvoiceTotals {
  lines: InvoiceLine[];
  extraLines: PricedExtraLine[];
  subtotalCents: number;
  discountCents: number;
  taxCents: number;
  totalCents: number;
}

/** The billable items of finished entries whose project still exists, in the given order. */
export function billableItems(store: Store, entries: readonly Entry[], useFrozenNames = false): BillableItem[] {
  const projects = new Map(store.projects.map((project) => [project.id, project]));
  const items: BillableItem[] = [];
  for (const entry of entries) {
    const project = projects.get(entry.projectId);
    if (entry.end === undefined || !project) continue;
    const rateCents = entryRate(store, entry);
    const frozenName = useFrozenNames ? entry.billedProjectName : undefined;
    items.push({
      projectKey: `${project.id}|${rateCents}`,
      projectName: frozenName ?? project.name,
      rateCents,
      start: entry.start,
      seconds: (entry.end - entry.start) / 1000,
      notes: entry.notes,
    });
  }
  return items;
}

let nameCollator: Intl.Collator | undefined;

// Phase 2 before Phase 10, and "design" equal to "Design" or "Désign".
function compareNames(a: string, b: string): number {
  nameCollator ??= new Intl.Collator(usableLocale(userLocale()), { numeric: true, sensitivity: 'base' });
  return nameCollator.compare(a, b);
}

/** One line per project and rate; entries are rounded one by one, money once per line. */
function invoiceLines(items: readonly BillableItem[], options: TotalsOptions): InvoiceLine[] {
  const groups = new Map<string, BillableItem[]>();
  for (const item of [...items].sort((a, b) => a.start - b.start)) {
    const group = groups.get(item.projectKey);
    if (group) group.push(item);
    else groups.set(item.projectKey, [item]);
  }
  const lines = [...groups.values()].map((group): InvoiceLine => {
    const entries = group.map((item) => ({
      date: item.start,
      notes: item.notes,
      seconds: roundEntrySeconds(item.seconds, options.roundingMinutes),
    }));
    const seconds = entries.reduce((sum, entry) => sum + entry.seconds, 0);
    const { projectName, rateCents } = group[0];
    const amountCents = hourlyAmount(seconds, rateCents, options.unit, options.exactHalfCents);
    return { projectName, seconds, rateCents, amountCents, entries };
  });
  return lines.sort((a, b) => compareNames(a.projectName, b.projectName) || a.rateCents - b.rateCents);
}

export function computeTotals(items: readonly BillableItem[], options: TotalsOptions): InvoiceTotals {
  const lines = invoiceLines(items, options);
  const extraLines = (options.extras ?? []).map(({ description, quantityHundredths, unitPriceCents }) => ({
    description,
    quantityHundredths,
    unitPriceCents,
    amountCents: extraLineAmount(quantityHundredths, unitPriceCents, options.unit),
  }));
  const subtotalCents = [...lines, ...extraLines].reduce((sum, line) => sum + line.amountCents, 0);
  const discountCents = discountAmount(options.discount ?? { kind: 'none' }, subtotalCents, options.unit);
  const taxCents = taxAmount(subtotalCents - discountCents, options.taxBasisPoints, options.unit);
  return { lines, extraLines, subtotalCents, discountCents, taxCents, totalCents: subtotalCents - discountCents + taxCents };
}

/** The invoice's entries in store order. */
export function invoiceEntries(store: Store, invoice: Invoice): Entry[] {
  return store.entries.filter((entry) => entry.invoiceId === invoice.id);
}

/** The invoice's own currency, else its client's, else US dollars. */
export function invoiceCurrency(store: Store, invoice: Invoice): string {
  if (invoice.currencyCode) return invoice.currencyCode;
  return store.clients.find((client) => client.id === invoice.clientId)?.currencyCode || 'USD';
}

export function invoiceDiscount(invoice: Invoice): Discount {
  switch (invoice.discountKind) {
    case 'percent':
      return { kind: 'percent', basisPoints: invoice.discountValue };
    case 'amount':
      return { kind: 'amount', cents: invoice.discountValue };
    default:
      return { kind: 'none' };
  }
}

/** The totals of a stored invoice; drafts follow project renames, issued invoices keep the frozen names. */
export function invoiceTotals(store: Store, invoice: Invoice, entries = invoiceEntries(store, invoice)): InvoiceTotals {
  const items = billableItems(store, entries, invoice.status !== 'draft');
  return computeTotals(items, {
    roundingMinutes: invoice.roundingMinutes,
    taxBasisPoints: invoice.taxRateBasisPoints,
    unit: invoice.roundsToCurrencyUnit ? currencyRoundingUnit(invoiceCurrency(store, invoice)) : 1,
    exactHalfCents: invoice.roundsHalfCentsExactly,
    extras: invoice.extraLines,
    discount: invoiceDiscount(invoice),
  });
}

/** Every invoice's total, with the entries grouped in one pass (the invoice list redraws often). */
export function invoiceTotalsById(store: Store): Map<string, number> {
  const entriesByInvoice = new Map<string, Entry[]>();
  for (const entry of store.entries) {
    if (entry.invoiceId === undefined) continue;
    const group = entriesByInvoice.get(entry.invoiceId);
    if (group) group.push(entry);
    else entriesByInvoice.set(entry.invoiceId, [entry]);
  }
  return new Map(
    store.invoices.map((invoice) => [invoice.id, invoiceTotals(store, invoice, entriesByInvoice.get(invoice.id) ?? []).totalCents]),
  );
}

/** Finished, unbilled entries of the client's projects (archived ones too) starting in [from, to), by start. */
export function unbilledEntries(store: Store, clientId: string, from: number, to: number): Entry[] {
  const projectIds = new Set(store.projects.filter((project) => project.clientId === clientId).map((project) => project.id));
  return store.entries
    .filter(
      (entry) =>
        entry.end !== undefined &&
        entry.invoiceId === undefined &&
        from <= entry.start &&
        entry.start < to &&
        projectIds.has(entry.projectId),
    )
    .sort((a, b) => a.start - b.start);
}

export function totalSeconds(totals: InvoiceTotals): number {
  return totals.lines.reduce((sum, line) => sum + line.seconds, 0);
}
