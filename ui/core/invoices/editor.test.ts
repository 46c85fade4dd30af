import { describe, expect, it } from 'vitest';
import { at, entry, workStore } from '../fixtures/work-store';
import type { Invoice, Store } from '../document/store-types';
import {
  applyStatusFlow,
  deleteQuestion,
  filedPdf,
  invoiceFigures,
  periodLine,
  setDueDay,
  setIssueDay,
  setPaidDay,
  statusStep,
  type FilingContext,
} from './editor';
import { billedStore } from './einvoice/test-invoices';
import { createInvoice } from './lifecycle';

const now = at('2026-03-11T10:00');

/** Acme with a draft of two March entries (issued 9 March, due in 14 days) and one other entry. */
function draftStore(): { store: Store; invoice: Invoice } {
  const store = workStore();
  store.entries = [
    entry('web', '2026-03-02T09:00', '2026-03-02T10:00', { id: 'a' }),
    entry('web', '2026-03-03T09:00', '2026-03-03T09:30', { id: 'b' }),
    entry('logo', '2026-03-03T09:00', '2026-03-03T09:30', { id: 'other' }),
  ];
  const invoice = createInvoice(store, {
    clientId: 'acme',
    from: at('2026-03-01T00:00'),
    to: at('2026-04-01T00:00'),
    taxBasisPoints: 825,
    now: at('2026-03-09T15:30'),
  });
  return { store, invoice };
}

interface Filing extends FilingContext {
  filed: { number: string; overwrite: boolean }[];
}

/** Filing into a folder held in memory; `fails` makes filing fail with that text, `folder: false` files nothing. */
function filing(store: Store, { fails, folder = true }: { fails?: string; folder?: boolean } = {}): Filing {
  const files = new Map<string, Uint8Array>();
  const context: Filing = {
    filed: [],
    store: () => store,
    now: () => now,
    render: async (copy) => new TextEncoder().encode(`render ${copy.entries.length}`),
    file: async (number, bytes, overwrite) => {
      context.filed.push({ number, overwrite });
      if (fails) throw new Error(fails);
      if (!folder) return undefined;
      if (overwrite || !files.has(number)) files.set(number, bytes);
      return `/data/Invoices/${number}.pdf`;
    },
    readFiled: async (path) => files.get(path.slice('/data/Invoices/'.length, -'.pdf'.length))!,
  };
  return context;
}

const text = (bytes: Uint8Array) => new TextDecoder().decode(bytes);

describe('the status flow', () => {
  it('asks before an earlier status and before issuing a draft dated before today', () => {
    const { invoice } = draftStore();
    expect(statusStep(invoice, 'draft', now, 'en-US')).toEqual({ kind: 'none' });
    expect(statusStep(invoice, 'sent', now, 'en-US')).toEqual({
      kind: 'redate',
      question: 'This draft is dated Mar 9, 2026. Issue it today? The due date counts from the issue date.',
      keep: 'Keep Mar 9, 2026',
    });
    expect(statusStep({ ...invoice, issueDate: at('2026-03-11T00:00') }, 'paid', now, 'en-US')).toEqual({ kind: 'apply' });
    const paid: Invoice = { ...invoice, status: 'paid', paidAt: at('2026-03-10T12:00') };
    expect(statusStep(paid, 'sent', now, 'en-US')).toEqual({
      kind: 'earlier',
      question: 'Mark INV-2026-001 as Sent? This clears the paid date (Mar 10, 2026).',
      confirm: 'Mark as Sent',
    });
    expect(statusStep({ ...invoice, status: 'sent' }, 'draft', now, 'en-US')).toEqual({
      kind: 'earlier',
      question: 'Mark INV-2026-001 as Draft? Drafts can be renumbered and redated, and the PDF is regenerated — the client may already have this one.',
      confirm: 'Mark as Draft',
    });
  });

  it('issues a draft by filing its PDF, re-dated to today when asked, keeping the days until due', async () => {
    const { store, invoice } = draftStore();
    const context = filing(store);
    await applyStatusFlow(context, invoice, 'sent', true);
    expect(invoice).toMatchObject({ status: 'sent', issueDate: at('2026-03-11T00:00'), dueDate: at('2026-03-25T00:00') });
    expect(context.filed).toEqual([{ number: 'INV-2026-001', overwrite: true }]);
  });

  it('keeps a draft a draft when filing fails, and says why', async () => {
    const { store, invoice } = draftStore();
    await expect(applyStatusFlow(filing(store, { fails: 'disk full' }), invoice, 'paid')).rejects.toThrow(
      "Couldn't file the PDF, so the invoice stays a draft: disk full",
    );
    expect(invoice).toMatchObject({ status: 'draft', wasIssued: false });
    expect(invoice.templateSnapshot).toBeUndefined();
  });

  it('issues an e-invoicing client’s draft only once its e-invoice is complete, naming what is missing', async () => {
    const store = billedStore();
    delete store.clients[0].country;
    store.profile.taxID = '';
    const invoice = store.invoices[0];
    const before = structuredClone(invoice);
    const context = filing(store);
    await expect(applyStatusFlow(context, invoice, 'sent', true)).rejects.toThrow(
      "Add the client's country to send an e-invoice. Add your VAT ID or tax number in the Business settings to send an e-invoice.",
    );
    expect(invoice).toEqual(before);
    expect(context.filed).toEqual([]);
    store.clients[0].country = 'DE';
    store.profile.taxID = 'DE123456789';
    await applyStatusFlow(context, invoice, 'sent');
    expect(invoice.status).toBe('sent');
  });

  it('does not issue an e-invoicing client’s draft with an extra item described only by spaces, naming the item (BR-25)', async () => {
    const store = billedStore({
      extraLines: [
        { id: 'a', description: 'Licence', quantityHundredths: 100, unitPriceCents: 4500 },
        { id: 'b', description: '   ', quantityHundredths: 100, unitPriceCents: 1000 },
      ],
    });
    const invoice = store.invoices[0];
    const context = filing(store);
    await expect(applyStatusFlow(context, invoice, 'sent')).rejects.toThrow('Add a description to extra item 2 to send an e-invoice.');
    expect(invoice.status).toBe('draft');
    expect(context.filed).toEqual([]);
    invoice.extraLines[1].description = 'Travel';
    await applyStatusFlow(context, invoice, 'sent');
    expect(invoice.status).toBe('sent');
  });
});

describe('filedPdf', () => {
  it('files a draft anew each time, but hands out the copy filed at issue for an issued invoice', async () => {
    const { store, invoice } = draftStore();
    const context = filing(store);
    expect(await filedPdf(context, invoice)).toEqual({ bytes: new TextEncoder().encode('render 2'), path: '/data/Invoices/INV-2026-001.pdf' });
    await applyStatusFlow(context, invoice, 'sent');
    store.entries.find((piece) => piece.id === 'other')!.invoiceId = invoice.id;
    // A fresh render would now differ; the filed copy is handed out instead.
    const first = await filedPdf(context, invoice);
    const second = await filedPdf(context, invoice);
    expect([text(first.bytes), text(second.bytes)]).toEqual(['render 2', 'render 2']);
    expect(context.filed.map((file) => file.overwrite)).toEqual([true, true, false, false]);
  });

  it('hands out a fresh render where nothing is filed', async () => {
    const { store, invoice } = draftStore();
    invoice.status = 'sent';
    expect(await filedPdf(filing(store, { folder: false }), invoice)).toEqual({ bytes: new TextEncoder().encode('render 2'), path: undefined });
  });
});

describe('the invoice page', () => {
  it('asks plainly before deleting a draft never sent, and warns for one that was', () => {
    const { store, invoice } = draftStore();
    expect(deleteQuestion(store, invoice)).toBe('Delete INV-2026-001? Its 2 time entries become unbilled again.');
    store.entries[1].invoiceId = undefined;
    expect(deleteQuestion(store, invoice)).toBe('Delete INV-2026-001? Its 1 time entry becomes unbilled again.');
    invoice.wasIssued = true;
    expect(deleteQuestion(store, invoice)).toBe(
      'INV-2026-001 was already sent. Its entries become unbilled and could be billed again. Keep it if the client has it.',
    );
  });

  it('edits dates by the day: the issue keeps its clock time and its days until due, due and paid dates are noon within bounds', () => {
    const { invoice } = draftStore();
    expect(setIssueDay(invoice, '2026-03-01')).toBe(true);
    expect([invoice.issueDate, invoice.dueDate]).toEqual([at('2026-03-01T15:30'), at('2026-03-15T15:30')]);
    expect(setIssueDay(invoice, 'not a day')).toBe(false);
    setDueDay(invoice, '2026-02-20');
    expect(invoice.dueDate).toBe(invoice.issueDate);
    setDueDay(invoice, '2026-03-20');
    expect(invoice.dueDate).toBe(at('2026-03-20T12:00'));
    expect(setPaidDay(invoice, '2026-03-05', now)).toBe(false);

    invoice.status = 'paid';
    const cases = [
      ['2026-03-05', at('2026-03-05T12:00')],
      ['2026-02-01', at('2026-03-01T00:00')],
      ['2026-03-20', now],
    ] as const;
    for (const [day, paidAt] of cases) {
      setPaidDay(invoice, day, now);
      expect(invoice.paidAt, day).toBe(paidAt);
    }
    invoice.status = 'sent';
    expect(setDueDay(invoice, '2026-04-01')).toBe(false);
  });

  it('shows the total with discount and tax, the hours with entries and rounding, and when it is due', () => {
    const { store, invoice } = draftStore();
    expect(invoiceFigures(store, invoice, now, 'en-US')).toEqual({
      total: '$162.38',
      totalNote: 'incl. 8.25% tax',
      hours: '1.50',
      hoursNote: '2 entries · 6-min rounding',
      due: 'Mar 23',
      dueNote: 'In 12 days',
    });
    invoice.discountKind = 'amount';
    invoice.discountValue = 5000;
    invoice.taxRateBasisPoints = 0;
    expect(invoiceFigures(store, invoice, now, 'en-US')).toMatchObject({ total: '$100.00', totalNote: '$50.00 off · No tax' });
    expect(periodLine(store, invoice, 'en-US')).toBe('Acme · Mar 1, 2026 – Mar 31, 2026');
    store.clients = [];
    expect(periodLine(store, invoice, 'en-US')).toBe('— · Mar 1, 2026 – Mar 31, 2026');
    store.entries.splice(store.entries.findIndex((entry) => entry.invoiceId === invoice.id), 1);
    expect(invoiceFigures(store, invoice, now, 'en-US').hoursNote).toBe('1 entry · 6-min rounding');
  });
});
