// The invoice page's e-invoice parts: the VAT treatment and exemption text in the options,
// the line naming what is still missing, the XML inside the PDF, and the XRechnung export.

import { UserError } from '../../errors';
import { regionOfLocale } from '../../locale';
import type { Invoice, Store, VatTreatment } from '../../store-types';
import { invoiceTexts, type InvoiceTexts } from '../invoice-language';
import { eInvoiceXml } from './cii';
import { eInvoiceData, eInvoiceProblems } from './data';

export const VAT_TREATMENTS: { id: VatTreatment; label: string }[] = [
  { id: 'S', label: 'Standard rate' },
  { id: 'AE', label: 'Reverse charge' },
  { id: 'E', label: 'Exempt small business' },
  { id: 'O', label: 'Outside the scope of VAT' },
];

/** The note printed when the exemption field is left empty, in the invoice's language; an exempt small business must give its own. */
function exemptionTexts(texts: InvoiceTexts): Record<VatTreatment, string> {
  return { S: '', AE: texts.reverseCharge, E: '', O: texts.notSubjectToVat };
}

export const DEFAULT_EXEMPTION_TEXTS = exemptionTexts(invoiceTexts('en'));

export const XRECHNUNG_FILE_NAME = 'xrechnung.xml';

/** Why no VAT is charged, as the invoice prints it: the exemption text as typed, else the language's note; empty at the standard rate. */
export function vatNote(invoice: Invoice, texts = invoiceTexts('en')): string {
  const treatment = invoice.vatTreatment ?? 'S';
  if (treatment === 'S') return '';
  return (invoice.vatExemptionText ?? '').trim() || exemptionTexts(texts)[treatment];
}

/** Whether the invoice's client receives e-invoices. */
export function sendsEInvoice(store: Store, invoice: Invoice): boolean {
  return store.clients.some((client) => client.id === invoice.clientId && client.eInvoicing === true);
}

/** The standard rate is what an invoice without a treatment has, so it is stored as none. */
export function chooseVatTreatment(invoice: Invoice, treatment: VatTreatment): void {
  if (treatment === 'S') delete invoice.vatTreatment;
  else invoice.vatTreatment = treatment;
}

export function typeExemptionText(invoice: Invoice, text: string): void {
  if (text.trim() === '') delete invoice.vatExemptionText;
  else invoice.vatExemptionText = text;
}

/** What keeps the invoice from going out as an e-invoice, one sentence each; empty when nothing does. */
export function eInvoiceMissing(store: Store, invoice: Invoice, region = regionOfLocale()): string[] {
  return eInvoiceProblems(eInvoiceData(store, invoice, region), 'en16931');
}

/**
 * The EN 16931 XML that goes inside the PDF of an e-invoicing client's invoice; nothing for
 * other clients. A draft is refused with every sentence about what is missing, so that such
 * a client never gets a PDF without its XML. Issuing checks the same, so an issued invoice
 * that lacks something was issued before its client received e-invoices: its client block is
 * frozen as it was then, and it stays the plain invoice it was issued as.
 */
export function facturXFile(store: Store, invoice: Invoice, region = regionOfLocale()): Uint8Array | undefined {
  if (!sendsEInvoice(store, invoice)) return undefined;
  const result = eInvoiceXml(eInvoiceData(store, invoice, region), 'en16931');
  if (!('problems' in result)) return new TextEncoder().encode(result.xml);
  if (invoice.status !== 'draft') return undefined;
  throw new UserError(result.problems.join(' '));
}

/** The XRechnung file of the invoice; refused with every sentence about what is missing. */
export function xRechnungFile(store: Store, invoice: Invoice, region = regionOfLocale()): Uint8Array {
  const result = eInvoiceXml(eInvoiceData(store, invoice, region), 'xrechnung');
  if ('problems' in result) throw new UserError(result.problems.join(' '));
  return new TextEncoder().encode(result.xml);
}
