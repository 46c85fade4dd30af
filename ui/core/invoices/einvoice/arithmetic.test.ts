// @vitest-environment jsdom
import fc from 'fast-check';
import { expect, it } from 'vitest';
import { entry } from '../../fixtures/work-store';
import type { Invoice, Store, VatTreatment } from '../../store-types';
import { invoiceTotals } from '../totals';
import { eInvoiceXml } from './cii';
import { eInvoiceData } from './data';
import { cents, eInvoiceStore, parseXml, text, texts } from './test-invoices';

const invoiceArbitrary = fc.record({
  entries: fc.array(
    fc.record({ project: fc.constantFrom('logo', 'web'), day: fc.integer({ min: 1, max: 27 }), seconds: fc.integer({ min: 0, max: 36_000 }) }),
    { maxLength: 8 },
  ),
  extras: fc.array(
    fc.record({ quantityHundredths: fc.integer({ min: 0, max: 100_000 }), unitPriceCents: fc.integer({ min: -100_000, max: 1_000_000 }) }),
    { maxLength: 3 },
  ),
  clientRate: fc.integer({ min: 0, max: 50_000 }),
  projectRate: fc.integer({ min: 0, max: 50_000 }),
  treatment: fc.constantFrom<VatTreatment>('S', 'AE', 'E', 'O'),
  taxBasisPoints: fc.integer({ min: 0, max: 3000 }),
  discount: fc.oneof(
    fc.constant({ kind: 'none' as const, value: 0 }),
    fc.record({ kind: fc.constant('percent' as const), value: fc.integer({ min: 0, max: 10_000 }) }),
    fc.record({ kind: fc.constant('amount' as const), value: fc.integer({ min: 0, max: 500_000 }) }),
  ),
  roundingMinutes: fc.constantFrom(0, 1, 6, 15, 30),
  currency: fc.constantFrom('EUR', 'USD', 'JPY'),
  roundsToCurrencyUnit: fc.boolean(),
  roundsHalfCentsExactly: fc.boolean(),
});

type Generated = typeof invoiceArbitrary extends fc.Arbitrary<infer T> ? T : never;

function storeFor(generated: Generated): Store {
  const store = eInvoiceStore();
  store.clients[0].hourlyRateCents = generated.clientRate;
  store.projects[1].rateOverrideCents = generated.projectRate;
  store.entries = generated.entries.map(({ project, day, seconds }) => {
    const start = `2026-02-${String(day).padStart(2, '0')}T08:00`;
    const made = entry(project, start, start, { invoiceId: 'inv' });
    made.end = made.start + seconds * 1000;
    return made;
  });
  const changes: Partial<Invoice> = {
    vatTreatment: generated.treatment,
    vatExemptionText: 'Exempt',
    taxRateBasisPoints: generated.treatment === 'S' ? generated.taxBasisPoints : 0,
    extraLines: generated.extras.map((line, index) => ({ id: `x${index}`, description: `Item ${index}`, ...line })),
    discountKind: generated.discount.kind,
    discountValue: generated.discount.value,
    roundingMinutes: generated.roundingMinutes,
    currencyCode: generated.currency,
    roundsToCurrencyUnit: generated.roundsToCurrencyUnit,
    roundsHalfCentsExactly: generated.roundsHalfCentsExactly,
  };
  Object.assign(store.invoices[0], changes);
  return store;
}

/** Round half up (towards +∞, as XPath's round does) of n ÷ d, for d > 0. */
function roundHalfUp(n: bigint, d: bigint): bigint {
  const shifted = 2n * n + d;
  const quotient = shifted / (2n * d);
  return shifted % (2n * d) < 0n ? quotient - 1n : quotient;
}

const sum = (amounts: string[]) => amounts.reduce((total, amount) => total + cents(amount), 0);

function elements(within: Document | Element, name: string): Element[] {
  return [...within.getElementsByTagNameNS('*', name)];
}

it('keeps the EN 16931 arithmetic rules and the printed totals for any invoice', () => {
  fc.assert(
    fc.property(invoiceArbitrary, (generated) => {
      const store = storeFor(generated);
      const invoice = store.invoices[0];
      const printed = invoiceTotals(store, invoice);
      fc.pre(printed.lines.length + printed.extraLines.length > 0);
      const result = eInvoiceXml(eInvoiceData(store, invoice, 'DE'), 'en16931');
      if ('problems' in result) throw new Error(result.problems.join(' '));
      const document = parseXml(result.xml);

      const header = elements(document, 'SpecifiedTradeSettlementHeaderMonetarySummation')[0];
      const total = (name: string) => cents(text(header, name));
      const optionalTotal = (name: string) => sum(texts(header, name));
      const lineAmounts = elements(document, 'SpecifiedTradeSettlementLineMonetarySummation').map((line) => text(line, 'LineTotalAmount'));
      const allowances = elements(document, 'SpecifiedTradeAllowanceCharge');
      const byIndicator = (charge: boolean) =>
        allowances.filter((node) => text(node, 'ChargeIndicator').trim() === String(charge)).map((node) => text(node, 'ActualAmount'));
      const settlement = elements(document, 'ApplicableHeaderTradeSettlement')[0];
      const breakdown = [...settlement.children].filter((node) => node.localName === 'ApplicableTradeTax');

      // BR-CO-10 to BR-CO-16
      expect(total('LineTotalAmount')).toBe(sum(lineAmounts));
      expect(optionalTotal('AllowanceTotalAmount')).toBe(sum(byIndicator(false)));
      expect(optionalTotal('ChargeTotalAmount')).toBe(sum(byIndicator(true)));
      expect(total('TaxBasisTotalAmount')).toBe(total('LineTotalAmount') - optionalTotal('AllowanceTotalAmount') + optionalTotal('ChargeTotalAmount'));
      expect(total('TaxTotalAmount')).toBe(sum(breakdown.map((node) => text(node, 'CalculatedAmount'))));
      expect(total('GrandTotalAmount')).toBe(total('TaxBasisTotalAmount') + total('TaxTotalAmount'));
      expect(total('DuePayableAmount')).toBe(total('GrandTotalAmount') - optionalTotal('TotalPrepaidAmount') + optionalTotal('RoundingAmount'));
      // BR-CO-17, and a breakdown without a rate (outside the scope) charges nothing
      for (const node of breakdown) {
        const rate = texts(node, 'RateApplicablePercent');
        const expected = rate.length === 0 ? 0n : roundHalfUp(BigInt(cents(text(node, 'BasisAmount'))) * BigInt(cents(rate[0])), 10_000n);
        expect(BigInt(cents(text(node, 'CalculatedAmount')))).toBe(expected);
      }
      // The printed invoice's figures, to the cent
      expect(total('LineTotalAmount')).toBe(printed.subtotalCents);
      expect(optionalTotal('AllowanceTotalAmount')).toBe(printed.discountCents);
      expect(total('DuePayableAmount')).toBe(printed.totalCents);
      expect(lineAmounts.map(cents)).toEqual([...printed.lines, ...printed.extraLines].map((line) => line.amountCents));
      if (!generated.roundsToCurrencyUnit) expect(total('TaxTotalAmount')).toBe(printed.taxCents);
    }),
    { numRuns: 150 },
  );
});
