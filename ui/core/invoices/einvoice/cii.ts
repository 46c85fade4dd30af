// The invoice as a UN/CEFACT Cross Industry Invoice in the EN 16931 profile, the XML
// that Factur-X embeds and XRechnung sends. Every amount is the invoice's own, so the
// XML says to the cent what the printed invoice says.

import { formatBasisPoints } from '../../money';
import type { VatTreatment } from '../../document/store-types';
import { taxAmount } from '../totals';
import { businessCountry, eInvoiceProblems, type EInvoiceData, type EInvoiceFormat } from './data';
import { countryCode, ibanIn, parseElectronicAddress, readTaxId, vatIdOf } from './identifiers';
import { element, optionalText, textElement, xmlDocument, type XmlElement } from './xml';

const NAMESPACES = {
  'xmlns:rsm': 'urn:un:unece:uncefact:data:standard:CrossIndustryInvoice:100',
  'xmlns:ram': 'urn:un:unece:uncefact:data:standard:ReusableAggregateBusinessInformationEntity:100',
  'xmlns:qdt': 'urn:un:unece:uncefact:data:standard:QualifiedDataType:100',
  'xmlns:udt': 'urn:un:unece:uncefact:data:standard:UnqualifiedDataType:100',
};

const GUIDELINES: Record<EInvoiceFormat, string> = {
  en16931: 'urn:cen.eu:en16931:2017',
  xrechnung: 'urn:cen.eu:en16931:2017#compliant#urn:xeinkauf.de:kosit:xrechnung_3.0',
};

const PEPPOL_BILLING = 'urn:fdc:peppol.eu:2017:poacc:billing:01:1.0';

/** Commercial invoice. */
const INVOICE_TYPE = '380';

/** A number of hundredths, or of ten-thousandths, as a decimal ("-0.05", "1.5"); a hand-edited fraction is rounded off. */
function decimal(value: number, places: number): string {
  const scale = 10 ** places;
  const size = Number.isFinite(value) ? Math.abs(Math.round(value)) : 0;
  const sign = value < 0 && size > 0 ? '-' : '';
  const fraction = String(size % scale).padStart(places, '0');
  return `${sign}${Math.floor(size / scale)}.${fraction}`;
}

function amount(cents: number): string {
  return decimal(cents, 2);
}

/** Trailing zeros left out: "19", "8.25", "1.5". */
function trimmed(text: string): string {
  return text.includes('.') ? text.replace(/\.?0+$/, '') : text;
}

/** Hours to four decimals: 20 minutes are 0.3333 h; the line's amount stays the invoice's. */
function hours(seconds: number): string {
  return trimmed(decimal(Math.round((seconds * 10_000) / 3600), 4));
}

function percent(basisPoints: number): string {
  return trimmed(formatBasisPoints(basisPoints));
}

/** A day as YYYYMMDD (format 102) in local time, the day the printed invoice shows. */
function date(name: string, time: number): XmlElement {
  const day = new Date(time);
  const text = `${day.getFullYear()}${String(day.getMonth() + 1).padStart(2, '0')}${String(day.getDate()).padStart(2, '0')}`;
  return element(name, [textElement('udt:DateTimeString', text, { format: '102' })]);
}

/** How the invoice's tax shows in the XML: a standard rate of 0% is the zero-rated category Z. */
interface TaxCategory {
  code: VatTreatment | 'Z';
  /**
   * The rate of the lines and the discount; absent outside the scope of VAT, which has
   * none there (BR-O-05, BR-O-06). The tax breakdown then says 0, as XRechnung wants a
   * rate in every breakdown (BR-DE-14) and EN 16931 allows one.
   */
  rate?: string;
  exemptionReason?: string;
  exemptionCode?: string;
}

function taxCategory(data: EInvoiceData): TaxCategory {
  switch (data.treatment) {
    case 'S':
      return data.taxBasisPoints === 0 ? { code: 'Z', rate: '0' } : { code: 'S', rate: percent(data.taxBasisPoints) };
    case 'AE':
      return { code: 'AE', rate: '0', exemptionReason: data.exemptionText || 'Reverse charge', exemptionCode: 'VATEX-EU-AE' };
    case 'E':
      return { code: 'E', rate: '0', exemptionReason: data.exemptionText };
    case 'O':
      return { code: 'O', exemptionReason: data.exemptionText || 'Not subject to VAT', exemptionCode: 'VATEX-EU-O' };
  }
}

function categoryTax(name: string, category: TaxCategory): XmlElement {
  return element(name, [
    textElement('ram:TypeCode', 'VAT'),
    textElement('ram:CategoryCode', category.code),
    optionalText('ram:RateApplicablePercent', category.rate),
  ]);
}

interface Line {
  name: string;
  quantity: string;
  unitCode: 'HUR' | 'C62';
  priceCents: number;
  amountCents: number;
}

/** A line's item name, which may not be blank (BR-25); a blank extra line keeps the invoice from being an e-invoice, so the dash is only a safeguard. */
function itemName(text: string): string {
  return text.trim() || '—';
}

/** Projects by the hour, then the extra lines; a negative price moves its sign to the quantity, as prices may not be negative. */
function invoiceLines(data: EInvoiceData): Line[] {
  const projects = data.totals.lines.map((line): Line => ({
    name: itemName(line.projectName),
    quantity: hours(line.seconds),
    unitCode: 'HUR',
    priceCents: line.rateCents,
    amountCents: line.amountCents,
  }));
  const extras = data.totals.extraLines.map((line): Line => {
    const sign = line.unitPriceCents < 0 ? -1 : 1;
    return {
      name: itemName(line.description),
      quantity: trimmed(decimal(sign * line.quantityHundredths, 2)),
      unitCode: 'C62',
      priceCents: sign * line.unitPriceCents,
      amountCents: line.amountCents,
    };
  });
  return [...projects, ...extras];
}

function lineItem(line: Line, index: number, category: TaxCategory): XmlElement {
  return element('ram:IncludedSupplyChainTradeLineItem', [
    element('ram:AssociatedDocumentLineDocument', [textElement('ram:LineID', String(index + 1))]),
    element('ram:SpecifiedTradeProduct', [textElement('ram:Name', line.name)]),
    element('ram:SpecifiedLineTradeAgreement', [
      element('ram:NetPriceProductTradePrice', [textElement('ram:ChargeAmount', amount(line.priceCents))]),
    ]),
    element('ram:SpecifiedLineTradeDelivery', [textElement('ram:BilledQuantity', line.quantity, { unitCode: line.unitCode })]),
    element('ram:SpecifiedLineTradeSettlement', [
      categoryTax('ram:ApplicableTradeTax', category),
      element('ram:SpecifiedTradeSettlementLineMonetarySummation', [textElement('ram:LineTotalAmount', amount(line.amountCents))]),
    ]),
  ]);
}

interface PartyDetails {
  name: string;
  street?: string;
  postcode?: string;
  city?: string;
  country: string;
  electronicAddress?: string;
  /** The identifier of the party as a legal person. */
  legalRegistration?: string;
  contact?: XmlElement;
  taxRegistrations?: XmlElement[];
}

/** Up to three address lines: the street's own line breaks, the rest joined on the third. */
function addressLines(street: string | undefined): XmlElement[] {
  const parts = (street ?? '').split(/\r\n|\r|\n/).map((part) => part.trim()).filter(Boolean);
  const kept = [...parts.slice(0, 2), parts.slice(2).join(', ')];
  return ['ram:LineOne', 'ram:LineTwo', 'ram:LineThree'].flatMap((name, at) => (kept[at] ? [textElement(name, kept[at])] : []));
}

function party(name: string, details: PartyDetails): XmlElement {
  const electronic = parseElectronicAddress(details.electronicAddress ?? '');
  return element(name, [
    textElement('ram:Name', details.name.trim()),
    details.legalRegistration ? element('ram:SpecifiedLegalOrganization', [textElement('ram:ID', details.legalRegistration)]) : undefined,
    details.contact,
    element('ram:PostalTradeAddress', [
      optionalText('ram:PostcodeCode', details.postcode?.trim()),
      ...addressLines(details.street),
      optionalText('ram:CityName', details.city?.trim()),
      textElement('ram:CountryID', countryCode(details.country) ?? ''),
    ]),
    electronic && element('ram:URIUniversalCommunication', [textElement('ram:URIID', electronic.id, { schemeID: electronic.scheme })]),
    ...(details.taxRegistrations ?? []),
  ]);
}

function taxRegistration(id: string, scheme: 'VA' | 'FC'): XmlElement {
  return element('ram:SpecifiedTaxRegistration', [textElement('ram:ID', id, { schemeID: scheme })]);
}

/**
 * How the business is identified. A VAT ID is named as such, except outside the scope
 * of VAT, where none may be; any other tax number, a non-EU one too, is its tax
 * registration and never a VAT ID (BR-CO-09). Without a VAT ID, the tax ID also
 * identifies the business as a legal person, since a buyer must be able to tell
 * sellers apart by one of those identifiers.
 */
function sellerIdentifiers(data: EInvoiceData): Pick<PartyDetails, 'legalRegistration' | 'taxRegistrations'> {
  const taxId = readTaxId(data.business.taxID);
  if (!taxId) return {};
  if (taxId.kind === 'vat' && data.treatment !== 'O') return { taxRegistrations: [taxRegistration(taxId.id, 'VA')] };
  return { legalRegistration: taxId.id, taxRegistrations: taxId.kind === 'vat' ? [] : [taxRegistration(taxId.id, 'FC')] };
}

function sellerContact(data: EInvoiceData): XmlElement | undefined {
  const phone = data.business.phone?.trim();
  const email = data.business.email.trim();
  if (!phone && !email) return undefined;
  return element('ram:DefinedTradeContact', [
    textElement('ram:PersonName', data.business.name.trim()),
    phone ? element('ram:TelephoneUniversalCommunication', [textElement('ram:CompleteNumber', phone)]) : undefined,
    email ? element('ram:EmailURIUniversalCommunication', [textElement('ram:URIID', email)]) : undefined,
  ]);
}

function agreement(data: EInvoiceData): XmlElement {
  const { business, billTo } = data;
  // The buyer has no tax registration of other kinds in EN 16931: another tax number is left out.
  const buyerVatId = vatIdOf(billTo.taxID);
  return element('ram:ApplicableHeaderTradeAgreement', [
    optionalText('ram:BuyerReference', data.reference),
    party('ram:SellerTradeParty', {
      ...business,
      country: businessCountry(data),
      contact: sellerContact(data),
      ...sellerIdentifiers(data),
    }),
    party('ram:BuyerTradeParty', {
      ...billTo,
      country: billTo.country ?? '',
      taxRegistrations: buyerVatId && data.treatment !== 'O' ? [taxRegistration(buyerVatId, 'VA')] : [],
    }),
  ]);
}

function paymentMeans(data: EInvoiceData): XmlElement {
  const instructions = data.business.paymentInstructions.trim();
  const found = ibanIn(instructions);
  const iban = found && 'iban' in found ? found.iban : undefined;
  // 58: SEPA credit transfer, 30: other credit transfers, 1: not said.
  const code = iban ? (data.currency === 'EUR' ? '58' : '30') : '1';
  return element('ram:SpecifiedTradeSettlementPaymentMeans', [
    textElement('ram:TypeCode', code),
    optionalText('ram:Information', instructions),
    iban ? element('ram:PayeePartyCreditorFinancialAccount', [textElement('ram:IBANID', iban)]) : undefined,
  ]);
}

function discountReason(data: EInvoiceData): string {
  return data.discount.kind === 'percent' ? `Discount (${formatBasisPoints(data.discount.basisPoints)}%)` : 'Discount';
}

/**
 * The totals as EN 16931 states them. The tax is the base times the rate rounded to
 * the cent, which is what the invoice charges unless it rounds to whole currency units;
 * then the difference to the invoice's total is the rounding amount, so that the amount
 * due stays the printed total.
 */
function summation(data: EInvoiceData): { taxCents: number; roundingCents: number; grandCents: number; baseCents: number } {
  const { totals } = data;
  const baseCents = totals.subtotalCents - totals.discountCents;
  const taxCents = taxAmount(baseCents, data.taxBasisPoints);
  const grandCents = baseCents + taxCents;
  return { taxCents, roundingCents: totals.totalCents - grandCents, grandCents, baseCents };
}

function settlement(data: EInvoiceData, category: TaxCategory): XmlElement {
  const { totals, currency } = data;
  const sums = summation(data);
  return element('ram:ApplicableHeaderTradeSettlement', [
    textElement('ram:PaymentReference', data.number),
    textElement('ram:InvoiceCurrencyCode', currency),
    paymentMeans(data),
    element('ram:ApplicableTradeTax', [
      textElement('ram:CalculatedAmount', amount(sums.taxCents)),
      textElement('ram:TypeCode', 'VAT'),
      optionalText('ram:ExemptionReason', category.exemptionReason),
      textElement('ram:BasisAmount', amount(sums.baseCents)),
      textElement('ram:CategoryCode', category.code),
      optionalText('ram:ExemptionReasonCode', category.exemptionCode),
      textElement('ram:RateApplicablePercent', category.rate ?? '0'),
    ]),
    element('ram:BillingSpecifiedPeriod', [
      date('ram:StartDateTime', data.periodStart),
      date('ram:EndDateTime', Math.max(data.periodStart, data.periodEnd - 1)),
    ]),
    totals.discountCents > 0 &&
      element('ram:SpecifiedTradeAllowanceCharge', [
        element('ram:ChargeIndicator', [textElement('udt:Indicator', 'false')]),
        textElement('ram:ActualAmount', amount(totals.discountCents)),
        textElement('ram:Reason', discountReason(data)),
        categoryTax('ram:CategoryTradeTax', category),
      ]),
    element('ram:SpecifiedTradePaymentTerms', [optionalText('ram:Description', data.terms), date('ram:DueDateDateTime', data.dueDate)]),
    element('ram:SpecifiedTradeSettlementHeaderMonetarySummation', [
      textElement('ram:LineTotalAmount', amount(totals.subtotalCents)),
      textElement('ram:ChargeTotalAmount', amount(0)),
      textElement('ram:AllowanceTotalAmount', amount(totals.discountCents)),
      textElement('ram:TaxBasisTotalAmount', amount(sums.baseCents)),
      textElement('ram:TaxTotalAmount', amount(sums.taxCents), { currencyID: currency }),
      sums.roundingCents !== 0 && textElement('ram:RoundingAmount', amount(sums.roundingCents)),
      textElement('ram:GrandTotalAmount', amount(sums.grandCents)),
      textElement('ram:TotalPrepaidAmount', amount(0)),
      textElement('ram:DuePayableAmount', amount(totals.totalCents)),
    ]),
  ]);
}

function ciiDocument(data: EInvoiceData, format: EInvoiceFormat): XmlElement {
  const category = taxCategory(data);
  return element(
    'rsm:CrossIndustryInvoice',
    [
      element('rsm:ExchangedDocumentContext', [
        format === 'xrechnung' && element('ram:BusinessProcessSpecifiedDocumentContextParameter', [textElement('ram:ID', PEPPOL_BILLING)]),
        element('ram:GuidelineSpecifiedDocumentContextParameter', [textElement('ram:ID', GUIDELINES[format])]),
      ]),
      element('rsm:ExchangedDocument', [
        textElement('ram:ID', data.number.trim()),
        textElement('ram:TypeCode', INVOICE_TYPE),
        date('ram:IssueDateTime', data.issueDate),
        data.notes !== '' && element('ram:IncludedNote', [textElement('ram:Content', data.notes)]),
      ]),
      element('rsm:SupplyChainTradeTransaction', [
        ...invoiceLines(data).map((line, index) => lineItem(line, index, category)),
        agreement(data),
        element('ram:ApplicableHeaderTradeDelivery', []),
        settlement(data, category),
      ]),
    ],
    NAMESPACES,
  );
}

export type EInvoiceResult = { xml: string } | { problems: string[] };

/** The invoice's CII XML in the format, or everything that must be added first. */
export function eInvoiceXml(data: EInvoiceData, format: EInvoiceFormat): EInvoiceResult {
  const problems = eInvoiceProblems(data, format);
  return problems.length > 0 ? { problems } : { xml: xmlDocument(ciiDocument(data, format)) };
}
