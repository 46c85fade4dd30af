import { describe, expect, it } from 'vitest';
import { at, entry, workStore } from '../fixtures/work-store';
import type { InvoiceStatus } from '../document/store-types';
import { changeDraft, changeInvoice, isEditable, LONGEST_NOTES, setInvoiceNotes, setListsEntries } from './drafts';
import { createInvoice } from './lifecycle';

function storeWithInvoice(status: InvoiceStatus) {
  const store = workStore();
  store.entries = [entry('web', '2026-03-02T09:00', '2026-03-02T10:00')];
  const invoice = createInvoice(store, { clientId: 'acme', from: 0, to: at('2026-04-01T00:00'), taxBasisPoints: 0 });
  invoice.status = status;
  return { store, invoice };
}

describe('what of an invoice may change', () => {
  it.each([
    ['draft', true],
    ['sent', false],
    ['paid', false],
  ] as const)('a %s invoice takes new notes and listing: %s', (status, changes) => {
    const { invoice } = storeWithInvoice(status);
    const before = { notes: invoice.notes, showsEntryDetails: invoice.showsEntryDetails };
    expect(isEditable(invoice)).toBe(changes);
    expect(setInvoiceNotes(invoice, 'Thanks!')).toBe(changes);
    expect(setListsEntries(invoice, !before.showsEntryDetails)).toBe(changes);
    const after = { notes: invoice.notes, showsEntryDetails: invoice.showsEntryDetails };
    expect(after).toEqual(changes ? { notes: 'Thanks!', showsEntryDetails: !before.showsEntryDetails } : before);
  });

  it('keeps at most 600 characters of notes, counting a character outside the basic plane once', () => {
    const { invoice } = storeWithInvoice('draft');
    setInvoiceNotes(invoice, '🙂'.repeat(LONGEST_NOTES + 5));
    expect(Array.from(invoice.notes)).toHaveLength(600);
  });

  it('changes an invoice only while it is there, and a draft change only a draft', () => {
    const { store, invoice } = storeWithInvoice('sent');
    const rename = (changed: { reference: string }) => void (changed.reference = 'PO-7');
    expect(changeInvoice(store, 'gone', rename)).toBe(false);
    expect(changeDraft(store, invoice.id, rename)).toBe(false);
    expect(invoice.reference).toBe('');
    expect(changeInvoice(store, invoice.id, () => false)).toBe(false);
    expect(changeInvoice(store, invoice.id, rename)).toBe(true);
    expect(invoice.reference).toBe('PO-7');
  });
});
