// @vitest-environment jsdom
import { render, screen } from '@testing-library/svelte';
import { tick } from 'svelte';
import { afterEach, expect, it } from 'vitest';
import type { Invoice } from '../../core/document/store-types';
import { entry, workStore } from '../../core/fixtures/work-store';
import { showDocument } from '../test-window';
import InvoiceList from './InvoiceList.svelte';

const issued = Date.UTC(2027, 0, 4, 12);

function invoice(id: string, number: string): Invoice {
  return {
    id, number, clientId: 'acme', issueDate: issued, dueDate: issued, periodStart: 0, periodEnd: issued, taxRateBasisPoints: 0, status: 'sent',
    roundingMinutes: 6, notes: '', showsEntryDetails: true, currencyCode: '', roundsToCurrencyUnit: false, roundsHalfCentsExactly: false,
    wasIssued: true, extraLines: [], discountKind: 'none', discountValue: 0, reference: '', templateID: '',
  };
}

afterEach(async () => {
  const { ui } = await import('../state/ui.svelte');
  ui.billedTwice = [];
});

it('names an entry two computers billed at once until the invoice that lost it is gone', async () => {
  const store = workStore();
  store.invoices = [invoice('first', 'INV-7'), invoice('second', 'INV-8')];
  store.entries = [entry('web', '2027-01-04T09:00', '2027-01-04T10:00', { id: 'twice', invoiceId: 'second', billedRateCents: 10000 })];
  const ui = await showDocument(store);
  ui.billedTwice = [{ entryId: 'twice', invoiceIds: ['second', 'first'] }];
  render(InvoiceList);
  const sentence = /^The Website entry of .* was put on invoices INV-8 and INV-7 on two computers at once\. It stays on INV-8 only; check the amounts of INV-7\.$/;
  expect(screen.getByText(sentence).getAttribute('role')).toBe('alert');

  ui.edit((edited) => void (edited.invoices = edited.invoices.filter((kept) => kept.id !== 'first')));
  await tick();
  expect(screen.queryByText(sentence)).toBeNull();
});
