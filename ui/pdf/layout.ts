// Where everything stands on an invoice page, in points on Letter or A4 paper: the header
// with business, title and bill-to on the first page, the table on every page with rows,
// the totals and closing blocks on the last, and the footer on all.

import { fill, invoiceTexts, type InvoiceTexts } from '../core/invoices/invoice-language';
import { invoiceTitle } from '../core/invoices/templates';
import type { DocumentPage, DocumentRow, InvoiceDocument } from './document';
import { AMOUNT_WIDTH, FOOTER_ZONE, HOURS_WIDTH, LINE, MARGIN, QR_BLOCK, QR_SIDE, RATE_WIDTH, logoBox, tableColumns, type Columns, type LogoSize } from './geometry';
import { BLACK, GREY, LIGHT_GREY, linesThatFit, type Colour, type Face, type PageWriter } from './page-writer';
import { HEADER_GAP, TABLE_HEAD, entryNoteLines, paymentBlockHeight, paymentTextWidth, rowHeight, titleSize } from './plan';
import { qrModules } from './qr-code';

const PERIOD_X = 278;
const INK = '#16161C';
// The 8-point labels' letter spacing: just under a tenth of their size, the gap at which
// text extraction (pdftotext) starts a new word; at exactly 0.8 rounding splits "BI LL TO".
const LABEL_SPACING = 0.79;
const LABEL_SIZE = 8;

/** The template's accent as a colour; black when it is not hexadecimal. */
export function accentColour(accentHex: string): Colour {
  const digits = accentHex.replace('#', '');
  if (!/^[0-9a-f]{1,6}$/i.test(digits)) return BLACK;
  const value = parseInt(digits, 16);
  return [(value >> 16) / 255, ((value >> 8) & 0xff) / 255, (value & 0xff) / 255];
}

type Writer = PageWriter<Face>;

interface Page {
  width: number;
  height: number;
  right: number;
}

/** The business on the left, the title and dates on the right, then bill-to and period; returns its bottom, which the plan's `headerBottom` measures. */
function drawHeader(w: Writer, page: Page, document: InvoiceDocument, texts: InvoiceTexts, logo: LogoSize | undefined): number {
  let left = MARGIN;
  if (logo) {
    const box = logoBox(logo);
    w.logo(MARGIN, MARGIN, box.width, box.height);
    left += box.height + 6;
  }
  const { business, billTo } = document;
  const name = w.fitText(business.name || ' ', 'semibold', 13, 250);
  w.text(name.text, MARGIN, left, 'semibold', name.size);
  left += 16;
  for (const line of w.wrapText(business.address, 'regular', 10, 250)) {
    w.text(line, MARGIN, left, 'regular', 10);
    left += LINE;
  }
  if (business.email) {
    const email = w.fitText(business.email, 'regular', 10, 250);
    w.text(email.text, MARGIN, left, 'regular', email.size, GREY);
    left += LINE;
  }
  if (business.taxID) {
    w.text(fill(texts.taxId, { id: business.taxID }), MARGIN, left, 'regular', 10, GREY);
    left += LINE;
  }

  const title = invoiceTitle(document.template, texts.untitled);
  const spacing = Array.from(title).length * 1.5;
  const size = titleSize(title, w);
  w.text(title, page.right - w.width(title, 'bold', size) - spacing, MARGIN, 'bold', size, accentColour(document.template.accentHex), 1.5);
  let right = MARGIN + size + 5;
  w.right(document.number, page.right, right, 'semibold', 11);
  right += 14;
  if (document.reference) {
    w.right(fill(texts.reference, { reference: document.reference }), page.right, right, 'regular', 10, GREY, 220);
    right += 13;
  }
  for (const dateLine of [fill(texts.issued, { date: document.issueDate }), fill(texts.due, { date: document.dueDate })]) {
    w.right(dateLine, page.right, right, 'regular', 10, GREY);
    right += 13;
  }

  const labels = Math.max(left, right) + 18;
  w.text(texts.billTo, MARGIN, labels, 'semibold', LABEL_SIZE, GREY, LABEL_SPACING);
  w.text(texts.period, PERIOD_X, labels, 'semibold', LABEL_SIZE, GREY, LABEL_SPACING);
  let bill = labels + 12;
  const client = w.fitText(billTo.name, 'semibold', 11, 210);
  w.text(client.text, MARGIN, bill, 'semibold', client.size);
  bill += 14;
  for (const line of w.wrapText(billTo.address, 'regular', 10, 210)) {
    w.text(line, MARGIN, bill, 'regular', 10);
    bill += LINE;
  }
  if (billTo.email) {
    const email = w.fitText(billTo.email, 'regular', 10, 210);
    w.text(email.text, MARGIN, bill, 'regular', email.size, GREY);
    bill += LINE;
  }
  if (document.billToIdentifier) {
    const identifier = w.fitText(document.billToIdentifier, 'regular', 10, 210);
    w.text(identifier.text, MARGIN, bill, 'regular', identifier.size, GREY);
    bill += LINE;
  }
  w.text(document.period, PERIOD_X, labels + 12, 'regular', 10);
  return Math.max(bill, labels + 26);
}

function drawRow(w: Writer, columns: Columns, row: DocumentRow, top: number): void {
  const y = top + 4;
  if (row.kind === 'entry') {
    const date = w.fitText(row.date, 'regular', 9, 80);
    w.text(date.text, 62, y, 'regular', date.size, GREY);
    entryNoteLines(row, w, columns).forEach((line, index) => {
      w.text(line, 150, y + index * 11, 'regular', 9, GREY);
    });
    if (columns.hours !== undefined) w.right(row.hours, columns.hours, y, 'regular', 9, GREY);
    return;
  }
  const name = w.fitText(row.name, 'semibold', 10, columns.description - MARGIN);
  w.text(name.text, MARGIN, y, 'semibold', name.size);
  const [measure, price] = row.kind === 'project' ? [row.hours, row.rate] : [row.quantity, row.price];
  if (columns.hours !== undefined) w.right(measure, columns.hours, y, 'regular', 10, BLACK, HOURS_WIDTH);
  if (columns.rate !== undefined) w.right(price, columns.rate, y, 'regular', 10, BLACK, RATE_WIDTH);
  w.right(row.amount, columns.amount, y, 'regular', 10, BLACK, AMOUNT_WIDTH);
}

/** Column labels, the rule under them and the page's rows from top; returns the bottom of the last row. */
function drawTable(w: Writer, page: Page, document: InvoiceDocument, texts: InvoiceTexts, rows: readonly DocumentRow[], top: number): number {
  const columns = tableColumns(page.width, document.template);
  const hasItems = document.rows.some((row) => row.kind === 'item');
  const labelY = top + 5;
  w.text(texts.description, MARGIN, labelY, 'semibold', LABEL_SIZE, GREY, LABEL_SPACING);
  // Beside extra lines the labels name what both kinds of row show; time rows then carry their unit.
  // A label wider than its column, as some languages' are, shrinks to its width.
  if (columns.hours !== undefined) w.right(hasItems ? texts.quantity : texts.hours, columns.hours, labelY, 'semibold', LABEL_SIZE, GREY, HOURS_WIDTH);
  if (columns.rate !== undefined) w.right(hasItems ? texts.unitPrice : texts.rate, columns.rate, labelY, 'semibold', LABEL_SIZE, GREY, RATE_WIDTH);
  w.right(texts.amount, columns.amount, labelY, 'semibold', LABEL_SIZE, GREY, AMOUNT_WIDTH);
  const accentHex = document.template.accentHex;
  w.line(MARGIN, top + 17, page.right, accentHex === INK ? LIGHT_GREY : accentColour(accentHex));
  let y = top + TABLE_HEAD;
  for (const row of rows) {
    drawRow(w, columns, row, y);
    y += rowHeight(row, w, columns);
  }
  return y;
}

/**
 * The caption's size and letter spacing: the labels' where it fits under the code, else smaller, to
 * no less than 6 points, its spacing staying the same share of its size so that its words stay words.
 */
function captionSize(w: Writer, caption: string): { size: number; spacing: number; width: number } {
  const gaps = Array.from(caption).length - 1;
  const measure = (size: number) => {
    const spacing = (LABEL_SPACING * size) / LABEL_SIZE;
    return { size, spacing, width: w.width(caption, 'semibold', size) + spacing * gaps };
  };
  let fitted = measure(LABEL_SIZE);
  while (fitted.size > 6 && fitted.width > QR_SIDE) fitted = measure(fitted.size - 0.25);
  return fitted;
}

/** The payment QR code with its top right corner at (right, top): black modules inside a white quiet zone of four, "Scan to pay" centred under it. */
function drawPaymentQr(w: Writer, text: string, caption: string, right: number, top: number): void {
  const { size, runs } = qrModules(text);
  const module = QR_SIDE / (size + 8);
  const left = right - QR_SIDE + 4 * module;
  for (const run of runs) w.rect(left + run.column * module, top + (4 + run.row) * module, run.length * module, module, BLACK);
  const label = captionSize(w, caption);
  w.text(caption, right - QR_SIDE / 2 - label.width / 2, top + QR_SIDE, 'semibold', label.size, GREY, label.spacing);
}

/** Subtotal to total, then the VAT note, notes, payment instructions and terms, each cut to stop above the footer; uncut, as tall as the plan's `totalsHeight`. */
function drawTotals(w: Writer, page: Page, document: InvoiceDocument, texts: InvoiceTexts, top: number): void {
  let y = top;
  w.line(MARGIN, y, page.right, LIGHT_GREY);
  y += 18;
  const amounts: [string, string][] = [[texts.subtotal, document.subtotal]];
  if (document.discountLabel) amounts.push([document.discountLabel, document.discount]);
  if (document.taxLabel) amounts.push([document.taxLabel, document.tax]);
  for (const [label, value] of amounts) {
    w.right(label, page.right - 114, y, 'regular', 10, GREY);
    w.right(value, page.right, y, 'regular', 10);
    y += 14;
  }
  w.right(texts.total, page.right - 114, y, 'bold', 12);
  w.right(document.total, page.right, y, 'bold', 12, accentColour(document.template.accentHex));
  y += 16;

  const width = page.right - MARGIN;
  const payment = document.paymentInstructions;
  const paymentWidth = paymentTextWidth(document, page.width);
  // The VAT note and the notes leave room for the whole payment block: its label and its lines, or its QR code.
  const paymentHeight = payment ? 18 + paymentBlockHeight(document, w.wrapText(payment, 'regular', 10, paymentWidth, 80).length) : 0;
  const blocks: [kind: 'before payment' | 'payment' | 'after payment', label: string, text: string][] = [
    ['before payment', texts.vatNote, document.vatNote],
    ['before payment', texts.notes, document.notes],
    ['payment', texts.payment, payment],
    ['after payment', texts.terms, document.terms],
  ];
  for (const [kind, label, text] of blocks) {
    const beforePayment = kind === 'before payment' && payment !== '';
    const lines = beforePayment ? Math.max(1, linesThatFit(y + 29 + paymentHeight, page.height)) : linesThatFit(y + 29, page.height);
    if (!text || lines < 1) continue;
    y += 18;
    const top = y;
    w.text(label, MARGIN, y, 'semibold', LABEL_SIZE, GREY, LABEL_SPACING);
    y += 11;
    for (const line of w.wrapText(text, 'regular', 10, kind === 'payment' ? paymentWidth : width, lines)) {
      w.text(line, MARGIN, y, 'regular', 10);
      y += LINE;
    }
    // A code cut by the footer would not scan: it is drawn whole or not at all.
    if (kind === 'payment' && document.paymentQr && top + QR_BLOCK <= page.height - FOOTER_ZONE + 1e-9) {
      drawPaymentQr(w, document.paymentQr, texts.scanToPay, page.right, top);
      y = Math.max(y, top + QR_BLOCK);
    }
  }
}

function drawFooter(w: Writer, page: Page, document: InvoiceDocument, texts: InvoiceTexts, documentPage: DocumentPage): void {
  const y = page.height - 56;
  w.text(document.template.footer.trim(), MARGIN, y, 'regular', 8, GREY);
  const pageLabel = fill(texts.page, { page: documentPage.index + 1, pages: documentPage.count });
  const label = documentPage.count > 1 ? `${document.number} · ${pageLabel}` : pageLabel;
  w.right(label, page.right, y, 'regular', 8, GREY);
}

/** Draws one planned page; the logo is drawn only when it could be embedded. */
export function drawPage(w: Writer, document: InvoiceDocument, documentPage: DocumentPage, logo?: LogoSize): void {
  const { width, height } = w.canvas;
  const page: Page = { width, height, right: width - MARGIN };
  const texts = invoiceTexts(document.language);
  let y = MARGIN;
  if (documentPage.index === 0) y = drawHeader(w, page, document, texts, logo) + HEADER_GAP;
  if (documentPage.rows.length > 0 || documentPage.index === 0) y = drawTable(w, page, document, texts, documentPage.rows, y);
  if (documentPage.index === documentPage.count - 1) drawTotals(w, page, document, texts, y + 14);
  drawFooter(w, page, document, texts, documentPage);
}
