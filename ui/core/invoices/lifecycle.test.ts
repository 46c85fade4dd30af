import { describe, expect, it } from 'vitest';
import { UserError } from '../errors';
import { at, entry, workStore } from '../fixtures/work-store';
import type { Invoice, InvoiceStatus, Store } from '../document/store-types';
import {
  changeInvoiceStatus,
  createInvoice,
  deleteInvoice,
  redateInvoice,
  renumberInvoice,
  setInvoiceStatus,
  type StatusHooks,
} from './lifecycle';
import { invoiceBillTo, invoiceBusiness, invoiceTemplate } from './snapshots';
import { makeTemplate } from './templates';
import { invoiceTotals } from './totals';

const march = { from: at('2026-03-01T00:00'), to: at('2026-04-01T00:00') };
const now = at('2026-03-31T15:00');

/** Acme's "web" with two finished entries in March, one running, one in April; Beta's "logo" with one in March. */
function storeWithWork(): Store {
  const store = workStore();
  store.profile.name = 'Studio';
  store.entries = [
    entry('web', '2026-03-10T09:00', '2026-03-10T10:00', { id: 'w1' }),
    entry('web', '2026-03-11T09:00', '2026-03-11T09:30', { id: 'w2' }),
    entry('web', '2026-03-31T14:00', undefined, { id: 'running' }),
    entry('web', '2026-04-01T09:00', '2026-04-01T10:00', { id: 'april' }),
    entry('logo', '2026-03-12T09:00', '2026-03-12T10:00', { id: 'l1' }),
  ];
  return store;
}

function draftFor(store: Store, clientId = 'acme', time = now): Invoice {
  return createInvoice(store, { clientId, ...march, taxBasisPoints: 825, now: time });
}

/** Hooks over a window whose document the test may swap while the PDF is filed. */
function hooksFor(window: { store: Store }, file: StatusHooks['file'] = async () => undefined): StatusHooks {
  return { live: () => window.store, file };
}

describe('createInvoice', () => {
  it('claims the finished, unbilled entries of the client and range at today’s rate', () => {
    const store = storeWithWork();
    store.projects[0].rateOverrideCents = 9500;
    const invoice = draftFor(store);
    expect(store.entries.filter((piece) => piece.invoiceId === invoice.id).map((piece) => [piece.id, piece.billedRateCents])).toEqual([
      ['w1', 9500],
      ['w2', 9500],
    ]);
    expect(invoice).toMatchObject({
      number: 'INV-2026-001',
      status: 'draft',
      wasIssued: false,
      issueDate: now,
      dueDate: at('2026-04-14T15:00'),
      periodStart: march.from,
      periodEnd: march.to,
      taxRateBasisPoints: 825,
      currencyCode: 'USD',
      roundingMinutes: 6,
      roundsToCurrencyUnit: true,
      roundsHalfCentsExactly: true,
      showsEntryDetails: true,
      templateID: '',
      businessSnapshot: { name: 'Studio', numberingYear: 2026, nextInvoiceNumber: 1 },
    });
    expect([store.profile.nextInvoiceNumber, store.profile.numberingYear]).toEqual([2, 2026]);
    expect(store.invoices).toEqual([invoice]);
  });

  it.each([
    ['nobody', march.from, march.to, 'Choose a client.'],
    ['acme', at('2026-05-01T00:00'), at('2026-06-01T00:00'), 'There are no unbilled, finished entries for this client and range.'],
  ])('refuses client %s with a sentence', (clientId, from, to, message) => {
    const store = storeWithWork();
    expect(() => createInvoice(store, { clientId, from, to, taxBasisPoints: 0 })).toThrow(new UserError(message));
    expect([store.invoices, store.profile.nextInvoiceNumber]).toEqual([[], 1]);
  });

  it('takes notes and entry details from the template, and due days from the client', () => {
    const store = storeWithWork();
    store.clients[0].dueDays = 0;
    const template = makeTemplate('T', 'Short', { notes: 'ü'.repeat(700), showsEntryDetails: false });
    const invoice = createInvoice(store, { clientId: 'acme', ...march, taxBasisPoints: 0, template, now });
    expect([invoice.templateID, invoice.notes.length, invoice.showsEntryDetails, invoice.dueDate]).toEqual(['T', 600, false, now]);
  });

  it.each([
    // switch, recorded year, counter → number of the first invoice of 2026, profile's counter and year after
    [true, 2025, 57, 'INV-2026-001', 2],
    [false, 2025, 57, 'INV-2026-057', 58],
    [true, 0, 57, 'INV-2026-057', 58],
  ])('yearly restart %s with year %i and counter %i numbers %s', (resetNumberingYearly, numberingYear, next, number, after) => {
    const store = storeWithWork();
    Object.assign(store.profile, { resetNumberingYearly, numberingYear, nextInvoiceNumber: next });
    expect(draftFor(store).number).toBe(number);
    expect([store.profile.nextInvoiceNumber, store.profile.numberingYear]).toEqual([after, 2026]);
  });

  it('skips a number already in use and continues after it', () => {
    const store = storeWithWork();
    store.profile.nextInvoiceNumber = 7;
    draftFor(store, 'beta').number = 'inv-2026-008';
    expect([draftFor(store).number, store.profile.nextInvoiceNumber]).toEqual(['INV-2026-009', 10]);
  });
});

describe('statuses', () => {
  it.each<[InvoiceStatus, InvoiceStatus, boolean, number | undefined]>([
    ['draft', 'sent', true, undefined],
    ['draft', 'paid', true, 5],
    ['sent', 'paid', true, 5],
    ['paid', 'sent', true, undefined],
    ['paid', 'draft', true, undefined],
  ])('%s to %s: issued %s, paid at %s', (from, to, wasIssued, paidAt) => {
    const invoice = { status: from, wasIssued: from !== 'draft', ...(from === 'paid' && { paidAt: 1 }) } as Invoice;
    setInvoiceStatus(invoice, to, 5);
    expect([invoice.status, invoice.wasIssued, invoice.paidAt]).toEqual([to, wasIssued, paidAt]);
  });

  it('marking a paid invoice paid again keeps its payment date', () => {
    const invoice = { status: 'paid', wasIssued: true, paidAt: 1 } as Invoice;
    setInvoiceStatus(invoice, 'paid', 5);
    expect(invoice.paidAt).toBe(1);
  });
});

describe('changeInvoiceStatus', () => {
  it('issuing freezes business, template, bill-to and project names, then files, then sets the status', async () => {
    const window = { store: storeWithWork() };
    const invoice = draftFor(window.store);
    const seen: string[] = [];
    await changeInvoiceStatus(window.store, invoice, 'sent', hooksFor(window, async (filed) => {
      seen.push(`${filed.status} ${invoiceBusiness(window.store, { ...filed, status: 'sent' }).name}`);
    }), now);
    expect(seen).toEqual(['draft Studio']);
    expect(invoice).toMatchObject({
      status: 'sent',
      wasIssued: true,
      billToSnapshot: { name: 'Acme', email: 'billing@acme.test', address: '', taxID: '' },
      templateSnapshot: { id: 'classic' },
    });
    expect(window.store.entries.filter((piece) => piece.invoiceId === invoice.id).map((piece) => piece.billedProjectName)).toEqual(['Website', 'Website']);
  });

  it('an issued invoice shows what it was issued with; reopened, it follows the current records and stays issued', async () => {
    const window = { store: storeWithWork() };
    const store = window.store;
    const invoice = draftFor(store);
    await changeInvoiceStatus(store, invoice, 'paid', hooksFor(window), now);
    store.profile.name = 'Studio Two';
    store.clients[0].name = 'Acme Ltd';
    store.projects[0].name = 'Web shop';
    store.templates.unshift(makeTemplate('new', 'New', { title: 'Bill' }));
    const shown = () => [
      invoiceBusiness(store, invoice).name,
      invoiceBillTo(store, invoice).name,
      invoiceTemplate(store, invoice).id,
      invoiceTotals(store, invoice).lines[0].projectName,
    ];
    expect(shown()).toEqual(['Studio', 'Acme', 'classic', 'Website']);
    await changeInvoiceStatus(store, invoice, 'draft', hooksFor(window));
    expect(shown()).toEqual(['Studio Two', 'Acme Ltd', 'new', 'Web shop']);
    expect([invoice.wasIssued, invoice.paidAt, invoice.billToSnapshot?.name]).toEqual([true, undefined, 'Acme']);
  });

  it('when filing fails after a reload, the reloaded invoice keeps its status and earlier copies', async () => {
    const window = { store: storeWithWork() };
    const invoice = draftFor(window.store);
    window.store.entries[0].billedProjectName = 'Earlier name';
    const reloaded = structuredClone(window.store);
    const failure = new Error('disk full');
    const issuing = changeInvoiceStatus(window.store, invoice, 'sent', hooksFor(window, async () => {
      window.store = reloaded;
      throw failure;
    }));
    await expect(issuing).rejects.toBe(failure);
    const live = reloaded.invoices[0];
    expect([live.status, live.wasIssued, live.billToSnapshot, live.templateSnapshot]).toEqual(['draft', false, undefined, undefined]);
    expect(live.businessSnapshot?.name).toBe('Studio');
    expect(reloaded.entries.slice(0, 2).map((piece) => piece.billedProjectName)).toEqual(['Earlier name', undefined]);
  });

  it('sets the status on the invoice of the reloaded document', async () => {
    const window = { store: storeWithWork() };
    const invoice = draftFor(window.store);
    const reloaded = structuredClone(window.store);
    await changeInvoiceStatus(window.store, invoice, 'sent', hooksFor(window, async () => void (window.store = reloaded)));
    expect(reloaded.invoices[0].status).toBe('sent');
  });
});

describe('renumberInvoice', () => {
  function twoDrafts() {
    const store = storeWithWork();
    const first = draftFor(store, 'beta');
    const second = draftFor(store);
    return { store, first, second };
  }

  it.each([
    ['inv-2026-001', 'Another invoice already uses that number.'],
    ['INV:2026:001', 'Another invoice already uses that number.'],
    ['INV-2026-001. ', 'Another invoice already uses that number.'],
    ['   ', "The invoice number can't be empty."],
  ])('refuses %j', (text, message) => {
    const { store, second } = twoDrafts();
    expect(() => renumberInvoice(store, second, text)).toThrow(new UserError(message));
    expect(second.number).toBe('INV-2026-002');
  });

  it('takes the trimmed number and leaves the counter alone; an issued invoice is refused', () => {
    const { store, first, second } = twoDrafts();
    renumberInvoice(store, second, '  Inv-2026-002  ');
    expect([second.number, store.profile.nextInvoiceNumber]).toEqual(['Inv-2026-002', 3]);
    first.status = 'sent';
    expect(() => renumberInvoice(store, first, 'X')).toThrow(new UserError('Only draft invoices can be renumbered.'));
  });
});

describe('redateInvoice', () => {
  it.each([
    // issue, due, new issue → new due; in Berlin time the first three cross a daylight-saving change
    ['2026-03-10T09:00', '2026-03-24T12:00', '2026-04-01T08:00', '2026-04-15T08:00'],
    ['2026-03-25T00:00', '2026-03-30T00:00', '2026-10-20T00:00', '2026-10-25T00:00'],
    ['2026-10-30T23:30', '2026-11-06T00:10', '2026-03-27T23:30', '2026-04-03T23:30'],
    ['2026-03-10T09:00', '2026-03-10T09:00', '2026-05-01T17:00', '2026-05-01T17:00'],
    ['2026-03-10T09:00', '2026-03-01T09:00', '2026-05-01T17:00', '2026-05-01T17:00'],
  ])('issue %s due %s moved to %s is due %s', (issue, due, moved, expected) => {
    const invoice = { issueDate: at(issue), dueDate: at(due) } as Invoice;
    redateInvoice(invoice, at(moved));
    expect([invoice.issueDate, invoice.dueDate]).toEqual([at(moved), at(expected)]);
  });
});

describe('deleteInvoice', () => {
  it.each([
    // which draft is deleted, whether it was issued before → counter afterwards
    ['the latest', false, 2],
    ['the older', false, 3],
    ['the latest', true, 3],
  ])('deleting %s draft (issued before: %s) leaves the counter at %i', (which, wasIssued, counter) => {
    const store = storeWithWork();
    const older = draftFor(store, 'beta');
    const latest = draftFor(store);
    const deleted = which === 'the latest' ? latest : older;
    deleted.wasIssued = wasIssued;
    deleteInvoice(store, deleted);
    expect(store.profile.nextInvoiceNumber).toBe(counter);
  });

  it('without a recorded year, the year of the issue date decides whether the number comes back', () => {
    const store = storeWithWork();
    const invoice = draftFor(store, 'acme', at('2025-12-31T12:00'));
    store.profile.numberingYear = 0;
    deleteInvoice(store, invoice);
    expect(store.profile.nextInvoiceNumber).toBe(1);
  });

  it('deleting a paid invoice releases its entries, keeps their frozen names and keeps the counter', async () => {
    const window = { store: storeWithWork() };
    const store = window.store;
    const invoice = draftFor(store);
    await changeInvoiceStatus(store, invoice, 'paid', hooksFor(window));
    deleteInvoice(store, invoice);
    expect(store.invoices).toEqual([]);
    expect(store.profile.nextInvoiceNumber).toBe(2);
    const released = store.entries.filter((piece) => piece.id === 'w1' || piece.id === 'w2');
    expect(released.map((piece) => [piece.invoiceId, piece.billedRateCents, piece.billedProjectName])).toEqual([
      [undefined, undefined, 'Website'],
      [undefined, undefined, 'Website'],
    ]);
    expect(draftFor(store).number).toBe('INV-2026-002');
  });
});
