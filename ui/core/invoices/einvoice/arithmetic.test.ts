// @vitest-environment jsdom
import fc from 'fast-check';
import { expect, it } from 'vitest';
import { entry } from '../../fixtures/work-store';
import type { Invoice, Store, VatTreatment } from '../../document/store-types';
import { invoiceTotals } from '../totals';
import { eInvoiceXml } from './cii';
import { eInvoiceData, type EInvoiceFormat } from './data';
import { cents, eInvoiceStore, parseXml, text, texts } from './test-invoices';

/** Tax IDs as typed, with the VAT ID each is; reverse-charge invoices keep the fixture's VAT IDs, which they need. */
const SELLER_TAX_IDS: [string, string | undefined][] = [
  ['DE 123 456 789', 'DE123456789'],
  ['VAT DE278654132', 'DE278654132'],
  ['USt-IdNr.: DE 278.654.132', 'DE278654132'],
  ['EIN 93-1234567', undefined],
  ['123/456/78901', undefined],
  ['GB123456789', undefined],
];
const BUYER_TAX_IDS: [string, string | undefined][] = [
  ['DE 987 654 321', 'DE987654321'],
  ['BTW NL123456789B01', 'NL123456789B01'],
  ['EIN 98-7654321', undefined],
  ['VA12345678901', undefined],
  ['', undefined],
];

/** The prefixes of EU VAT identifiers: the member states, with EL for Greece, and XI for Northern Ireland (BR-CO-09). */
const VAT_PREFIXES = new Set('AT BE BG CY CZ DE DK EE EL ES FI FR HR HU IE IT LT LU LV MT NL PL PT RO SE SI SK XI'.split(' '));

const PEPPOL_BILLING = 'urn:fdc:peppol.eu:2017:poacc:billing:01:1.0';

const invoiceArbitrary = fc.record({
  entries: fc.array(
    fc.record({ project: fc.constantFrom('logo', 'web'), day: fc.integer({ min: 1, max: 27 }), seconds: fc.integer({ min: 0, max: 36_000 }) }),
    { maxLength: 8 },
  ),
  extras: fc.array(
    fc.record({
      // Mostly described, now and then blank, which keeps the invoice from being an e-invoice (BR-25)
      description: fc.oneof(
        { arbitrary: fc.constantFrom('Licence', '  Travel  ', 'Hosting\t'), weight: 8 },
        { arbitrary: fc.constantFrom('', '   ', ' \t'), weight: 1 },
      ),
      quantityHundredths: fc.integer({ min: 0, max: 100_000 }),
      unitPriceCents: fc.integer({ min: -100_000, max: 1_000_000 }),
    }),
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
  format: fc.constantFrom<EInvoiceFormat>('en16931', 'xrechnung'),
  sellerTaxId: fc.constantFrom(...SELLER_TAX_IDS),
  buyerTaxId: fc.constantFrom(...BUYER_TAX_IDS),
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
    extraLines: generated.extras.map((line, index) => ({ id: `x${index}`, ...line })),
    discountKind: generated.discount.kind,
    discountValue: generated.discount.value,
    roundingMinutes: generated.roundingMinutes,
    currencyCode: generated.currency,
    roundsToCurrencyUnit: generated.roundsToCurrencyUnit,
    roundsHalfCentsExactly: generated.roundsHalfCentsExactly,
  };
  if (generated.format === 'xrechnung') changes.reference = '04011000-12345-03';
  Object.assign(store.invoices[0], changes);
  if (generated.treatment !== 'AE') {
    store.profile.taxID = generated.sellerTaxId[0];
    store.clients[0].taxID = generated.buyerTaxId[0];
  }
  return store;
}

/** The VAT IDs the party is named by ("VA …"), and its other tax registrations ("FC …"). */
function taxRegistrations(document: Document, party: string): string[] {
  return elements(elements(document, party)[0], 'SpecifiedTaxRegistration').map((registration) => {
    const id = registration.firstElementChild!;
    return `${id.getAttribute('schemeID')} ${id.textContent}`;
  });
}

/** What the seller and buyer must be named by: no VAT ID outside the scope of VAT (BR-O-02), another tax number only for the seller. */
function expectedRegistrations(generated: Generated): { seller: string[]; buyer: string[] } {
  if (generated.treatment === 'AE') return { seller: ['VA DE123456789'], buyer: ['VA DE987654321'] };
  const [sellerTyped, sellerVatId] = generated.sellerTaxId;
  const buyerVatId = generated.buyerTaxId[1];
  const outside = generated.treatment === 'O';
  return {
    seller: sellerVatId ? (outside ? [] : [`VA ${sellerVatId}`]) : [`FC ${sellerTyped}`],
    buyer: buyerVatId && !outside ? [`VA ${buyerVatId}`] : [],
  };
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

it('keeps the EN 16931 arithmetic rules, the printed totals and the rules on item names, rates and identifiers for any invoice', () => {
  fc.assert(
    fc.property(invoiceArbitrary, (generated) => {
      const store = storeFor(generated);
      const invoice = store.invoices[0];
      const printed = invoiceTotals(store, invoice);
      fc.pre(printed.lines.length + printed.extraLines.length > 0);
      const result = eInvoiceXml(eInvoiceData(store, invoice, 'DE'), generated.format);
      // An extra line without a description is refused, named by its number (BR-25)
      const blank = generated.extras.flatMap((line, index) => (line.description.trim() === '' ? [index + 1] : []));
      if (blank.length > 0) {
        expect(result).toEqual({ problems: blank.map((number) => `Add a description to extra item ${number} to send an e-invoice.`) });
        return;
      }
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
      // BR-CO-17; outside the scope of VAT the rate is 0, so nothing is charged (BR-O-09)
      for (const node of breakdown) {
        const expected = roundHalfUp(BigInt(cents(text(node, 'BasisAmount'))) * BigInt(cents(text(node, 'RateApplicablePercent'))), 10_000n);
        expect(BigInt(cents(text(node, 'CalculatedAmount')))).toBe(expected);
      }
      // The printed invoice's figures, to the cent
      expect(total('LineTotalAmount')).toBe(printed.subtotalCents);
      expect(optionalTotal('AllowanceTotalAmount')).toBe(printed.discountCents);
      expect(total('DuePayableAmount')).toBe(printed.totalCents);
      expect(lineAmounts.map(cents)).toEqual([...printed.lines, ...printed.extraLines].map((line) => line.amountCents));
      if (!generated.roundsToCurrencyUnit) expect(total('TaxTotalAmount')).toBe(printed.taxCents);

      // BR-25: every line names its item, without the spaces typed around it
      const names = elements(document, 'SpecifiedTradeProduct').map((product) => text(product, 'Name'));
      expect(names.slice(printed.lines.length)).toEqual(generated.extras.map((line) => line.description.trim()));
      for (const name of names) expect(name.trim()).not.toBe('');
      // BR-DE-14: every breakdown has its rate, 0 outside the scope of VAT; BR-O-05, BR-O-06: its lines and allowances have none
      for (const node of breakdown) expect(texts(node, 'RateApplicablePercent')).toHaveLength(1);
      if (generated.treatment === 'O') {
        expect(breakdown.map((node) => texts(node, 'RateApplicablePercent')[0])).toEqual(['0']);
        const taxes = [...elements(document, 'SpecifiedLineTradeSettlement'), ...allowances].flatMap((node) =>
          [...node.children].filter((child) => /^(Applicable|Category)TradeTax$/.test(child.localName)),
        );
        expect(taxes.length).toBe(names.length + allowances.length);
        for (const tax of taxes) expect(texts(tax, 'RateApplicablePercent')).toEqual([]);
      }
      // BR-CO-09: a VAT ID has an EU prefix, never VA (the Vatican); a non-EU number is a tax registration of the seller or left out
      const registrations = { seller: taxRegistrations(document, 'SellerTradeParty'), buyer: taxRegistrations(document, 'BuyerTradeParty') };
      for (const registration of [...registrations.seller, ...registrations.buyer].filter((item) => item.startsWith('VA '))) {
        expect(VAT_PREFIXES).toContain(registration.slice(3, 5));
      }
      expect(registrations).toEqual(expectedRegistrations(generated));
      // BT-23: an XRechnung names the Peppol billing process, and only it
      const process = elements(document, 'BusinessProcessSpecifiedDocumentContextParameter').map((node) => text(node, 'ID').trim());
      expect(process).toEqual(generated.format === 'xrechnung' ? [PEPPOL_BILLING] : []);
    }),
    { numRuns: 150 },
  );
});
