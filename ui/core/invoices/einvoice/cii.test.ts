// @vitest-environment jsdom
import { describe, expect, it } from 'vitest';
import type { Invoice, Store } from '../../document/store-types';
import { eInvoiceXml } from './cii';
import { eInvoiceData, type EInvoiceFormat } from './data';
import { billedStore, parseXml, text, texts } from './test-invoices';

function xmlOf(store: Store, format: EInvoiceFormat = 'en16931'): Document {
  const result = eInvoiceXml(eInvoiceData(store, store.invoices[0], 'DE'), format);
  if ('problems' in result) throw new Error(result.problems.join(' '));
  return parseXml(result.xml);
}

function lineTexts(document: Document, name: string): string[] {
  return [...document.getElementsByTagNameNS('*', 'IncludedSupplyChainTradeLineItem')].flatMap((line) => texts(line, name));
}

/** The header's tax breakdown and totals, as written. */
function figures(document: Document) {
  const [breakdown] = document.getElementsByTagNameNS('*', 'ApplicableHeaderTradeSettlement')[0].getElementsByTagNameNS('*', 'ApplicableTradeTax');
  return {
    category: text(breakdown, 'CategoryCode'),
    rate: texts(breakdown, 'RateApplicablePercent')[0],
    exemption: texts(breakdown, 'ExemptionReason')[0],
    exemptionCode: texts(breakdown, 'ExemptionReasonCode')[0],
    base: text(breakdown, 'BasisAmount'),
    tax: text(breakdown, 'CalculatedAmount'),
    basisTotal: text(document, 'TaxBasisTotalAmount'),
    allowance: text(document, 'AllowanceTotalAmount'),
    grand: text(document, 'GrandTotalAmount'),
    rounding: texts(document, 'RoundingAmount')[0],
    due: text(document, 'DuePayableAmount'),
  };
}

/** The party's legal registration ("legal …") and tax registrations ("VA …", "FC …"). */
function taxIds(document: Document, party: 'SellerTradeParty' | 'BuyerTradeParty'): string[] {
  const found = document.getElementsByTagNameNS('*', party)[0];
  const legal = [...found.getElementsByTagNameNS('*', 'SpecifiedLegalOrganization')].map((node) => `legal ${node.textContent!.trim()}`);
  const tax = [...found.getElementsByTagNameNS('*', 'SpecifiedTaxRegistration')].map(
    (registration) => `${registration.firstElementChild!.getAttribute('schemeID')} ${registration.textContent!.trim()}`,
  );
  return [...legal, ...tax];
}

const EXEMPTION = 'Gemäß § 19 UStG wird keine Umsatzsteuer berechnet.';

describe('eInvoiceXml', () => {
  it('writes a line per project and rate in hours, the extra lines in pieces, the discount as an allowance and the totals of the printed invoice', () => {
    const store = billedStore({
      extraLines: [{ id: 'x', description: 'Licence', quantityHundredths: 150, unitPriceCents: 4500 }],
      discountKind: 'percent',
      discountValue: 1000,
    });
    const document = xmlOf(store);
    expect(lineTexts(document, 'Name')).toEqual(['Logo', 'Website', 'Licence']);
    expect(lineTexts(document, 'BilledQuantity')).toEqual(['1.5', '0.3333', '1.5']);
    expect([...document.getElementsByTagNameNS('*', 'BilledQuantity')].map((node) => node.getAttribute('unitCode'))).toEqual(['HUR', 'HUR', 'C62']);
    expect(lineTexts(document, 'ChargeAmount')).toEqual(['120.00', '90.00', '45.00']);
    expect(lineTexts(document, 'LineTotalAmount')).toEqual(['180.00', '30.00', '67.50']);
    expect(text(document, 'ActualAmount')).toBe('27.75');
    expect(text(document, 'Reason')).toBe('Discount (10%)');
    expect(figures(document)).toMatchObject({ category: 'S', rate: '19', base: '249.75', basisTotal: '249.75', tax: '47.45', allowance: '27.75', grand: '297.20', due: '297.20' });
    expect(figures(document).rounding).toBeUndefined();
    const days = (name: string) => texts(document, name).map((day) => day.trim());
    expect([...days('IssueDateTime'), ...days('DueDateDateTime'), ...days('StartDateTime'), ...days('EndDateTime')]).toEqual(['20260302', '20260316', '20260201', '20260228']);
    expect(taxIds(document, 'SellerTradeParty')).toEqual(['VA DE123456789']);
    expect(text(document, 'GuidelineSpecifiedDocumentContextParameter').trim()).toBe('urn:cen.eu:en16931:2017');
  });

  it('names the IBAN of the payment instructions, without spaces and in capitals, as the account for a SEPA transfer', () => {
    const document = xmlOf(billedStore());
    expect(text(document, 'IBANID')).toBe('DE89370400440532013000');
    expect(text(document.getElementsByTagNameNS('*', 'SpecifiedTradeSettlementPaymentMeans')[0], 'TypeCode')).toBe('58');
  });

  it.each<[string, Partial<Invoice>, (store: Store) => void, Partial<ReturnType<typeof figures>>, string[], string[]]>([
    [
      'reverse charge',
      { vatTreatment: 'AE', taxRateBasisPoints: 0 },
      () => {},
      { category: 'AE', rate: '0', exemption: 'Reverse charge', exemptionCode: 'VATEX-EU-AE', tax: '0.00', due: '210.00' },
      ['VA DE123456789'],
      ['VA DE987654321'],
    ],
    [
      'an exempt small business with a tax number',
      { vatTreatment: 'E', taxRateBasisPoints: 0, vatExemptionText: EXEMPTION },
      (store) => (store.profile.taxID = '123/456/78901'),
      { category: 'E', rate: '0', exemption: EXEMPTION, exemptionCode: undefined, tax: '0.00', due: '210.00' },
      ['legal 123/456/78901', 'FC 123/456/78901'],
      ['VA DE987654321'],
    ],
    [
      'a zero standard rate',
      { taxRateBasisPoints: 0 },
      () => {},
      { category: 'Z', rate: '0', exemption: undefined, tax: '0.00', due: '210.00' },
      ['VA DE123456789'],
      ['VA DE987654321'],
    ],
    [
      'outside the scope of VAT, which names no VAT IDs',
      { vatTreatment: 'O', taxRateBasisPoints: 0 },
      () => {},
      { category: 'O', rate: '0', exemption: 'Not subject to VAT', exemptionCode: 'VATEX-EU-O', tax: '0.00', due: '210.00' },
      ['legal DE123456789'],
      [],
    ],
  ])('taxes %s', (_, changes, prepare, expected, sellerIds, buyerIds) => {
    const store = billedStore(changes);
    prepare(store);
    const document = xmlOf(store);
    expect(figures(document)).toMatchObject(expected);
    expect(taxIds(document, 'SellerTradeParty')).toEqual(sellerIds);
    expect(taxIds(document, 'BuyerTradeParty')).toEqual(buyerIds);
    const lineCategories = lineTexts(document, 'CategoryCode');
    expect(new Set(lineCategories)).toEqual(new Set([expected.category]));
  });

  it.each<EInvoiceFormat>(['en16931', 'xrechnung'])(
    'gives the %s breakdown outside the scope of VAT the rate 0 (BR-DE-14), and its lines and discount no rate (BR-O-05, BR-O-06)',
    (format) => {
      const store = billedStore({ vatTreatment: 'O', taxRateBasisPoints: 0, reference: '04011000-12345-03', discountKind: 'amount', discountValue: 1000 });
      const document = xmlOf(store, format);
      const settlement = document.getElementsByTagNameNS('*', 'ApplicableHeaderTradeSettlement')[0];
      const breakdowns = [...settlement.children].filter((node) => node.localName === 'ApplicableTradeTax');
      expect(breakdowns.map((node) => [text(node, 'CategoryCode'), texts(node, 'RateApplicablePercent')])).toEqual([['O', ['0']]]);
      expect(lineTexts(document, 'CategoryCode')).toEqual(['O', 'O']);
      expect(lineTexts(document, 'RateApplicablePercent')).toEqual([]);
      const discount = document.getElementsByTagNameNS('*', 'SpecifiedTradeAllowanceCharge')[0];
      expect([text(discount, 'CategoryCode'), texts(discount, 'RateApplicablePercent')]).toEqual(['O', []]);
    },
  );

  it.each<[string, string, string, Partial<Invoice>, string[], string[]]>([
    ['a VAT ID after its label', 'VAT DE278654132', 'USt-IdNr.: DE 987.654.321', {}, ['VA DE278654132'], ['VA DE987654321']],
    ['a Dutch VAT ID after its label', 'BTW NL123456789B01', 'TVA FR40303265045', {}, ['VA NL123456789B01'], ['VA FR40303265045']],
    ['a US tax number, which is no VAT ID', 'EIN 93-1234567', 'EIN 98-7654321', {}, ['legal EIN 93-1234567', 'FC EIN 93-1234567'], []],
    ['a UK VAT number, which is no EU VAT ID', 'GB123456789', 'GB 987 6543 21', {}, ['legal GB123456789', 'FC GB123456789'], []],
    ['a number of a member state in the wrong form', 'DE 12345678', 'DE1234567890', {}, ['legal DE 12345678', 'FC DE 12345678'], []],
    ['a labelled VAT ID outside the scope of VAT', 'VAT DE278654132', 'VAT DE987654321', { vatTreatment: 'O', taxRateBasisPoints: 0 }, ['legal DE278654132'], []],
    [
      'a tax number outside the scope of VAT',
      'EIN 93-1234567',
      'EIN 98-7654321',
      { vatTreatment: 'O', taxRateBasisPoints: 0 },
      ['legal EIN 93-1234567', 'FC EIN 93-1234567'],
      [],
    ],
  ])('names %s as typed for seller and buyer (BR-CO-09)', (_, sellerTyped, buyerTyped, changes, sellerIds, buyerIds) => {
    const store = billedStore(changes);
    store.profile.taxID = sellerTyped;
    store.clients[0].taxID = buyerTyped;
    const document = xmlOf(store);
    expect(taxIds(document, 'SellerTradeParty')).toEqual(sellerIds);
    expect(taxIds(document, 'BuyerTradeParty')).toEqual(buyerIds);
  });

  it('writes the description of an extra line without the spaces around it', () => {
    const document = xmlOf(billedStore({ extraLines: [{ id: 'x', description: '  Licence \t', quantityHundredths: 100, unitPriceCents: 100 }] }));
    expect(lineTexts(document, 'Name')).toEqual(['Logo', 'Website', 'Licence']);
  });

  it('rounds the tax to the cent and carries the whole-unit rounding of the printed total as the rounding amount', () => {
    const document = xmlOf(billedStore({ currencyCode: 'JPY', roundsToCurrencyUnit: true }));
    expect(figures(document)).toMatchObject({ base: '210.00', tax: '39.90', grand: '249.90', rounding: '0.10', due: '250.00' });
  });

  it('gives an XRechnung the Leitweg-ID as buyer reference, the seller contact and both electronic addresses', () => {
    const document = xmlOf(billedStore({ reference: '04011000-12345-03' }), 'xrechnung');
    expect(text(document, 'BuyerReference')).toBe('04011000-12345-03');
    expect(text(document, 'GuidelineSpecifiedDocumentContextParameter').trim()).toBe('urn:cen.eu:en16931:2017#compliant#urn:xeinkauf.de:kosit:xrechnung_3.0');
    expect(text(document, 'BusinessProcessSpecifiedDocumentContextParameter').trim()).toBe('urn:fdc:peppol.eu:2017:poacc:billing:01:1.0');
    expect(text(document, 'CompleteNumber')).toBe('+49 89 123456');
    const addresses = [...document.getElementsByTagNameNS('*', 'URIUniversalCommunication')].map((node) => {
      const id = node.firstElementChild!;
      return `${id.getAttribute('schemeID')} ${id.textContent}`;
    });
    expect(addresses).toEqual(['EM rechnung@studio.example', '0204 991-12345-67']);
  });

  it('keeps every typed text as typed, markup characters included, and splits a street on its line breaks', () => {
    const typed = `A & B <"Ltd"> 'x'`;
    const store = billedStore({
      notes: `Notes ${typed}`,
      reference: `Ref ${typed}`,
      number: `N ${typed}`,
      extraLines: [{ id: 'x', description: `Item ${typed}`, quantityHundredths: 100, unitPriceCents: 100 }],
      vatTreatment: 'E',
      taxRateBasisPoints: 0,
      vatExemptionText: `Exempt ${typed}`,
    });
    store.profile.name = `Seller ${typed}`;
    store.profile.paymentInstructions = `Pay ${typed}`;
    store.templates[0].terms = `Terms ${typed}`;
    store.projects[0].name = `Logo ${typed}`;
    Object.assign(store.clients[0], { name: `Buyer ${typed}`, street: `Hauptstr. 1 ${typed}\nHinterhaus\n3. Stock\nTür 2`, city: `City ${typed}` });
    const document = xmlOf(store);
    expect(texts(document, 'Name')).toEqual([`Logo ${typed}`, 'Website', `Item ${typed}`, `Seller ${typed}`, `Buyer ${typed}`]);
    expect(texts(document, 'Content')).toEqual([`Notes ${typed}`]);
    expect(text(document, 'BuyerReference')).toBe(`Ref ${typed}`);
    expect(texts(document, 'ID')[1]).toBe(`N ${typed}`);
    expect(text(document, 'ExemptionReason')).toBe(`Exempt ${typed}`);
    expect(text(document, 'Information')).toBe(`Pay ${typed}`);
    expect(text(document, 'Description')).toBe(`Terms ${typed}`);
    expect(texts(document, 'CityName')).toEqual(['München', `City ${typed}`]);
    const buyer = document.getElementsByTagNameNS('*', 'BuyerTradeParty')[0];
    expect([text(buyer, 'LineOne'), text(buyer, 'LineTwo'), text(buyer, 'LineThree')]).toEqual([`Hauptstr. 1 ${typed}`, 'Hinterhaus', '3. Stock, Tür 2']);
  });

  it('writes a negative price as a negative quantity, as prices may not be negative', () => {
    const document = xmlOf(billedStore({ extraLines: [{ id: 'x', description: 'Credit', quantityHundredths: 200, unitPriceCents: -1000 }] }));
    expect(lineTexts(document, 'BilledQuantity')[2]).toBe('-2');
    expect(lineTexts(document, 'ChargeAmount')[2]).toBe('10.00');
    expect(lineTexts(document, 'LineTotalAmount')[2]).toBe('-20.00');
  });

  it("takes the business's country from the region when it has none", () => {
    const store = billedStore();
    delete store.profile.country;
    const seller = xmlOf(store).getElementsByTagNameNS('*', 'SellerTradeParty')[0];
    expect(text(seller, 'CountryID')).toBe('DE');
  });
});

describe('what keeps an invoice from being an e-invoice', () => {
  function problems(store: Store, format: EInvoiceFormat = 'en16931'): string[] {
    const result = eInvoiceXml(eInvoiceData(store, store.invoices[0], 'DE'), format);
    return 'problems' in result ? result.problems : [];
  }

  it.each<[string, Partial<Invoice>, (store: Store) => void, string[]]>([
    ['a client without a country', {}, (store) => delete store.clients[0].country, ["Add the client's country to send an e-invoice."]],
    ['a country name for a code', {}, (store) => (store.clients[0].country = 'Germany'), ["The client's country must be a two-letter code such as FR."]],
    ['a business with an unknown country', {}, (store) => (store.profile.country = 'XX'), ['Your country in the Business settings must be a two-letter code such as DE.']],
    ['no business name', {}, (store) => (store.profile.name = ' '), ['Add your business name in the Business settings to send an e-invoice.']],
    ['no client name', {}, (store) => (store.clients[0].name = ''), ["Add the client's name to send an e-invoice."]],
    ['no tax ID', {}, (store) => (store.profile.taxID = ''), ['Add your VAT ID or tax number in the Business settings to send an e-invoice.']],
    ['no number', { number: '' }, () => {}, ['Give the invoice a number to send an e-invoice.']],
    ['no lines', {}, (store) => (store.entries = []), ['Add at least one line to send an e-invoice.']],
    [
      'extra lines without a description (BR-25), naming each by its number',
      {
        extraLines: [
          { id: 'a', description: '   ', quantityHundredths: 100, unitPriceCents: 100 },
          { id: 'b', description: 'Licence', quantityHundredths: 100, unitPriceCents: 100 },
          { id: 'c', description: '', quantityHundredths: 100, unitPriceCents: 100 },
          { id: 'd', description: ' \t\n', quantityHundredths: 100, unitPriceCents: 100 },
        ],
      },
      () => {},
      [
        'Add a description to extra item 1 to send an e-invoice.',
        'Add a description to extra item 3 to send an e-invoice.',
        'Add a description to extra item 4 to send an e-invoice.',
      ],
    ],
    [
      'reverse charge with a non-EU tax number and a labelled VAT ID of the Vatican form',
      { vatTreatment: 'AE', taxRateBasisPoints: 0 },
      (store) => {
        store.profile.taxID = 'EIN 93-1234567';
        store.clients[0].taxID = 'VA12345678901';
      },
      ['Add your VAT ID in the Business settings to send a reverse-charge invoice.', "Add the client's VAT ID to send a reverse-charge invoice."],
    ],
    [
      'reverse charge with a tax rate and without VAT IDs',
      { vatTreatment: 'AE' },
      (store) => {
        store.profile.taxID = '123/456/78901';
        store.clients[0].taxID = undefined;
      },
      [
        'Add your VAT ID in the Business settings to send a reverse-charge invoice.',
        "Add the client's VAT ID to send a reverse-charge invoice.",
        'Set the tax rate to 0% for a reverse-charge invoice.',
      ],
    ],
    ['an exemption without its text', { vatTreatment: 'E', taxRateBasisPoints: 0, vatExemptionText: ' ' }, () => {}, ['Add the exemption text to send a VAT-exempt invoice.']],
    ['outside the scope with a tax rate', { vatTreatment: 'O' }, () => {}, ['Set the tax rate to 0% for an invoice outside the scope of VAT.']],
    [
      'a mistyped IBAN',
      {},
      (store) => (store.profile.paymentInstructions = 'IBAN DE89 3704 0044 0532 0130 01'),
      ['The IBAN DE89 3704 0044 0532 0130 01 in your payment instructions is not valid.'],
    ],
    [
      'electronic addresses that are none',
      {},
      (store) => {
        store.profile.electronicAddress = 'studio';
        store.clients[0].electronicAddress = '991-12345-67';
      },
      [
        'Your electronic address must be an e-mail address, or a scheme code and an identifier such as 0204:991-12345-67.',
        "The client's electronic address must be an e-mail address, or a scheme code and an identifier such as 0204:991-12345-67.",
      ],
    ],
  ])('refuses %s', (_, changes, prepare, expected) => {
    const store = billedStore(changes);
    prepare(store);
    expect(problems(store)).toEqual(expected);
  });

  it('asks an XRechnung for the Leitweg-ID, the seller contact and both parties\u2019 postcodes, cities and electronic addresses', () => {
    const store = billedStore();
    Object.assign(store.profile, { phone: '', email: '', postcode: '', city: undefined, electronicAddress: '' });
    Object.assign(store.clients[0], { postcode: ' ', city: '', electronicAddress: undefined });
    expect(problems(store, 'en16931')).toEqual([]);
    expect(problems(store, 'xrechnung')).toEqual([
      "Add the client's Leitweg-ID as the invoice's reference to send an XRechnung.",
      'Add your phone number in the Business settings to send an XRechnung.',
      'Add your e-mail address in the Business settings to send an XRechnung.',
      'Add your postcode in the Business settings to send an XRechnung.',
      'Add your city in the Business settings to send an XRechnung.',
      'Add your electronic address in the Business settings to send an XRechnung.',
      "Add the client's postcode to send an XRechnung.",
      "Add the client's city to send an XRechnung.",
      "Add the client's electronic address to send an XRechnung.",
    ]);
  });

  it('reads an issued invoice\u2019s client from the copy taken when it was issued', () => {
    const store = billedStore({ status: 'sent', billToSnapshot: { name: 'Beta GmbH', address: '', email: '', taxID: '' } });
    expect(problems(store)).toEqual(["Add the client's country to send an e-invoice."]);
  });
});
