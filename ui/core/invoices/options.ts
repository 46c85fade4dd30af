// The invoice options of a draft: its template, tax, discount and extra items, each
// read from what the user types and stored only when it is valid and new.

import { formatBasisPoints, formatMoney, parseMoney, parsePercent } from '../money';
import { newId } from '../document/store';
import type { DiscountKind, ExtraLine, Invoice, Store } from '../document/store-types';
import { clippedNotes, isEditable } from './drafts';
import { invoiceTemplate } from './snapshots';
import { selectTemplate } from './templates';
import { invoiceCurrency } from './totals';

/** 100,000.00 in hundredths. */
export const LARGEST_QUANTITY = 10_000_000;

/**
 * Switches a draft to another template. Notes and the entry listing follow the new
 * template unless the user changed them from what the old template started with.
 */
export function switchTemplate(store: Store, invoice: Invoice, templateId: string): void {
  const old = invoiceTemplate(store, invoice);
  const chosen = selectTemplate(store.templates, templateId);
  invoice.templateID = chosen.id;
  if (invoice.notes === old.notes) invoice.notes = clippedNotes(chosen.notes);
  if (invoice.showsEntryDetails === old.showsEntryDetails) invoice.showsEntryDetails = chosen.showsEntryDetails;
}

/** What the closed options panel shows: template, reference, discount and extra items. */
export function optionsSummary(store: Store, invoice: Invoice): string {
  const parts = [invoiceTemplate(store, invoice).name];
  if (invoice.reference.trim()) parts.push(invoice.reference.trim());
  if (invoice.discountKind === 'percent' && invoice.discountValue > 0) parts.push(`${formatBasisPoints(invoice.discountValue)}% off`);
  if (invoice.discountKind === 'amount' && invoice.discountValue > 0) {
    parts.push(`${formatMoney(invoice.discountValue, invoiceCurrency(store, invoice))} off`);
  }
  const extras = invoice.extraLines.length;
  if (extras > 0) parts.push(extras === 1 ? '1 extra item' : `${extras} extra items`);
  return parts.join(' · ');
}

/** Reads a typed number where empty means 0. */
function typed(text: string, parse: (text: string) => number | undefined): number | undefined {
  return text.trim() === '' ? 0 : parse(text);
}

/** Stores a typed tax rate on a draft; answers the message to show while it is unreadable, and whether it changed. */
export function typeTax(invoice: Invoice, text: string): { error?: string; changed: boolean } {
  const basisPoints = typed(text, parsePercent);
  if (basisPoints === undefined) return { error: '0 to 100', changed: false };
  if (!isEditable(invoice) || basisPoints === invoice.taxRateBasisPoints) return { changed: false };
  invoice.taxRateBasisPoints = basisPoints;
  return { changed: true };
}

export function chooseDiscountKind(invoice: Invoice, kind: DiscountKind): void {
  invoice.discountKind = kind;
  invoice.discountValue = 0;
}

/** Stores a typed discount on a draft when it reads as the kind's value; answers whether it changed. */
export function typeDiscount(invoice: Invoice, text: string): boolean {
  const parse = invoice.discountKind === 'percent' ? parsePercent : parseMoney;
  const value = invoice.discountKind === 'none' ? undefined : typed(text, parse);
  if (value === undefined || !isEditable(invoice) || value === invoice.discountValue) return false;
  invoice.discountValue = value;
  return true;
}

export function addExtraLine(invoice: Invoice): ExtraLine {
  const line: ExtraLine = { id: newId(), description: '', quantityHundredths: 100, unitPriceCents: 0 };
  invoice.extraLines.push(line);
  return line;
}

/** Stores a typed quantity up to 100,000.00; answers whether it was taken. */
export function typeQuantity(line: ExtraLine, text: string): boolean {
  const hundredths = typed(text, parseMoney);
  if (hundredths === undefined || hundredths > LARGEST_QUANTITY) return false;
  line.quantityHundredths = hundredths;
  return true;
}

/** Stores a typed unit price; answers whether it was taken. */
export function typePrice(line: ExtraLine, text: string): boolean {
  const cents = typed(text, parseMoney);
  if (cents === undefined) return false;
  line.unitPriceCents = cents;
  return true;
}

export function removeExtraLine(invoice: Invoice, lineId: string): void {
  invoice.extraLines = invoice.extraLines.filter((line) => line.id !== lineId);
}

export function setReference(invoice: Invoice, text: string): void {
  invoice.reference = text;
}

/** Answers false when the item is gone. */
export function setLineDescription(invoice: Invoice, lineId: string, text: string): boolean {
  const line = invoice.extraLines.find((candidate) => candidate.id === lineId);
  if (!line) return false;
  line.description = text;
  return true;
}
