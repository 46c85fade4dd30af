import { describe, expect, it } from 'vitest';
import { epcPayload, paymentQrText, type CreditTransfer, type InvoicePayment } from './payment-qr';

const transfer: CreditTransfer = { name: 'Studio Nord', iban: 'DE89370400440532013000', bic: 'COBADEFFXXX', amountCents: 12345, remittance: 'INV-2026-007' };
const lines = (text: string | undefined) => text?.split('\n');

describe('epcPayload', () => {
  it('writes the eleven fields, one a line, purpose and structured reference empty', () => {
    expect(epcPayload(transfer)).toBe('BCD\n002\n1\nSCT\nCOBADEFFXXX\nStudio Nord\nDE89370400440532013000\nEUR123.45\n\n\nINV-2026-007');
  });

  it.each<[string, Partial<CreditTransfer>, Record<number, string>]>([
    ['without a BIC, its line stays empty', { bic: undefined }, { 4: '' }],
    ['one cent', { amountCents: 1 }, { 7: 'EUR0.01' }],
    ['whole euros keep their cents', { amountCents: 100_000 }, { 7: 'EUR1000.00' }],
    ['the largest amount', { amountCents: 99_999_999_999 }, { 7: 'EUR999999999.99' }],
    ['a name of 71 characters is cut to 70', { name: 'N'.repeat(71) }, { 5: 'N'.repeat(70) }],
    ['a name keeps its accents and is cut by characters', { name: 'Ü'.repeat(80) }, { 5: 'Ü'.repeat(70) }],
    ['line breaks and runs of spaces in the name become single spaces', { name: ' Studio\nNord  GmbH ' }, { 5: 'Studio Nord GmbH' }],
    ['a remittance of 141 characters is cut to 140', { remittance: 'R'.repeat(141) }, { 10: 'R'.repeat(140) }],
  ])('%s', (_, changes, expected) => {
    const fields = lines(epcPayload({ ...transfer, ...changes }))!;
    expect(fields).toHaveLength(11);
    for (const [index, value] of Object.entries(expected)) expect(fields[Number(index)]).toBe(value);
  });

  it('ends with the amount when there is no remittance text', () => {
    expect(epcPayload({ ...transfer, remittance: ' ' })).toBe('BCD\n002\n1\nSCT\nCOBADEFFXXX\nStudio Nord\nDE89370400440532013000\nEUR123.45');
  });

  it.each([
    ['no amount', { amountCents: 0 }],
    ['a credit note', { amountCents: -12345 }],
    ['a billion euros', { amountCents: 100_000_000_000 }],
    ['no beneficiary', { name: ' \n ' }],
  ])('makes no code for %s', (_, changes) => {
    expect(epcPayload({ ...transfer, ...changes })).toBeUndefined();
  });
});

describe('paymentQrText', () => {
  const payment: InvoicePayment = {
    currency: 'EUR',
    instructions: 'Please transfer to IBAN de89 3704 0044 0532 0130 00, BIC COBADEFFXXX.',
    businessName: 'Studio Nord',
    totalCents: 41450,
    number: 'INV-2026-007',
  };

  it('pays the total to the IBAN and BIC of the payment instructions, quoting the invoice number', () => {
    expect(lines(paymentQrText(payment))).toEqual(['BCD', '002', '1', 'SCT', 'COBADEFFXXX', 'Studio Nord', 'DE89370400440532013000', 'EUR414.50', '', '', 'INV-2026-007']);
  });

  it('leaves the BIC out when the instructions name none', () => {
    expect(lines(paymentQrText({ ...payment, instructions: 'IBAN FR14 2004 1010 0505 0001 3M02 606' }))?.slice(4, 7)).toEqual(['', 'Studio Nord', 'FR1420041010050500013M02606']);
  });

  it.each([
    ['in dollars', { currency: 'USD' }],
    ['with an IBAN that fails its checksum', { instructions: 'IBAN DE89 3704 0044 0532 0130 01' }],
    ['without an IBAN', { instructions: 'Pay by card' }],
    ['of nothing to pay', { totalCents: 0 }],
  ])('makes no code for an invoice %s', (_, changes) => {
    expect(paymentQrText({ ...payment, ...changes })).toBeUndefined();
  });
});
