// Which characters of an invoice its fonts cannot print.

import { invoiceTexts } from '../core/invoices/invoice-language';
import { invoiceTitle } from '../core/invoices/templates';
import type { InvoiceDocument } from './document';

/** Every text the invoice prints: from its data, and the fixed texts of its language. */
export function documentTexts(document: InvoiceDocument): string[] {
  const { business, billTo, template } = document;
  const texts = invoiceTexts(document.language);
  return [
    ...Object.values(texts),
    document.number,
    document.issueDate,
    document.dueDate,
    document.period,
    ...Object.values(business),
    ...Object.values(billTo),
    ...document.rows.flatMap((row) => Object.values(row)),
    document.subtotal,
    document.discount,
    document.discountLabel ?? '',
    document.tax,
    document.taxLabel ?? '',
    document.total,
    document.vatNote,
    document.paymentInstructions,
    document.notes,
    document.reference,
    document.terms,
    invoiceTitle(template, texts.untitled),
    template.footer.trim(),
  ];
}

/** The characters beyond ASCII, other than white space, that `covers` rejects: each once, in the order met. */
export function uncoveredCharacters(texts: readonly string[], covers: (codePoint: number) => boolean): string[] {
  const found = new Set<string>();
  for (const text of texts) {
    for (const character of text) {
      const codePoint = character.codePointAt(0)!;
      if (codePoint > 0x7e && !/\s/u.test(character) && !covers(codePoint)) found.add(character);
    }
  }
  return [...found];
}

// Scripts written right to left: drawing them needs the line reordered, which the PDF
// writer does not do, so they are never borrowed from the computer's fonts and stay
// reported as missing rather than printed backwards.
const RIGHT_TO_LEFT = /[\p{Script=Arabic}\p{Script=Hebrew}\p{Script=Syriac}\p{Script=Thaana}\p{Script=Nko}\p{Script=Samaritan}\p{Script=Mandaic}\p{Script=Adlam}\p{Script=Hanifi_Rohingya}]/u;

/** Whether a font of the computer may print the character: not right to left, and not half of a broken surrogate pair. */
export function mayBorrow(codePoint: number): boolean {
  const character = String.fromCodePoint(codePoint);
  return !RIGHT_TO_LEFT.test(character) && !/\p{Cs}/u.test(character);
}
