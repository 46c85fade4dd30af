import { describe, expect, it } from 'vitest';
import fc from 'fast-check';
import { defaultStore } from '../document/store';
import type { Entry, Invoice, Store } from '../document/store-types';
import {
  billableItems,
  computeTotals,
  discountAmount,
  divideRoundHalfAway,
  extraLineAmount,
  hourlyAmount,
  invoiceCurrency,
  invoiceTotals,
  invoiceTotalsById,
  roundEntrySeconds,
  taxAmount,
  totalSeconds,
  unbilledEntries,
  type BillableItem,
  type Discount,
} from './totals';

const hour = 3_600_000;
const day0 = Date.UTC(2026, 2, 2, 9);

function item(projectKey: string, projectName: string, rateCents: number, start: number, seconds: number): BillableItem {
  return { projectKey, projectName, rateCents, start, seconds, notes: '' };
}

/** Client A (USD, 9,500 an hour) with project Website; client B (EUR) with project Other. */
function sampleStore(): Store {
  const store = defaultStore();
  store.clients.push(
    { id: 'A', name: 'Acme', email: '', address: '', currencyCode: 'USD', hourlyRateCents: 9500, createdAt: 0 },
    { id: 'B', name: 'Bolt', email: '', address: '', currencyCode: 'EUR', hourlyRateCents: 8000, createdAt: 0 },
  );
  store.projects.push(
    { id: 'W', clientId: 'A', name: 'Website', colorHex: '#4F7CFF', isArchived: false },
    { id: 'X', clientId: 'A', name: 'Old', colorHex: '#4F7CFF', isArchived: true },
    { id: 'O', clientId: 'B', name: 'Other', colorHex: '#4F7CFF', isArchived: false },
  );
  return store;
}

function entry(id: string, projectId: string, start: number, seconds: number | undefined, extra: Partial<Entry> = {}): Entry {
  const end = seconds === undefined ? undefined : start + seconds * 1000;
  return { id, projectId, start, ...(end !== undefined && { end }), notes: id, ...extra };
}

function invoice(changes: Partial<Invoice> = {}): Invoice {
  return {
    id: 'I',
    number: 'INV-1',
    clientId: 'A',
    issueDate: day0,
    dueDate: day0,
    periodStart: day0,
    periodEnd: day0,
    taxRateBasisPoints: 0,
    status: 'draft',
    roundingMinutes: 6,
    notes: '',
    showsEntryDetails: true,
    currencyCode: '',
    roundsToCurrencyUnit: true,
    roundsHalfCentsExactly: true,
    wasIssued: false,
    extraLines: [],
    discountKind: 'none',
    discountValue: 0,
    reference: '',
    templateID: '',
    ...changes,
  };
}

describe('rounding and amounts', () => {
  it.each([
    [3730, 6, 3960],
    [3600, 6, 3600],
    [0.4, 6, 0],
    [0.5, 6, 360],
    [0.001, 6, 0],
    [59.5, 1, 60],
    [3601, 15, 4500],
    [61, 0, 120],
    [61, -5, 120],
  ])('%d s with %d-minute steps rounds to %d s', (seconds, minutes, rounded) => {
    expect(roundEntrySeconds(seconds, minutes)).toBe(rounded);
  });

  it.each([
    [7n, 2n, 4n],
    [-7n, 2n, -4n],
    [5n, 10n, 1n],
    [4n, 10n, 0n],
    [10n ** 25n + 5n, 10n, 10n ** 24n + 1n],
    [-(10n ** 25n) - 5n, 10n, -(10n ** 24n) - 1n],
  ])('%d ÷ %d rounds to %d', (n, d, quotient) => {
    expect(divideRoundHalfAway(n, d)).toBe(quotient);
  });

  it.each([
    ['exact half, exact mode', 660, 1290, 1, true, 237],
    ['exact half, plain mode', 660, 1290, 1, false, 236],
    ['unit 100', 3000, 299_900, 100, true, 249_900],
    ['unit 100, plain mode', 3000, 299_900, 100, false, 249_900],
    // A million hours at nearly ten million an hour: milliseconds times rate pass 2^64.
    ['product beyond 64 bits', 3_600_001_800, 999_999_999, 1, true, 1_000_000_499_000_000],
    ['no time', 0, 9500, 1, true, 0],
    ['infinite time, plain mode', Infinity, 9500, 1, false, 0],
  ])('hourlyAmount: %s', (_, seconds, rate, unit, exact, cents) => {
    expect(hourlyAmount(seconds, rate, unit, exact)).toBe(cents);
  });

  it.each([
    [150, 3333, 1, 5000],
    [100, 12_000, 1, 12_000],
    [-150, 3333, 1, -5000],
    [333, 1000, 100, 3300],
  ])('extra line of %d hundredths at %d cents (unit %d) is %d', (quantity, price, unit, cents) => {
    expect(extraLineAmount(quantity, price, unit)).toBe(cents);
  });

  it.each<[Discount, number, number, number]>([
    [{ kind: 'none' }, 41_450, 1, 0],
    [{ kind: 'percent', basisPoints: 1000 }, 41_450, 1, 4145],
    [{ kind: 'percent', basisPoints: 10_000 }, 41_450, 1, 41_450],
    [{ kind: 'percent', basisPoints: 25_000 }, 41_450, 1, 41_450],
    [{ kind: 'percent', basisPoints: -500 }, 41_450, 1, 0],
    [{ kind: 'percent', basisPoints: 1050 }, 249_900, 100, 26_200],
    [{ kind: 'amount', cents: 999_999 }, 41_450, 1, 41_450],
    [{ kind: 'amount', cents: 1234 }, 249_900, 100, 1234],
    [{ kind: 'amount', cents: -1 }, 41_450, 1, 0],
    [{ kind: 'amount', cents: 500 }, -100, 1, 0],
  ])('discount %j of %d (unit %d) is %d', (discount, subtotal, unit, cents) => {
    expect(discountAmount(discount, subtotal, unit)).toBe(cents);
  });

  it.each([
    [29_450, 825, 1, 2430],
    [37_305, 825, 1, 3078],
    [249_900, 1000, 100, 25_000],
    [12_345, 0, 1, 0],
    [-1005, 1000, 1, -100],
  ])('tax on %d at %d basis points (unit %d) is %d', (base, basisPoints, unit, cents) => {
    expect(taxAmount(base, basisPoints, unit)).toBe(cents);
  });
});

describe('computeTotals', () => {
  it('prices the worked example to 40,383 cents', () => {
    const totals = computeTotals([item('W|9500', 'Website', 9500, day0, 3730), item('W|9500', 'Website', 9500, day0 + hour, 7200)], {
      roundingMinutes: 6,
      taxBasisPoints: 825,
      extras: [{ id: 'E', description: 'Hosting', quantityHundredths: 100, unitPriceCents: 12_000 }],
      discount: { kind: 'percent', basisPoints: 1000 },
    });
    expect(totals).toEqual({
      lines: [
        {
          projectName: 'Website',
          seconds: 11_160,
          rateCents: 9500,
          amountCents: 29_450,
          entries: [
            { date: day0, notes: '', seconds: 3960 },
            { date: day0 + hour, notes: '', seconds: 7200 },
          ],
        },
      ],
      extraLines: [{ description: 'Hosting', quantityHundredths: 100, unitPriceCents: 12_000, amountCents: 12_000 }],
      subtotalCents: 41_450,
      discountCents: 4145,
      taxCents: 3078,
      totalCents: 40_383,
    });
    expect(totalSeconds(totals)).toBe(11_160);
  });

  it('gives nothing for nothing, and totals for extra lines alone', () => {
    expect(computeTotals([], { roundingMinutes: 6, taxBasisPoints: 1000 })).toEqual({
      lines: [],
      extraLines: [],
      subtotalCents: 0,
      discountCents: 0,
      taxCents: 0,
      totalCents: 0,
    });
    const extras = [{ id: 'E', description: 'Fee', quantityHundredths: 200, unitPriceCents: 5000 }];
    expect(computeTotals([], { roundingMinutes: 6, taxBasisPoints: 1000, extras })).toMatchObject({
      subtotalCents: 10_000,
      taxCents: 1000,
      totalCents: 11_000,
    });
  });

  it.each([
    [
      'the same project at two rates gives two lines, the lower rate first',
      [item('W|9500', 'Website', 9500, day0, 3600), item('W|9000', 'Website', 9000, day0 + hour, 3600)],
      [['Website', 9000], ['Website', 9500]],
    ],
    [
      'two projects of the same name and rate follow their earliest entries',
      [item('Q|100', 'Design', 100, day0 + hour, 60), item('P|100', 'design', 100, day0, 60), item('Q|100', 'Design', 100, day0 - hour, 60)],
      [['Design', 100], ['design', 100]],
    ],
    [
      'names compare digit runs as numbers and ignore accents',
      [item('A|1', 'Phase 10', 1, day0, 60), item('B|1', 'Phase 2', 1, day0 + 1, 60), item('C|1', 'Éclair', 1, day0 + 2, 60), item('D|1', 'eclair', 1, day0 + 3, 60)],
      [['Éclair', 1], ['eclair', 1], ['Phase 2', 1], ['Phase 10', 1]],
    ],
  ])('%s', (_, items, order) => {
    const totals = computeTotals(items, { roundingMinutes: 1, taxBasisPoints: 0 });
    expect(totals.lines.map((line) => [line.projectName, line.rateCents])).toEqual(order);
  });

  it('keeps entries of 0 and 1 ms as lines of no time and no money', () => {
    const totals = computeTotals([item('W|9500', 'Website', 9500, day0, 0), item('W|9500', 'Website', 9500, day0 + 1, 0.001)], {
      roundingMinutes: 6,
      taxBasisPoints: 0,
    });
    expect(totals.lines).toEqual([
      {
        projectName: 'Website',
        seconds: 0,
        rateCents: 9500,
        amountCents: 0,
        entries: [
          { date: day0, notes: '', seconds: 0 },
          { date: day0 + 1, notes: '', seconds: 0 },
        ],
      },
    ]);
  });

  it.each<[string, Discount, { discountCents: number; taxCents: number; totalCents: number }]>([
    ['a whole-percent discount', { kind: 'percent', basisPoints: 10_000 }, { discountCents: 9500, taxCents: 0, totalCents: 0 }],
    ['a fixed discount above the subtotal', { kind: 'amount', cents: 20_000 }, { discountCents: 9500, taxCents: 0, totalCents: 0 }],
    ['a discount above 100 %', { kind: 'percent', basisPoints: 10_001 }, { discountCents: 9500, taxCents: 0, totalCents: 0 }],
    ['a negative percentage', { kind: 'percent', basisPoints: -1 }, { discountCents: 0, taxCents: 950, totalCents: 10_450 }],
  ])('%s', (_, discount, expected) => {
    const totals = computeTotals([item('W|9500', 'Website', 9500, day0, 3600)], { roundingMinutes: 6, taxBasisPoints: 1000, discount });
    expect(totals).toMatchObject(expected);
  });

  const options = fc.record({
    roundingMinutes: fc.constantFrom(0, 1, 6, 15),
    taxBasisPoints: fc.integer({ min: 0, max: 5000 }),
    unit: fc.constantFrom(1, 10, 100),
    exactHalfCents: fc.boolean(),
    extras: fc.array(
      fc.record({
        id: fc.constant('E'),
        description: fc.string(),
        quantityHundredths: fc.integer({ min: 0, max: 100_000 }),
        unitPriceCents: fc.integer({ min: 0, max: 10_000_000 }),
      }),
      { maxLength: 3 },
    ),
    discount: fc.oneof(
      fc.constant<Discount>({ kind: 'none' }),
      fc.integer({ min: -20_000, max: 20_000 }).map((basisPoints): Discount => ({ kind: 'percent', basisPoints })),
      fc.integer({ min: -1000, max: 100_000_000 }).map((cents): Discount => ({ kind: 'amount', cents })),
    ),
  });
  const items = fc.array(
    fc
      .tuple(fc.constantFrom('A', 'B', 'C'), fc.integer({ min: 0, max: 5_000_000 }), fc.integer({ min: 0, max: 10 ** 9 }), fc.double({ min: 0, max: 200_000, noNaN: true }))
      .map(([project, rate, start, seconds]) => item(`${project}|${rate}`, project, rate, start, seconds)),
    { maxLength: 20 },
  );

  it('keeps its sums consistent and its amounts on the currency unit', () => {
    fc.assert(
      fc.property(items, options, (billable, totalsOptions) => {
        const totals = computeTotals(billable, totalsOptions);
        const amounts = [...totals.lines, ...totals.extraLines].map((line) => line.amountCents);
        const unit = totalsOptions.unit;
        expect(totals.subtotalCents).toBe(amounts.reduce((sum, cents) => sum + cents, 0));
        expect(totals.discountCents).toBeGreaterThanOrEqual(0);
        expect(totals.discountCents).toBeLessThanOrEqual(totals.subtotalCents);
        expect(totals.totalCents).toBe(totals.subtotalCents - totals.discountCents + totals.taxCents);
        const rounded = [...amounts, totals.taxCents];
        if (totalsOptions.discount.kind === 'percent') rounded.push(totals.discountCents);
        for (const cents of rounded) expect(cents % unit).toBe(0);
        expect(totals.lines.flatMap((line) => line.entries)).toHaveLength(billable.length);
      }),
    );
  });
});

describe('stored invoices', () => {
  it('bills frozen and current rates as separate lines and leaves out running entries and deleted projects', () => {
    const store = sampleStore();
    store.entries.push(
      entry('e1', 'W', day0, 3600, { invoiceId: 'I', billedRateCents: 9000 }),
      entry('e2', 'W', day0 + hour, 3600, { invoiceId: 'I' }),
      entry('e3', 'gone', day0, 3600, { invoiceId: 'I', billedRateCents: 9000 }),
      entry('e4', 'W', day0, undefined, { invoiceId: 'I' }),
    );
    store.invoices.push(invoice());
    const totals = invoiceTotals(store, store.invoices[0]);
    expect(totals.lines.map((line) => [line.projectName, line.rateCents, line.amountCents])).toEqual([
      ['Website', 9000, 9000],
      ['Website', 9500, 9500],
    ]);
  });

  it('shows frozen project names only once the invoice is issued', () => {
    const store = sampleStore();
    store.entries.push(entry('e1', 'W', day0, 3600, { invoiceId: 'I', billedRateCents: 9500, billedProjectName: 'Homepage' }));
    store.invoices.push(invoice());
    expect(invoiceTotals(store, store.invoices[0]).lines[0].projectName).toBe('Website');
    store.invoices[0].status = 'sent';
    expect(invoiceTotals(store, store.invoices[0]).lines[0].projectName).toBe('Homepage');
    expect(billableItems(store, store.entries, true)[0]).toMatchObject({ projectKey: 'W|9500', projectName: 'Homepage', seconds: 3600 });
  });

  it.each([
    ['its own currency', { currencyCode: 'JPY' }, 'JPY', 3300],
    ["the client's currency", {}, 'USD', 3333],
    ['US dollars when the client is gone', { clientId: 'gone' }, 'USD', 3333],
    ['no currency unit when not asked for', { currencyCode: 'JPY', roundsToCurrencyUnit: false }, 'JPY', 3333],
  ])('computes in %s', (_, changes, currency, taxCents) => {
    const store = sampleStore();
    store.entries.push(entry('e1', 'W', day0, 3600, { invoiceId: 'I', billedRateCents: 3333 }));
    store.invoices.push(invoice({ taxRateBasisPoints: 10_000, ...changes }));
    expect(invoiceCurrency(store, store.invoices[0])).toBe(currency);
    expect(invoiceTotals(store, store.invoices[0]).taxCents).toBe(taxCents);
  });

  it('keeps the plain rounding of invoices made before exact rounding', () => {
    const store = sampleStore();
    store.entries.push(entry('e1', 'W', day0, 660, { invoiceId: 'I', billedRateCents: 1290 }));
    store.invoices.push(invoice({ roundsHalfCentsExactly: false, roundsToCurrencyUnit: false, roundingMinutes: 1 }));
    expect(invoiceTotals(store, store.invoices[0]).totalCents).toBe(236);
    store.invoices[0].roundsHalfCentsExactly = true;
    expect(invoiceTotals(store, store.invoices[0]).totalCents).toBe(237);
  });

  it('totals every invoice by id, including one without entries', () => {
    const store = sampleStore();
    store.entries.push(
      entry('e1', 'W', day0, 3600, { invoiceId: 'I', billedRateCents: 9500 }),
      entry('e2', 'O', day0, 1800, { invoiceId: 'J', billedRateCents: 8000 }),
      entry('e3', 'W', day0, 1800),
    );
    const extra = { id: 'E', description: 'Fee', quantityHundredths: 100, unitPriceCents: 100 };
    store.invoices.push(invoice(), invoice({ id: 'J', clientId: 'B' }), invoice({ id: 'K', extraLines: [extra] }));
    expect(invoiceTotalsById(store)).toEqual(
      new Map([
        ['I', 9500],
        ['J', 4000],
        ['K', 100],
      ]),
    );
  });
});

describe('unbilledEntries', () => {
  it("takes the client's finished, unbilled entries that start in the range, archived projects included, by start", () => {
    const store = sampleStore();
    const to = day0 + 24 * hour;
    store.entries.push(
      entry('late', 'W', to - 1, 7200),
      entry('archived', 'X', day0 + hour, 60),
      entry('first', 'W', day0, 60),
      entry('billed', 'W', day0, 60, { invoiceId: 'I', billedRateCents: 1 }),
      entry('running', 'W', day0 + 2 * hour, undefined),
      entry('other client', 'O', day0, 60),
      entry('after', 'W', to, 60),
      entry('before', 'W', day0 - 1, 60),
    );
    expect(unbilledEntries(store, 'A', day0, to).map((found) => found.id)).toEqual(['first', 'archived', 'late']);
  });
});
