// The text of the payment QR code on an invoice: a SEPA credit transfer as banking apps
// read it (the European Payments Council's "BCD" format, version 002, in UTF-8).

import { bicIn, ibanIn } from './einvoice/identifiers';

/** What the payer's banking app fills in. */
export interface CreditTransfer {
  /** The beneficiary, cut to 70 characters. */
  name: string;
  /** Without spaces. */
  iban: string;
  bic?: string;
  amountCents: number;
  /** Shown to both sides with the transfer: the invoice number. */
  remittance: string;
}

/** The largest amount the format carries: 999,999,999.99. */
const MAX_CENTS = 99_999_999_999;

/** The first `count` characters of the text, whole code points. */
function cut(text: string, count: number): string {
  return Array.from(text).slice(0, count).join('');
}

/** One line of the code: a line break would shift every later field. */
function field(text: string): string {
  return text.replace(/\s+/g, ' ').trim();
}

/**
 * The code's text, one field a line, trailing empty fields left off; undefined without a
 * beneficiary's name or with an amount the format cannot carry (none, negative, too large).
 */
export function epcPayload(transfer: CreditTransfer): string | undefined {
  const name = cut(field(transfer.name), 70);
  const cents = transfer.amountCents;
  if (name === '' || !Number.isInteger(cents) || cents < 1 || cents > MAX_CENTS) return undefined;
  const amount = `EUR${Math.floor(cents / 100)}.${String(cents % 100).padStart(2, '0')}`;
  const lines = ['BCD', '002', '1', 'SCT', transfer.bic ?? '', name, transfer.iban, amount, '', '', cut(field(transfer.remittance), 140)];
  return lines.join('\n').replace(/\n+$/, '');
}

export interface InvoicePayment {
  currency: string;
  /** The business's payment instructions, where the IBAN and BIC are found. */
  instructions: string;
  businessName: string;
  totalCents: number;
  number: string;
}

/** The payment QR code's text for an invoice in euros whose payment instructions hold a valid IBAN; undefined for any other. */
export function paymentQrText(payment: InvoicePayment): string | undefined {
  const found = ibanIn(payment.instructions);
  if (payment.currency !== 'EUR' || !found || !('iban' in found)) return undefined;
  return epcPayload({
    name: payment.businessName,
    iban: found.iban,
    bic: bicIn(payment.instructions),
    amountCents: payment.totalCents,
    remittance: payment.number,
  });
}
