// Texts the invoice views show beside an invoice: when it is due, and what is wrong
// with a typed discount.

import { formatDate } from '../dates';
import { parseMoney, parsePercent } from '../money';
import { plural } from '../plural';
import type { DiscountKind, Invoice } from '../document/store-types';
import { daysBetween } from './lifecycle';

/** A sent invoice is overdue from the day after its due date; drafts and paid invoices never are. */
export function isOverdue(invoice: Invoice, now = Date.now()): boolean {
  return invoice.status === 'sent' && daysBetween(now, invoice.dueDate) < 0;
}

/** "Paid Mar 3, 2026", "Due today", "In 3 days", "1 day late" or, for a draft, "Due date passed". */
export function dueLabel(invoice: Invoice, now = Date.now(), locale?: string): string {
  if (invoice.status === 'paid') return invoice.paidAt === undefined ? 'Paid' : `Paid ${formatDate(invoice.paidAt, locale)}`;
  const left = daysBetween(now, invoice.dueDate);
  if (left < 0) return invoice.status === 'draft' ? 'Due date passed' : `${plural(-left, 'day', 'days')} late`;
  return left === 0 ? 'Due today' : `In ${plural(left, 'day', 'days')}`;
}

/** What is wrong with the typed discount, if anything; an amount above the subtotal is kept but flagged. */
export function discountInputError(kind: DiscountKind, text: string, subtotalCents: number): string | undefined {
  const typed = text.trim() || '0';
  if (kind === 'percent') return parsePercent(typed) === undefined ? '0 to 100' : undefined;
  if (kind !== 'amount') return undefined;
  const cents = parseMoney(typed);
  if (cents === undefined) return 'Not an amount';
  return cents > Math.max(0, subtotalCents) ? 'More than the subtotal' : undefined;
}
