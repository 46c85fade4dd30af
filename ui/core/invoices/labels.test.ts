import { describe, expect, it } from 'vitest';
import { at } from '../fixtures/work-store';
import type { DiscountKind, Invoice, InvoiceStatus } from '../document/store-types';
import { discountInputError, dueLabel, isOverdue } from './labels';

const today = at('2026-03-29T10:00'); // Berlin's clocks go forward this night

function due(status: InvoiceStatus, dueDate: string, paidAt?: string): Invoice {
  return { status, dueDate: at(dueDate), ...(paidAt && { paidAt: at(paidAt) }) } as Invoice;
}

describe('isOverdue and dueLabel', () => {
  it.each([
    [due('sent', '2026-03-28T12:00'), true, '1 day late'],
    [due('sent', '2026-03-19T23:59'), true, '10 days late'],
    [due('draft', '2026-03-28T12:00'), false, 'Due date passed'],
    [due('sent', '2026-03-29T23:59'), false, 'Due today'],
    [due('sent', '2026-03-30T00:00'), false, 'In 1 day'],
    [due('draft', '2026-04-12T12:00'), false, 'In 14 days'],
    [due('paid', '2026-03-01T12:00', '2026-03-03T12:00'), false, 'Paid Mar 3, 2026'],
    [due('paid', '2026-03-01T12:00'), false, 'Paid'],
  ])('%o: overdue %s, "%s"', (invoice, overdue, label) => {
    expect(isOverdue(invoice, today)).toBe(overdue);
    expect(dueLabel(invoice, today, 'en-US')).toBe(label);
  });
});

describe('discountInputError', () => {
  it.each<[DiscountKind, string, number, string | undefined]>([
    ['none', 'nonsense', 100, undefined],
    ['percent', '', 100, undefined],
    ['percent', '12,5', 100, undefined],
    ['percent', '100.01', 100, '0 to 100'],
    ['percent', 'ten', 100, '0 to 100'],
    ['amount', ' ', 100, undefined],
    ['amount', '1.00', 100, undefined],
    ['amount', '1.01', 100, 'More than the subtotal'],
    ['amount', '0', -500, undefined],
    ['amount', '0.01', -500, 'More than the subtotal'],
    ['amount', '-1', 100, 'Not an amount'],
  ])('%s %j against a subtotal of %i cents: %s', (kind, text, subtotal, message) => {
    expect(discountInputError(kind, text, subtotal)).toBe(message);
  });
});
