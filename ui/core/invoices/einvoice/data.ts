// What an e-invoice says, gathered from the invoice as it prints, and what is still
// missing before one can be sent.

import { regionOfLocale } from '../../locale';
import type { BillTo, Invoice, Profile, Store, VatTreatment } from '../../document/store-types';
import { invoiceBillTo, invoiceBusiness, invoiceTemplate } from '../snapshots';
import { invoiceCurrency, invoiceDiscount, invoiceTotals, type Discount, type InvoiceTotals } from '../totals';
import { countryCode, ibanIn, parseElectronicAddress, readTaxId, vatIdOf } from './identifiers';

/** Factur-X's EN 16931 profile, or XRechnung for German public-sector clients. */
export type EInvoiceFormat = 'en16931' | 'xrechnung';

export interface EInvoiceData {
  number: string;
  issueDate: number;
  dueDate: number;
  periodStart: number;
  /** Exclusive. */
  periodEnd: number;
  currency: string;
  treatment: VatTreatment;
  taxBasisPoints: number;
  exemptionText: string;
  discount: Discount;
  /** The client's reference; a Leitweg-ID for XRechnung. */
  reference: string;
  notes: string;
  /** The template's terms, the invoice's payment terms. */
  terms: string;
  business: Profile;
  /** The business's country when it has none of its own: the region's. */
  defaultCountry: string;
  billTo: BillTo;
  totals: InvoiceTotals;
}

/** The invoice's e-invoice data with the business, client and totals it prints with. */
export function eInvoiceData(store: Store, invoice: Invoice, region = regionOfLocale()): EInvoiceData {
  return {
    number: invoice.number,
    issueDate: invoice.issueDate,
    dueDate: invoice.dueDate,
    periodStart: invoice.periodStart,
    periodEnd: invoice.periodEnd,
    currency: invoiceCurrency(store, invoice),
    treatment: invoice.vatTreatment ?? 'S',
    taxBasisPoints: invoice.taxRateBasisPoints,
    exemptionText: (invoice.vatExemptionText ?? '').trim(),
    discount: invoiceDiscount(invoice),
    reference: invoice.reference.trim(),
    notes: invoice.notes.trim(),
    terms: invoiceTemplate(store, invoice).terms.trim(),
    business: invoiceBusiness(store, invoice),
    defaultCountry: region,
    billTo: invoiceBillTo(store, invoice),
    totals: invoiceTotals(store, invoice),
  };
}

export function businessCountry(data: EInvoiceData): string {
  return data.business.country ?? data.defaultCountry;
}

const filled = (text: string | undefined) => (text ?? '').trim() !== '';

/** What each treatment is called in the messages about it. */
const TREATMENT_NAMES: Record<Exclude<VatTreatment, 'S'>, string> = {
  AE: 'a reverse-charge invoice',
  E: 'a VAT-exempt invoice',
  O: 'an invoice outside the scope of VAT',
};

function partyProblems(data: EInvoiceData): string[] {
  const problems: string[] = [];
  const { business, billTo } = data;
  if (!filled(business.name)) problems.push('Add your business name in the Business settings to send an e-invoice.');
  const ownCountry = businessCountry(data);
  if (!filled(ownCountry)) problems.push('Add your country in the Business settings to send an e-invoice.');
  else if (!countryCode(ownCountry)) problems.push('Your country in the Business settings must be a two-letter code such as DE.');
  if (!filled(billTo.name)) problems.push("Add the client's name to send an e-invoice.");
  if (!filled(billTo.country)) problems.push("Add the client's country to send an e-invoice.");
  else if (!countryCode(billTo.country!)) problems.push("The client's country must be a two-letter code such as FR.");
  if (filled(business.electronicAddress) && !parseElectronicAddress(business.electronicAddress!)) {
    problems.push('Your electronic address must be an e-mail address, or a scheme code and an identifier such as 0204:991-12345-67.');
  }
  if (filled(billTo.electronicAddress) && !parseElectronicAddress(billTo.electronicAddress!)) {
    problems.push("The client's electronic address must be an e-mail address, or a scheme code and an identifier such as 0204:991-12345-67.");
  }
  return problems;
}

function taxProblems(data: EInvoiceData): string[] {
  const problems: string[] = [];
  const { treatment } = data;
  if (treatment === 'AE') {
    if (!vatIdOf(data.business.taxID)) problems.push('Add your VAT ID in the Business settings to send a reverse-charge invoice.');
    if (!vatIdOf(data.billTo.taxID)) problems.push("Add the client's VAT ID to send a reverse-charge invoice.");
  } else if (!readTaxId(data.business.taxID)) {
    problems.push('Add your VAT ID or tax number in the Business settings to send an e-invoice.');
  }
  if (treatment !== 'S' && data.taxBasisPoints !== 0) problems.push(`Set the tax rate to 0% for ${TREATMENT_NAMES[treatment]}.`);
  if (treatment === 'E' && data.exemptionText === '') problems.push('Add the exemption text to send a VAT-exempt invoice.');
  return problems;
}

function xRechnungProblems(data: EInvoiceData): string[] {
  const { business, billTo } = data;
  const required: [string | undefined, string][] = [
    [data.reference, "Add the client's Leitweg-ID as the invoice's reference to send an XRechnung."],
    [business.phone, 'Add your phone number in the Business settings to send an XRechnung.'],
    [business.email, 'Add your e-mail address in the Business settings to send an XRechnung.'],
    [business.postcode, 'Add your postcode in the Business settings to send an XRechnung.'],
    [business.city, 'Add your city in the Business settings to send an XRechnung.'],
    [business.electronicAddress, 'Add your electronic address in the Business settings to send an XRechnung.'],
    [billTo.postcode, "Add the client's postcode to send an XRechnung."],
    [billTo.city, "Add the client's city to send an XRechnung."],
    [billTo.electronicAddress, "Add the client's electronic address to send an XRechnung."],
  ];
  return required.filter(([value]) => !filled(value)).map(([, message]) => message);
}

/** Everything that keeps the invoice from being sent as an e-invoice in the format, in the order to fix it; empty when nothing does. */
export function eInvoiceProblems(data: EInvoiceData, format: EInvoiceFormat): string[] {
  const problems: string[] = [];
  if (!filled(data.number)) problems.push('Give the invoice a number to send an e-invoice.');
  if (data.totals.lines.length + data.totals.extraLines.length === 0) problems.push('Add at least one line to send an e-invoice.');
  // Every line names its item (BR-25); the items are numbered as the invoice options number them.
  data.totals.extraLines.forEach((line, index) => {
    if (!filled(line.description)) problems.push(`Add a description to extra item ${index + 1} to send an e-invoice.`);
  });
  problems.push(...partyProblems(data), ...taxProblems(data));
  const iban = ibanIn(data.business.paymentInstructions);
  if (iban && 'invalid' in iban) problems.push(`The IBAN ${iban.invalid} in your payment instructions is not valid.`);
  if (format === 'xrechnung') problems.push(...xRechnungProblems(data));
  return problems;
}

/** Whether the business settings need to ask for e-invoice details: some client receives e-invoices. */
export function eInvoicingInUse(store: Store): boolean {
  return store.clients.some((client) => client.eInvoicing === true);
}

export type BusinessEInvoiceDetail = 'country' | 'postcode' | 'city' | 'street' | 'phone' | 'electronicAddress';

/** Stores a typed detail of the business; a blank one is removed, so the country falls back to the region's. */
export function setBusinessDetail(profile: Profile, field: BusinessEInvoiceDetail, typed: string): void {
  const text = field === 'country' ? typed.trim().toUpperCase() : typed;
  if (text.trim() === '') delete profile[field];
  else profile[field] = text;
}
