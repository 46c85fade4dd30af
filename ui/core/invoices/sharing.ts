// How an invoice leaves the program: the e-mail handed to the mail program, the name an
// export proposes, and the warning about characters the PDF cannot print.

import type { InvoiceDocument } from '../../pdf/document';
import { emailTexts, fill, type InvoiceLanguage } from './invoice-language';
import { invoiceFileStem } from './numbering';

/** The e-mail body for the invoice's document, in its language, addressed to the client by name. */
export function emailText(document: InvoiceDocument, clientName: string): string {
  const texts = emailTexts(document.language);
  const name = clientName.trim();
  const lines = [name ? fill(texts.greeting, { name }) : texts.greetingUnnamed, ''];
  lines.push(fill(texts.attached, { number: document.number, total: document.total, due: document.dueDate }));
  if (document.period) lines.push(fill(texts.covers, { period: document.period }));
  if (document.notes) lines.push('', document.notes);
  const instructions = document.paymentInstructions.trim();
  if (instructions) lines.push('', texts.paymentDetails, instructions);
  lines.push('', texts.thanks);
  const business = document.business.name.trim();
  if (business) lines.push(business);
  return lines.join('\n');
}

export function emailSubject(number: string, businessName: string, language: InvoiceLanguage = 'en'): string {
  const texts = emailTexts(language);
  const business = businessName.trim();
  return business ? fill(texts.subject, { number, business }) : fill(texts.subjectUnnamed, { number });
}

/** A mailto: address with every part percent-encoded; an empty recipient leaves it to the user. */
export function mailtoAddress(recipient: string, subject: string, body: string): string {
  return `mailto:${encodeURIComponent(recipient.trim())}?subject=${encodeURIComponent(subject)}&body=${encodeURIComponent(body)}`;
}

/**
 * "<number> <client>.pdf". Characters no file system takes become hyphens, as in the
 * filed copy's name, so a number such as A/1 proposes a file rather than a folder.
 */
export function exportFileName(number: string, clientName: string): string {
  return `${invoiceFileStem(`${number} ${clientName}`.trim())}.pdf`;
}

/** How many missing characters the warning lists. */
const LISTED_CHARACTERS = 24;

/** The warning for characters that print as boxes; undefined when there are none. */
export function missingCharactersWarning(characters: string): string | undefined {
  const all = Array.from(characters);
  if (all.length === 0) return undefined;
  const listed = all.slice(0, LISTED_CHARACTERS).join(' ') + (all.length > LISTED_CHARACTERS ? ' …' : '');
  return `The PDF can't print these characters and shows a box for each: ${listed}. The invoice typefaces cover Latin, Greek and Cyrillic.`;
}
