import { describe, expect, it } from 'vitest';
import { demoActivity, demoStore } from './demo';
import { at, MINUTE } from './fixtures/work-store';
import { invoiceTotals } from './invoices/totals';
import type { Store } from './document/store-types';
import { runningEntry } from './timer';

const afternoon = at('2026-03-11T16:00');
const earlyMorning = at('2026-03-11T08:00');

function projectOf(store: Store, projectId: string) {
  return store.projects.find((project) => project.id === projectId)!;
}

function clientName(store: Store, clientId: string) {
  return store.clients.find((client) => client.id === clientId)!.name;
}

describe('demoStore', () => {
  it('has the sample clients and projects, and is set up as a library that is in use', () => {
    const store = demoStore(afternoon);
    expect(store.clients.map(({ name, hourlyRateCents, currencyCode }) => [name, hourlyRateCents, currencyCode])).toEqual([
      ['Acme Co', 12000, 'USD'],
      ['Globex', 15000, 'USD'],
      ['Initech', 9500, 'USD'],
    ]);
    expect(store.projects.map((project) => `${clientName(store, project.clientId)}/${project.name}`)).toEqual([
      'Acme Co/Website Redesign', 'Acme Co/Brand Guidelines', 'Globex/iOS App', 'Globex/API Integration', 'Initech/TPS Reports',
    ]);
    expect(store.settings).toMatchObject({ didOnboard: true, hideGettingStarted: true, weeklyGoalHours: 30 });
    expect(store.profile.paymentInstructions).toBe('Bank transfer · IBAN XX00 1234 5678 9000');
  });

  it.each([
    { case: 'in the afternoon', now: afternoon, todays: 2 },
    { case: 'early in the morning', now: earlyMorning, todays: 0 },
    { case: 'at 09:00:30, when the first entry would end before it starts', now: at('2026-03-11T09:00:30'), todays: 0 },
    { case: 'at 10:00, when the first entry ends a minute before now', now: at('2026-03-11T10:00'), todays: 1 },
  ])('has only past entries $case, and a timer running for 47 minutes 12 seconds', ({ now, todays }) => {
    const store = demoStore(now);
    const finished = store.entries.filter((entry) => entry.end !== undefined);
    expect(finished.every((entry) => entry.start < entry.end! && entry.end! <= now - MINUTE)).toBe(true);
    expect(finished.filter((entry) => entry.start >= at('2026-03-11T00:00'))).toHaveLength(todays);
    expect(finished).toHaveLength(10 + todays);
    const running = runningEntry(store)!;
    expect(running).toMatchObject({ start: now - 2_832_000, notes: 'Case study page' });
    expect(projectOf(store, running.projectId).name).toBe('Website Redesign');
  });

  it('has a sent invoice for Initech and a draft for Acme Co with a reference, a discount and an extra line', () => {
    const store = demoStore(afternoon);
    const [sent, draft] = store.invoices;
    expect(sent).toMatchObject({ number: 'INV-2026-001', status: 'sent', wasIssued: true, taxRateBasisPoints: 0, issueDate: at('2026-02-19T16:00') });
    expect(clientName(store, sent.clientId)).toBe('Initech');
    expect(sent.billToSnapshot?.name).toBe('Initech');
    expect(draft).toMatchObject({
      number: 'INV-2026-002', status: 'draft', taxRateBasisPoints: 825, templateID: 'modern', reference: 'PO-1042',
      discountKind: 'percent', discountValue: 1000, issueDate: afternoon,
      extraLines: [{ description: 'Stock photography licence', quantityHundredths: 100, unitPriceCents: 12000 }],
    });
    expect(clientName(store, draft.clientId)).toBe('Acme Co');
    // Each bills its client's entries in its period: Initech's cover sheets, Acme's logo lockups and blog templates.
    const billedOn = (invoiceId: string) => store.entries.filter((entry) => entry.invoiceId === invoiceId).map((entry) => entry.notes).sort();
    expect(billedOn(sent.id)).toEqual(['New cover sheets']);
    expect(billedOn(draft.id)).toEqual(['Blog templates', 'Logo lockups']);
    const { subtotalCents, discountCents, taxCents, totalCents } = invoiceTotals(store, draft);
    // 2.2 h and 2.7 h at 120.00 (rounded up to 6 minutes) and the 120.00 licence, 10 % off, 8.25 % tax.
    expect({ subtotalCents, discountCents, taxCents, totalCents }).toEqual({ subtotalCents: 70800, discountCents: 7080, taxCents: 5257, totalCents: 68977 });
    expect(store.profile.nextInvoiceNumber).toBe(3);
  });
});

describe('demoActivity', () => {
  it('covers each entry with its project’s app, the running one up to now, after a morning of design work and chat', () => {
    const store = demoStore(afternoon);
    const spans = demoActivity(store, afternoon);
    expect(spans).toHaveLength(store.entries.length + 2);
    expect(spans.map((span) => span.start)).toEqual([...spans.map((span) => span.start)].sort((a, b) => a - b));
    expect(spans).toContainEqual({ start: at('2026-03-11T07:30'), end: at('2026-03-11T08:05'), app: 'Figma' });
    expect(spans).toContainEqual({ start: at('2026-03-11T08:05'), end: at('2026-03-11T08:15'), app: 'Slack' });
    expect(spans).toContainEqual({ start: afternoon - 2_832_000, end: afternoon, app: 'Figma' });
    expect(spans).toContainEqual({ start: at('2026-03-09T15:00'), end: at('2026-03-09T15:45'), app: 'EXCEL' });
    expect(new Set(spans.map((span) => span.app))).toEqual(new Set(['Figma', 'Illustrator', 'Xcode', 'Code', 'EXCEL', 'Slack']));
  });

  it('puts the morning on yesterday while today’s is not over', () => {
    const spans = demoActivity(demoStore(earlyMorning), earlyMorning);
    expect(spans).toContainEqual({ start: at('2026-03-10T07:30'), end: at('2026-03-10T08:05'), app: 'Figma' });
    expect(spans.every((span) => span.end <= earlyMorning)).toBe(true);
  });
});
