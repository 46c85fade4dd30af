// Which rows go on which page. Heights are counted in table rows of 17 points; the header
// and the closing blocks are estimated from their texts, so that planning needs no fonts.

import type { DocumentPage, DocumentRow, InvoiceDocument } from './document';

const FIRST_PAGE_UNITS = 22;
const LATER_PAGE_UNITS = 34;
const TOLERANCE = 1e-9;

function characters(text: string): string[] {
  return Array.from(text);
}

/** Lines an entry's notes take: wide (East Asian or emoji) characters count twice, 30 to a line, 1 to 3 lines. */
export function noteLines(notes: string): number {
  const count = characters(notes).reduce((sum, character) => sum + (isWide(character) ? 2 : 1), 0);
  return Math.min(3, Math.max(1, Math.ceil(count / 30)));
}

function isWide(character: string): boolean {
  return character.codePointAt(0)! >= 0x2e80 || /\p{Emoji_Presentation}/u.test(character);
}

/** An entry row grows by 11 points per extra line of notes; every other row is one unit. */
export function rowUnits(row: DocumentRow): number {
  return row.kind === 'entry' ? 1 + ((noteLines(row.notes) - 1) * 11) / 17 : 1;
}

/** Lines the text would take at about `width` characters a line; 0 for no text. */
export function estimateLines(text: string, width = 90): number {
  if (text === '') return 0;
  return text.split(/\r\n|\r|\n/).reduce((sum, line) => sum + Math.max(1, Math.ceil(characters(line).length / width)), 0);
}

/** 13-point lines as table units. */
function asUnits(lines: number): number {
  return Math.ceil((lines * 13) / 17);
}

function headerUnits(document: InvoiceDocument): number {
  const addressLines = Math.max(estimateLines(document.business.address, 45), estimateLines(document.billTo.address, 45));
  const extras = (document.logo ? 4 : 0) + (document.reference ? 1 : 0) + (document.billToIdentifier ? 1 : 0);
  const lines = Math.max(0, addressLines - 2) + extras;
  return asUnits(lines);
}

function closingUnits(document: InvoiceDocument): number {
  const block = (text: string) => (text ? estimateLines(text) + 2 : 0);
  const lines =
    Math.max(0, estimateLines(document.paymentInstructions) - 2) +
    block(document.vatNote) +
    block(document.notes) +
    block(document.terms) +
    (document.discountLabel ? 1 : 0);
  return asUnits(lines);
}

export interface PlannedPage {
  rows: DocumentRow[];
  units: number;
}

/**
 * Fills pages row by row: the first holds `firstCapacity` units, later ones 34. A project
 * row that would end a page right before its first entry moves to the next page with it.
 */
export function paginateRows(rows: readonly DocumentRow[], firstCapacity: number): PlannedPage[] {
  const pages: PlannedPage[] = [{ rows: [], units: 0 }];
  for (const row of rows) {
    let page = pages.at(-1)!;
    const units = rowUnits(row);
    const capacity = pages.length === 1 ? firstCapacity : LATER_PAGE_UNITS;
    if (page.units + units > capacity + TOLERANCE && page.rows.length > 0) {
      const closed = page;
      page = { rows: [], units: 0 };
      pages.push(page);
      if (row.kind === 'entry' && closed.rows.length > 1 && closed.rows.at(-1)!.kind === 'project') {
        page.rows.push(closed.rows.pop()!);
        closed.units -= 1;
        page.units = 1;
      }
    }
    page.rows.push(row);
    page.units += units;
  }
  return pages;
}

/** The pages of the invoice; the totals get a page of their own when the last one has no room for them. */
export function planPages(document: InvoiceDocument): DocumentPage[] {
  const header = headerUnits(document);
  const pages = paginateRows(document.rows, Math.max(4, FIRST_PAGE_UNITS - header));
  const limit = (pages.length === 1 ? 12 - header : 26) - closingUnits(document);
  if (pages.at(-1)!.units > limit + TOLERANCE) pages.push({ rows: [], units: 0 });
  return pages.map((page, index) => ({ index, count: pages.length, rows: page.rows }));
}
