import { describe, expect, it } from 'vitest';
import { makeTemplate } from '../core/invoices/templates';
import type { DocumentRow, InvoiceDocument } from './document';
import { PAPER, tableColumns, type LogoSize } from './geometry';
import { drawPage } from './layout';
import { PageWriter, Typesetter } from './page-writer';
import { paginateRows, planPages, rowHeight } from './plan';
import { RecordingCanvas, recordInvoice, recordingTypeset } from './recording';
import { entryRow, projectRow, projectRows, sampleDocument } from './sample-document';
import { testTypefaces } from './test-typefaces';

const measure = new Typesetter(recordingTypeset(testTypefaces(), 'system').typeset);
const letter = PAPER.letter;

/** Each page as its rows' kinds in short: P project, E entry. */
function kinds(pages: { rows: DocumentRow[] }[]): string[] {
  return pages.map((page) => page.rows.map((row) => (row.kind === 'project' ? 'P' : row.kind === 'entry' ? 'E' : 'I')).join(''));
}

const withClientAddress = (address: string, changes: Partial<InvoiceDocument> = {}) => {
  const document = sampleDocument(changes);
  return { ...document, billTo: { ...document.billTo, address } };
};

describe('row heights, measured in the fonts of the row', () => {
  const classic = tableColumns(letter.width, makeTemplate('c', 'C'));
  const plain = tableColumns(letter.width, makeTemplate('p', 'P', { showsHoursColumn: false, showsRateColumn: false }));

  it.each([
    ['no notes', '', classic, 17],
    ['a short note', 'Checkout page', classic, 17],
    ['a note of 31 characters that fits its line', 'Checkout flow and order e-mails', classic, 17],
    ['a note of two lines', 'Checkout flow, order e-mails and the payment provider', classic, 28],
    ['the same note in a wider column', 'Checkout flow, order e-mails and the payment provider', plain, 17],
    ['600 characters in one word, cut after three lines', 'x'.repeat(600), classic, 39],
    ['a line break read as a space', 'Checkout\npage', classic, 17],
  ])('%s', (_, notes, columns, height) => {
    expect(rowHeight(entryRow(notes), measure, columns)).toBe(height);
  });

  it('a project row is one line whatever its name', () => {
    expect(rowHeight(projectRow('Website '.repeat(30)), measure, classic)).toBe(17);
  });
});

describe('paginateRows', () => {
  it.each([
    // rows, rows of room on the first page → pages; later pages hold 34 rows
    ['PEEPEE', 4, ['PEE', 'PEE']],
    ['PEEPEE', 5, ['PEEPE', 'E']],
    ['PE', 1, ['P', 'E']],
    ['PPPPP', 4, ['PPPP', 'P']],
    ['PE', 0, ['', 'PE']],
    ['E'.repeat(23 + 34), 22, ['E'.repeat(22), 'E'.repeat(34), 'E']],
  ])('%s with room for %i rows on the first page gives %j', (rows, capacity, expected) => {
    const built = Array.from(rows, (kind) => (kind === 'P' ? projectRow() : entryRow()));
    expect(kinds(paginateRows(built, () => 17, { first: capacity * 17, later: 34 * 17 }))).toEqual(expected);
  });

  it('moves a taller project row with its entry and keeps the heights of both pages', () => {
    const rows = [entryRow(), projectRow(), entryRow()];
    const heights = new Map<DocumentRow, number>([[rows[0], 17], [rows[1], 30], [rows[2], 28]]);
    const pages = paginateRows(rows, (row) => heights.get(row)!, { first: 60, later: 100 });
    expect(pages.map((page) => [page.rows.length, page.height])).toEqual([[1, 17], [2, 58]]);
  });
});

describe('planPages', () => {
  const twelve = projectRows(4, 2);
  const fourLines = 'Acme Corporation\nAccounts Payable\n1 Main Street\nSpringfield, IL 62701';

  it.each([
    [
      'eight rows, a four-line client address, a note and two lines of payment details',
      withClientAddress(fourLines, { rows: projectRows(2, 3), notes: 'Thank you for your business.', paymentInstructions: 'IBAN DE00 1234 5678 9012 3456 78\nBIC DEUTDEFFXXX' }),
      ['PEEEPEEE'],
    ],
    ['twelve rows for a client with a tax identifier', sampleDocument({ rows: twelve, billToIdentifier: 'VAT ID: DE123456789' }), ['PEEPEEPEEPEE']],
    ['no rows at all', sampleDocument({ rows: [] }), ['']],
    ['twenty-nine rows fill the first page down to the footer', sampleDocument({ rows: Array.from({ length: 29 }, () => entryRow()) }), ['E'.repeat(29), '']],
    ['sixty rows', sampleDocument({ rows: Array.from({ length: 60 }, () => entryRow()) }), ['E'.repeat(29), 'E'.repeat(31)]],
    [
      'a project row ending the first page moves to its first entry',
      sampleDocument({ rows: [...Array.from({ length: 28 }, () => entryRow()), projectRow(), entryRow()] }),
      ['E'.repeat(28), 'PE'],
    ],
    ['a client name of 200 characters in one word', withClientAddress('', { billTo: { name: 'N'.repeat(200), address: '', email: '', taxID: '' }, rows: twelve }), ['PEEPEEPEEPEE']],
    ['600 characters of notes, in the entries and under the totals', sampleDocument({ rows: Array.from({ length: 6 }, () => entryRow('n'.repeat(600))), notes: 'n'.repeat(600) }), ['E'.repeat(6)]],
    [
      'a business address of 40 lines leaves the first page no room for rows',
      sampleDocument({ rows: Array.from({ length: 10 }, () => entryRow()), business: { ...sampleDocument().business, address: 'Street\n'.repeat(40) } }),
      ['', 'E'.repeat(10)],
    ],
  ])('%s', (_, document, expected) => {
    const pages = planPages(document, letter, measure);
    expect(kinds(pages)).toEqual(expected);
    expect(pages.map((page) => [page.index, page.count])).toEqual(pages.map((_, index) => [index, expected.length]));
  });
});

/** Every row and the totals drawn on one page, as if the plan had put them there. */
function drawnOnOnePage(document: InvoiceDocument, paper: 'letter' | 'a4', logo?: LogoSize): RecordingCanvas {
  const { typeset, names } = recordingTypeset(testTypefaces(), document.template.typeface);
  const canvas = new RecordingCanvas(PAPER[paper].width, PAPER[paper].height, names);
  drawPage(new PageWriter(canvas, typeset), document, { index: 0, count: 1, rows: document.rows }, logo);
  return canvas;
}

/** Whether the closing blocks are drawn whole: none left out, none cut with "…". */
function closingWhole(canvas: RecordingCanvas, document: InvoiceDocument): boolean {
  const texts = canvas.joinedTexts().map((text) => text.text);
  const labels = [document.notes && 'NOTES', document.paymentInstructions && 'PAYMENT', (document.paymentQr ?? '') && 'Scan to pay', document.terms && 'TERMS'].filter(Boolean);
  return labels.every((label) => texts.includes(label)) && !texts.some((text) => text.endsWith('…'));
}

const paymentQr = 'BCD\n002\n1\nSCT\nCOBADEFFXXX\nStudio Nord\nDE89370400440532013000\nEUR414.50\n\n\nINV-2025-007';

describe('the plan agrees with the drawing', () => {
  const notesOf = (lines: number) => Array.from({ length: lines }, (_, line) => `Note line ${line + 1}`).join('\n');
  const logo = { width: 320, height: 88 };

  // Adding lines of notes one by one, the totals move to a page of their own at the first
  // line that drawing them under the rows would cut, and not before.
  it.each<[string, Partial<InvoiceDocument>, 'letter' | 'a4', LogoSize | undefined]>([
    ['twelve rows on Letter', { rows: projectRows(4, 2) }, 'letter', undefined],
    ['twelve rows on A4', { rows: projectRows(4, 2) }, 'a4', undefined],
    ['two-line entries, a logo, a reference and terms', { rows: [projectRow(), ...Array.from({ length: 6 }, () => entryRow('Checkout flow, order e-mails and the payment provider'))], reference: 'PO-1', terms: 'Net 14\nLate fees apply' }, 'letter', logo],
    ['a long title, a tax identifier, a discount and tax, no payment details', { rows: projectRows(3, 3), billToIdentifier: 'VAT ID: DE123456789', discountLabel: 'Discount (10%)', taxLabel: 'VAT (19%)', paymentInstructions: '', template: makeTemplate('t', 'T', { title: 'Statement of professional services rendered' }) }, 'a4', undefined],
    ['a payment QR code taller than the payment details, and terms', { rows: projectRows(4, 2), paymentQr, terms: 'Net 14' }, 'a4', undefined],
    ['payment details taller than the QR code beside them, wrapped in its narrower column', { rows: projectRows(2, 3), paymentQr, paymentInstructions: 'Transfer within 14 days, quoting the invoice number. '.repeat(12) }, 'letter', undefined],
    ['a four-line client address and a wrapped business address', { rows: projectRows(2, 8), business: { ...sampleDocument().business, address: 'Studio Nord GmbH, Hafenstraße 1, Speicher 4, Eingang B, 20457 Hamburg' } }, 'letter', undefined],
  ])('%s', (_, changes, paper, logoSize) => {
    const base = sampleDocument(changes);
    const document = (lines: number) => ({ ...base, notes: notesOf(lines) });
    const pageCount = (lines: number) => planPages(document(lines), PAPER[paper], measure, logoSize).length;
    const first = Array.from({ length: 60 }, (_, lines) => lines + 1).find((lines) => pageCount(lines) === 2)!;
    expect(first).toBeGreaterThan(1);
    expect(closingWhole(drawnOnOnePage(document(first - 1), paper, logoSize), document(first - 1))).toBe(true);
    expect(closingWhole(drawnOnOnePage(document(first), paper, logoSize), document(first))).toBe(false);
    expect(kinds(planPages(document(first), PAPER[paper], measure, logoSize))).toEqual([kinds([base])[0], '']);
  });

  it.each<[string, Partial<InvoiceDocument>, 'letter' | 'a4', LogoSize | undefined]>([
    ['on Letter', {}, 'letter', undefined],
    ['on A4, with a logo and a long client address', { billTo: { ...sampleDocument().billTo, address: 'Accounts Payable\n1 Main Street\nSuite 100\nSpringfield, IL 62701' } }, 'a4', logo],
  ])('rows fill every page down to the footer zone %s', (_, changes, paper, logoSize) => {
    const document = sampleDocument({ ...changes, rows: Array.from({ length: 100 }, () => entryRow()) });
    const bottom = PAPER[paper].height - 62;
    const { canvases } = recordInvoice(document, testTypefaces(), { paper, logo: logoSize });
    for (const canvas of canvases.slice(0, -1)) {
      const lastRowBottom = Math.max(...canvas.joinedTexts().filter((text) => text.x === 62).map((text) => text.y)) - 4 + 17;
      expect(lastRowBottom).toBeLessThanOrEqual(bottom);
      expect(lastRowBottom + 17).toBeGreaterThan(bottom);
    }
  });
});
