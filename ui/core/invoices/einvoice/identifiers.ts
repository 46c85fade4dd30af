// The identifiers an e-invoice carries, read from what the user typed: an IBAN inside
// free payment instructions, VAT IDs and electronic addresses.

/** An IBAN typed whole or in groups of four, in any case. */
const IBAN_PATTERN = /\b[A-Z]{2}\d{2}(?:(?: ?[A-Z0-9]{4}){2,7}(?: ?[A-Z0-9]{1,4})?|[A-Z0-9]{11,30})\b/gi;

function hasValidChecksum(iban: string): boolean {
  const rearranged = iban.slice(4) + iban.slice(0, 4);
  const digits = rearranged.replace(/[A-Z]/g, (letter) => String(letter.charCodeAt(0) - 55));
  return BigInt(digits) % 97n === 1n;
}

export type IbanSearch = { iban: string } | { invalid: string } | undefined;

/**
 * The first IBAN in the text, without spaces and in capitals; when the only candidates
 * fail the checksum, the first of them as typed, so that a typo is reported rather
 * than silently leaving the invoice without a payment account.
 */
export function ibanIn(text: string): IbanSearch {
  let invalid: string | undefined;
  for (const [typed] of text.matchAll(IBAN_PATTERN)) {
    const iban = typed.replace(/ /g, '').toUpperCase();
    if (iban.length >= 15 && iban.length <= 34 && hasValidChecksum(iban)) return { iban };
    invalid ??= typed;
  }
  return invalid === undefined ? undefined : { invalid };
}

/** The ID without spaces, points or dashes, in capitals ("de 123.456.789" gives "DE123456789"). */
export function normaliseTaxId(typed: string): string {
  return typed.replace(/[\s.\-]/g, '').toUpperCase();
}

/** Whether a normalised tax ID is a VAT ID (a country prefix, then 2 to 13 characters) rather than a national tax number. */
export function isVatId(taxId: string): boolean {
  return /^[A-Z]{2}[0-9A-Z+*]{2,13}$/.test(taxId);
}

export interface ElectronicAddress {
  /** The scheme of the identifier: "EM" for an e-mail address, else a four-digit code ("0204", "0088"). */
  scheme: string;
  id: string;
}

/** An e-mail address, or a four-digit scheme code, a colon and an identifier; undefined for anything else. */
export function parseElectronicAddress(typed: string): ElectronicAddress | undefined {
  const text = typed.trim();
  const coded = /^(\d{4}):(\S+)$/.exec(text);
  if (coded) return { scheme: coded[1], id: coded[2] };
  if (/^[^\s@]+@[^\s@]+\.[^\s@]+$/.test(text)) return { scheme: 'EM', id: text };
  return undefined;
}

const regionNames = new Intl.DisplayNames(['en'], { type: 'region', fallback: 'none' });

/** Codes Intl names that are not countries: user-assigned ones (but XI, Northern Ireland, which invoices use) and groups. */
const NOT_COUNTRIES = /^(AA|Q[M-Z]|X[A-HJ-Z]|ZZ|EU|EZ|UN)$/;

/** The typed country as an ISO 3166 code in capitals, or undefined when it is none. */
export function countryCode(typed: string): string | undefined {
  const code = typed.trim().toUpperCase();
  if (!/^[A-Z]{2}$/.test(code) || NOT_COUNTRIES.test(code)) return undefined;
  return code === 'XI' || regionNames.of(code) !== undefined ? code : undefined;
}
