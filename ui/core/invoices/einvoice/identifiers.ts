// The identifiers an e-invoice carries, read from what the user typed: an IBAN inside
// free payment instructions, VAT IDs and other tax numbers, and electronic addresses.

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

/**
 * A BIC labelled as one ("BIC: …", "SWIFT …", "BIC/SWIFT code: …"): four letters of the
 * bank, a country, two characters of place and maybe three of branch, typed in capitals,
 * since in lower case ordinary words after the label ("SWIFT payments") would pass too.
 */
const BIC_PATTERN = /\b(?:BIC|SWIFT)(?:\s*\/\s*(?:BIC|SWIFT))?(?:[\s-]*code)?\s*:?\s*([A-Z]{4}([A-Z]{2})[A-Z0-9]{2}(?:[A-Z0-9]{3})?)(?![\p{L}\p{N}])/giu;

/** The first labelled BIC in the text whose country exists, or undefined when there is none. */
export function bicIn(text: string): string | undefined {
  for (const [, bic, country] of text.matchAll(BIC_PATTERN)) {
    if (/^[A-Z0-9]+$/.test(bic) && countryCode(country) === country) return bic;
  }
  return undefined;
}

/**
 * The national part of a VAT identifier after its prefix, for each EU member state as VIES
 * checks it: EL is Greece's prefix and XI Northern Ireland's. Any other prefix (VA, GB, CH,
 * US, …) makes no VAT identifier.
 */
const VAT_PATTERNS = new Map<string, RegExp>([
  ['AT', /^U\d{8}$/],
  ['BE', /^[01]\d{9}$/],
  ['BG', /^\d{9,10}$/],
  ['CY', /^\d{8}[A-Z]$/],
  ['CZ', /^\d{8,10}$/],
  ['DE', /^\d{9}$/],
  ['DK', /^\d{8}$/],
  ['EE', /^\d{9}$/],
  ['EL', /^\d{9}$/],
  ['ES', /^[0-9A-Z]\d{7}[0-9A-Z]$/],
  ['FI', /^\d{8}$/],
  ['FR', /^[0-9A-HJ-NP-Z]{2}\d{9}$/],
  ['HR', /^\d{11}$/],
  ['HU', /^\d{8}$/],
  ['IE', /^(?:\d{7}[A-W][A-IW]?|\d[A-Z+*]\d{5}[A-W])$/],
  ['IT', /^\d{11}$/],
  ['LT', /^(?:\d{9}|\d{12})$/],
  ['LU', /^\d{8}$/],
  ['LV', /^\d{11}$/],
  ['MT', /^\d{8}$/],
  ['NL', /^\d{9}B\d{2}$/],
  ['PL', /^\d{10}$/],
  ['PT', /^\d{9}$/],
  ['RO', /^[1-9]\d{1,9}$/],
  ['SE', /^\d{10}01$/],
  ['SI', /^\d{8}$/],
  ['SK', /^\d{10}$/],
  ['XI', /^(?:\d{9}|\d{12}|GD[0-4]\d{2}|HA[5-9]\d{2})$/],
]);

/** A word naming the number, such as "VAT", "USt-IdNr.:", "N° TVA" or "P.IVA": no digits, then a colon or a space. */
const LEADING_WORD = /^[\p{L}.°º'’/-]+(?:\s*:\s*|\s+)/u;

/** The text as a VAT identifier without spaces, points or hyphens, in capitals ("de 123.456.789" gives "DE123456789"), or undefined when it is none. */
function asVatId(text: string): string | undefined {
  const id = text.replace(/[\s.\-]/g, '').toUpperCase();
  return VAT_PATTERNS.get(id.slice(0, 2))?.test(id.slice(2)) ? id : undefined;
}

/** A typed VAT ID or tax number: a VAT identifier, or another tax number as typed. */
export interface TaxId {
  kind: 'vat' | 'other';
  id: string;
}

/**
 * What the typed tax ID is, undefined when blank. It is a VAT identifier when it is one
 * whole or once the words before it are left out ("VAT DE278654132", "USt-IdNr.: DE 278 654 132").
 * Anything else ("EIN 93-1234567", "123/456/78901", "GB123456789") is another tax number,
 * kept as typed apart from its spacing, since its own letters may belong to it ("HRB 12345").
 */
export function readTaxId(typed: string | undefined): TaxId | undefined {
  const text = (typed ?? '').trim().replace(/\s+/g, ' ');
  if (text === '') return undefined;
  for (let rest = text; rest !== ''; ) {
    const id = asVatId(rest);
    if (id) return { kind: 'vat', id };
    const word = LEADING_WORD.exec(rest);
    if (!word) break;
    rest = rest.slice(word[0].length);
  }
  return { kind: 'other', id: text };
}

/** The typed tax ID's VAT identifier, or undefined when it is none. */
export function vatIdOf(typed: string | undefined): string | undefined {
  const taxId = readTaxId(typed);
  return taxId?.kind === 'vat' ? taxId.id : undefined;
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
