// Invoice documents for tests and benchmarks: a small English invoice, and rows to fill it.

import { makeTemplate } from '../core/invoices/templates';
import type { DocumentRow, InvoiceDocument } from './document';

export function projectRow(name = 'Website'): Extract<DocumentRow, { kind: 'project' }> {
  return { kind: 'project', name, hours: '3.10', rate: '$95.00', amount: '$294.50' };
}

export function entryRow(notes = 'Checkout page'): Extract<DocumentRow, { kind: 'entry' }> {
  return { kind: 'entry', date: 'Mar 3, 2026', notes, hours: '1.10' };
}

export function itemRow(name = 'Hosting'): Extract<DocumentRow, { kind: 'item' }> {
  return { kind: 'item', name, quantity: '1', price: '$120.00', amount: '$120.00' };
}

/** `count` project lines, each followed by `entries` entry rows. */
export function projectRows(count: number, entries: number): DocumentRow[] {
  return Array.from({ length: count }, (_, index) => [projectRow(`Project ${index + 1}`), ...Array.from({ length: entries }, (_, entry) => entryRow(`Task ${index + 1}.${entry + 1}`))]).flat();
}

/** Business and client with two-line addresses, email and tax ID; no logo, reference, notes, terms or discount. */
export function sampleDocument(changes: Partial<InvoiceDocument> = {}): InvoiceDocument {
  return {
    language: 'en',
    number: 'INV-2025-007',
    issueDate: 'Mar 3, 2026',
    dueDate: 'Mar 17, 2026',
    period: 'Feb 1, 2026 – Feb 28, 2026',
    business: { name: 'Studio Nord', address: 'Hafenstraße 1\n20457 Hamburg', email: 'hello@studio.test', taxID: 'DE123456789' },
    billTo: { name: 'Acme Corporation', address: '1 Main Street\nSpringfield', email: 'billing@acme.test', taxID: '' },
    billToIdentifier: '',
    rows: [projectRow(), entryRow(), entryRow('Product pages')],
    subtotal: '$414.50',
    discount: '−$0.00',
    tax: '$0.00',
    total: '$414.50',
    vatNote: '',
    paymentInstructions: 'IBAN DE00 1234 5678 9012 3456 78',
    notes: '',
    reference: '',
    terms: '',
    template: makeTemplate('classic', 'Classic'),
    ...changes,
  };
}
