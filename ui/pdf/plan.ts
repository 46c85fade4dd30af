// Which rows go on which page. Every block is measured as it will be drawn, with the
// invoice's fonts, so that rows fill each page down to the footer and the totals stay
// under the last rows whenever they fit there.

import { invoiceTexts } from '../core/invoices/invoice-language';
import { invoiceTitle } from '../core/invoices/templates';
import type { DocumentPage, DocumentRow, InvoiceDocument } from './document';
import { FOOTER_ZONE, LINE, MARGIN, QR_BLOCK, QR_GAP, QR_SIDE, ROW, logoBox, tableColumns, type Columns, type LogoSize } from './geometry';
import type { Weight } from './page-writer';

/** Text as the fonts break and measure it; a typesetter of the invoice's fonts. */
export interface TextMeasure {
  wrapText(text: string, weight: Weight, size: number, width: number, maxLines?: number): string[];
  width(text: string, weight: Weight, size: number): number;
}

const TOLERANCE = 1e-9;
/** Space between the header and the table, and between the table's top and its first row. */
export const HEADER_GAP = 22;
export const TABLE_HEAD = 18;
/** An entry shows at most this many lines of notes, the last cut with "…". */
const NOTE_LINES = 3;
const NOTE_LINE = 11;

/** The size of the letter-spaced title: 22 points, smaller down to 13 while it is wider than 240. */
export function titleSize(title: string, measure: TextMeasure): number {
  const spacing = Array.from(title).length * 1.5;
  let size = 22;
  while (size > 13 && measure.width(title, 'bold', size) + spacing > 240) size -= 0.5;
  return size;
}

/** The lines of an entry's notes in the description column, line breaks read as spaces. */
export function entryNoteLines(row: Extract<DocumentRow, { kind: 'entry' }>, measure: TextMeasure, columns: Columns): string[] {
  const notes = row.notes.replace(/\r\n|\r|\n/g, ' ') || '—';
  return measure.wrapText(notes, 'regular', 9, columns.description - 150, NOTE_LINES);
}

/** One table row of 17 points; an entry grows by 11 points for every further line of its notes. */
export function rowHeight(row: DocumentRow, measure: TextMeasure, columns: Columns): number {
  return row.kind === 'entry' ? ROW + (entryNoteLines(row, measure, columns).length - 1) * NOTE_LINE : ROW;
}

/** Where the first page's header ends: below the business and the title, and then below bill-to and period. */
export function headerBottom(document: InvoiceDocument, measure: TextMeasure, logo?: LogoSize): number {
  const { business, billTo } = document;
  const lines = (text: string, width: number) => measure.wrapText(text, 'regular', 10, width).length * LINE;
  const optional = (...texts: string[]) => texts.filter(Boolean).length * LINE;
  const left = MARGIN + (logo ? logoBox(logo).height + 6 : 0) + 16 + lines(business.address, 250) + optional(business.email, business.taxID);
  const right = MARGIN + titleSize(invoiceTitle(document.template, invoiceTexts(document.language).untitled), measure) + 5 + 14 + (document.reference ? 13 : 0) + 2 * 13;
  const labels = Math.max(left, right) + 18;
  const bill = labels + 12 + 14 + lines(billTo.address, 210) + optional(billTo.email, document.billToIdentifier);
  return Math.max(bill, labels + 26);
}

/** The width of the payment details' lines: the closing blocks' width, less the QR code's beside them. */
export function paymentTextWidth(document: InvoiceDocument, pageWidth: number): number {
  return pageWidth - 2 * MARGIN - (document.paymentQr ? QR_SIDE + QR_GAP : 0);
}

/** The payment block from its label down: the label and its lines, or the QR code and "Scan to pay" when they are taller. */
export function paymentBlockHeight(document: InvoiceDocument, lineCount: number): number {
  const text = 11 + lineCount * LINE;
  return document.paymentQr ? Math.max(text, QR_BLOCK) : text;
}

/** The totals from the gap above their rule to the last line of the closing blocks, every line of them shown. */
export function totalsHeight(document: InvoiceDocument, measure: TextMeasure, pageWidth: number): number {
  const amounts = 14 + 18 + 14 * (1 + (document.discountLabel ? 1 : 0) + (document.taxLabel ? 1 : 0)) + 16;
  const blocks = [document.vatNote, document.notes, document.terms].filter(Boolean);
  const width = pageWidth - 2 * MARGIN;
  const texts = blocks.reduce((sum, text) => sum + 18 + 11 + measure.wrapText(text, 'regular', 10, width).length * LINE, amounts);
  const payment = document.paymentInstructions;
  if (!payment) return texts;
  return texts + 18 + paymentBlockHeight(document, measure.wrapText(payment, 'regular', 10, paymentTextWidth(document, pageWidth)).length);
}

export interface PlannedPage {
  rows: DocumentRow[];
  /** The rows' heights together. */
  height: number;
}

/**
 * Fills pages row by row, the first with `room.first` points for rows and later ones with
 * `room.later`. A project row that would end a page right before its first entry moves to
 * the next page with it. The first page keeps no row when its header leaves room for none.
 */
export function paginateRows(rows: readonly DocumentRow[], heightOf: (row: DocumentRow) => number, room: { first: number; later: number }): PlannedPage[] {
  const pages: PlannedPage[] = [{ rows: [], height: 0 }];
  for (const row of rows) {
    let page = pages.at(-1)!;
    const height = heightOf(row);
    const capacity = pages.length === 1 ? room.first : room.later;
    if (page.height + height > capacity + TOLERANCE && (page.rows.length > 0 || pages.length === 1)) {
      const closed = page;
      page = { rows: [], height: 0 };
      pages.push(page);
      if (row.kind === 'entry' && closed.rows.length > 1 && closed.rows.at(-1)!.kind === 'project') {
        const project = closed.rows.pop()!;
        closed.height -= heightOf(project);
        page.rows.push(project);
        page.height = heightOf(project);
      }
    }
    page.rows.push(row);
    page.height += height;
  }
  return pages;
}

/**
 * The pages of the invoice on paper of the size, measured with the fonts it is drawn in and
 * with the logo as it is drawn. The totals get a page of their own only when they do not fit
 * under the last rows.
 */
export function planPages(document: InvoiceDocument, paper: { width: number; height: number }, measure: TextMeasure, logo?: LogoSize): DocumentPage[] {
  const columns = tableColumns(paper.width, document.template);
  const bottom = paper.height - FOOTER_ZONE;
  const firstRows = headerBottom(document, measure, logo) + HEADER_GAP + TABLE_HEAD;
  const laterRows = MARGIN + TABLE_HEAD;
  const pages = paginateRows(document.rows, (row) => rowHeight(row, measure, columns), { first: bottom - firstRows, later: bottom - laterRows });
  const last = pages.at(-1)!;
  const rowsEnd = (pages.length === 1 ? firstRows : laterRows) + last.height;
  if (rowsEnd + totalsHeight(document, measure, paper.width) > bottom + TOLERANCE) pages.push({ rows: [], height: 0 });
  return pages.map((page, index) => ({ index, count: pages.length, rows: page.rows }));
}
