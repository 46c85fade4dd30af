// The printed invoice as texts: every date, amount and label already formatted in the
// client's invoice language, the invoice's locale and currency, ready to be laid out on pages.

import { formatDate } from '../core/dates';
import { formatDecimalHours } from '../core/durations';
import { readTaxId } from '../core/invoices/einvoice/identifiers';
import { vatNote } from '../core/invoices/einvoice/invoice-page';
import { fill, invoiceTexts, languageLocale, type InvoiceLanguage, type InvoiceTexts } from '../core/invoices/invoice-language';
import { resolveLocale } from '../core/invoices/invoice-locale';
import { paymentQrText } from '../core/invoices/payment-qr';
import { invoiceBillTo, invoiceBusiness, invoiceTemplate } from '../core/invoices/snapshots';
import { makeTemplate } from '../core/invoices/templates';
import { invoiceCurrency, invoiceDiscount, invoiceTotals, type Discount, type InvoiceTotals } from '../core/invoices/totals';
import { formatBasisPoints, formatMoney } from '../core/money';
import type { BillTo, Invoice, Profile, Store, Template } from '../core/store-types';

export type DocumentRow =
  | { kind: 'project'; name: string; hours: string; rate: string; amount: string }
  | { kind: 'entry'; date: string; notes: string; hours: string }
  | { kind: 'item'; name: string; quantity: string; price: string; amount: string };

export interface DocumentParty {
  name: string;
  address: string;
  email: string;
  taxID: string;
}

export interface InvoiceDocument {
  /** The language of its fixed texts, which `invoiceTexts` gives. */
  language: InvoiceLanguage;
  number: string;
  issueDate: string;
  dueDate: string;
  period: string;
  business: DocumentParty;
  billTo: DocumentParty;
  /** The client's tax identifier as printed: "VAT ID: …" or "Tax ID: …" in the invoice's language; empty without one. */
  billToIdentifier: string;
  rows: DocumentRow[];
  subtotal: string;
  discount: string;
  /** Absent when there is no discount. */
  discountLabel?: string;
  tax: string;
  /** Absent when the tax rate is 0. */
  taxLabel?: string;
  total: string;
  /** Why no VAT is charged; empty at the standard rate. */
  vatNote: string;
  paymentInstructions: string;
  /** The text of the QR code beside the payment instructions; absent when the invoice shows none. */
  paymentQr?: string;
  notes: string;
  reference: string;
  terms: string;
  template: Template;
  logo?: Uint8Array;
}

export interface DocumentPage {
  index: number;
  count: number;
  rows: DocumentRow[];
}

export interface InvoiceDocumentInput {
  totals: InvoiceTotals;
  number: string;
  issueDate: number;
  dueDate: number;
  periodStart: number;
  /** Exclusive. */
  periodEnd: number;
  taxBasisPoints: number;
  currency: string;
  business: Profile;
  /** Its invoice language is the document's; none is English. */
  billTo: BillTo;
  notes: string;
  showsEntryDetails?: boolean;
  /** The user's locale, which English invoices follow; other languages have their own. */
  locale?: string;
  template?: Template;
  reference?: string;
  discount?: Discount;
  vatNote?: string;
  logo?: Uint8Array;
}

/** The locale's decimal sign: "," in de-DE. */
function decimalSign(locale: string): string {
  return new Intl.NumberFormat(locale).formatToParts(1.5).find((part) => part.type === 'decimal')?.value ?? '.';
}

/** Numbers printed in the language's own locale; English invoices keep the decimal point they always had, whatever the user's locale. */
interface Numbers {
  hours(seconds: number): string;
  percent(basisPoints: number): string;
}

function numbersIn(locale: string | undefined): Numbers {
  if (locale === undefined) return { hours: formatDecimalHours, percent: (basisPoints) => `${formatBasisPoints(basisPoints)}%` };
  const sign = decimalSign(locale);
  const percent = new Intl.NumberFormat(locale, { style: 'percent', maximumFractionDigits: 2 });
  return { hours: (seconds) => formatDecimalHours(seconds).replace('.', sign), percent: (basisPoints) => percent.format(basisPoints / 10_000) };
}

/**
 * The rows of the table. Beside extra lines, whose columns read quantity and unit price,
 * time rows say their unit: "5.30 h" and "€110.00/h".
 */
function rows(input: InvoiceDocumentInput, money: (cents: number) => string, date: (time: number) => string, locale: string, numbers: Numbers): DocumentRow[] {
  const quantity = new Intl.NumberFormat(locale, { minimumFractionDigits: 0, maximumFractionDigits: 2 });
  const withUnits = input.totals.extraLines.length > 0;
  const hours = (seconds: number) => numbers.hours(seconds) + (withUnits ? ' h' : '');
  const rate = (cents: number) => money(cents) + (withUnits ? '/h' : '');
  const result: DocumentRow[] = [];
  for (const line of input.totals.lines) {
    result.push({ kind: 'project', name: line.projectName, hours: hours(line.seconds), rate: rate(line.rateCents), amount: money(line.amountCents) });
    if (input.showsEntryDetails === false) continue;
    for (const entry of line.entries) {
      result.push({ kind: 'entry', date: date(entry.date), notes: entry.notes, hours: hours(entry.seconds) });
    }
  }
  for (const extra of input.totals.extraLines) {
    result.push({
      kind: 'item',
      name: extra.description || '—',
      quantity: quantity.format(extra.quantityHundredths / 100),
      price: money(extra.unitPriceCents),
      amount: money(extra.amountCents),
    });
  }
  return result;
}

function discountLabel(discount: Discount | undefined, cents: number, texts: InvoiceTexts, numbers: Numbers): string | undefined {
  if (cents === 0 || !discount || discount.kind === 'none') return undefined;
  return discount.kind === 'percent' ? `${texts.discount} (${numbers.percent(discount.basisPoints)})` : texts.discount;
}

function party({ name, address, email, taxID }: DocumentParty): DocumentParty {
  return { name, address, email, taxID };
}

/** A VAT identifier as the e-invoice reads it, without spaces or points; another tax number as typed. */
function identifierLine(taxID: string, texts: InvoiceTexts): string {
  const taxId = readTaxId(taxID);
  if (!taxId) return '';
  return fill(taxId.kind === 'vat' ? texts.vatId : texts.taxId, { id: taxId.id });
}

/** The tax line's name: the profile's label is the user's word on English invoices; other languages print their own word for VAT. */
function taxName(language: InvoiceLanguage, texts: InvoiceTexts, business: Profile): string {
  return language === 'en' ? business.taxLabel || texts.tax : texts.tax;
}

export function buildInvoiceDocument(input: InvoiceDocumentInput): InvoiceDocument {
  const language = input.billTo.invoiceLanguage ?? 'en';
  const texts = invoiceTexts(language);
  const ownLocale = languageLocale(language);
  const locale = ownLocale ? resolveLocale(input.currency, ownLocale) : (input.locale ?? resolveLocale(input.currency));
  const numbers = numbersIn(ownLocale === undefined ? undefined : locale);
  const money = (cents: number) => formatMoney(cents, input.currency, locale);
  const date = (time: number) => formatDate(time, locale);
  const { totals, business } = input;
  const lastDay = Math.max(input.periodStart, input.periodEnd - 1);
  const template = input.template ?? makeTemplate('classic', 'Classic');
  const paymentQr = template.showsPaymentQr
    ? paymentQrText({ currency: input.currency, instructions: business.paymentInstructions, businessName: business.name, totalCents: totals.totalCents, number: input.number })
    : undefined;
  return {
    language,
    number: input.number,
    issueDate: date(input.issueDate),
    dueDate: date(input.dueDate),
    period: `${date(input.periodStart)} – ${date(lastDay)}`,
    business: party(business),
    billTo: party(input.billTo),
    billToIdentifier: identifierLine(input.billTo.taxID, texts),
    rows: rows(input, money, date, locale, numbers),
    subtotal: money(totals.subtotalCents),
    discount: `\u2212${money(totals.discountCents)}`,
    discountLabel: discountLabel(input.discount, totals.discountCents, texts, numbers),
    tax: money(totals.taxCents),
    taxLabel: input.taxBasisPoints === 0 ? undefined : `${taxName(language, texts, business)} (${numbers.percent(input.taxBasisPoints)})`,
    total: money(totals.totalCents),
    vatNote: (input.vatNote ?? '').trim(),
    paymentInstructions: business.paymentInstructions,
    ...(paymentQr && { paymentQr }),
    notes: input.notes.trim(),
    reference: (input.reference ?? '').trim(),
    terms: (input.template?.terms ?? '').trim(),
    template,
    logo: input.logo,
  };
}

/** The document of a stored invoice, with the business, client and template it shows in its status. */
export function invoiceDocumentFor(store: Store, invoice: Invoice, options: { logo?: Uint8Array; locale?: string } = {}): InvoiceDocument {
  const billTo = invoiceBillTo(store, invoice);
  return buildInvoiceDocument({
    totals: invoiceTotals(store, invoice),
    number: invoice.number,
    issueDate: invoice.issueDate,
    dueDate: invoice.dueDate,
    periodStart: invoice.periodStart,
    periodEnd: invoice.periodEnd,
    taxBasisPoints: invoice.taxRateBasisPoints,
    currency: invoiceCurrency(store, invoice),
    business: invoiceBusiness(store, invoice),
    billTo,
    notes: invoice.notes,
    showsEntryDetails: invoice.showsEntryDetails,
    reference: invoice.reference,
    template: invoiceTemplate(store, invoice),
    discount: invoiceDiscount(invoice),
    vatNote: vatNote(invoice, invoiceTexts(billTo.invoiceLanguage ?? 'en')),
    logo: options.logo,
    locale: options.locale,
  });
}
