import { readFileSync } from 'node:fs';
import { describe, expect, it } from 'vitest';
import { fill, INVOICE_LANGUAGE_CODES, invoiceTexts, type InvoiceLanguage } from '../core/invoices/invoice-language';
import { makeTemplate } from '../core/invoices/templates';
import type { Typeface } from '../core/store-types';
import type { InvoiceDocument } from './document';
import { FontMetrics } from './font-metrics';
import { tableColumns } from './geometry';
import { accentColour, drawPage } from './layout';
import { BLACK, GREY, LIGHT_GREY, PageWriter } from './page-writer';
import { qrModules } from './qr-code';
import { RecordingCanvas, recordInvoice, recordingTypeset, type DrawnText, type RecordingOptions } from './recording';
import { entryRow, itemRow, projectRow, projectRows, sampleDocument } from './sample-document';
import { testTypefaces } from './test-typefaces';

function record(document: InvoiceDocument, options?: RecordingOptions) {
  return recordInvoice(document, testTypefaces(), options).canvases;
}

/** The drawn text that reads exactly `text`; fails when there is none. */
function drawn(canvas: RecordingCanvas, text: string): DrawnText {
  const found = canvas.joinedTexts().find((candidate) => candidate.text === text);
  if (!found) throw new Error(`"${text}" is not drawn; drawn: ${canvas.joinedTexts().map((candidate) => candidate.text).join(' | ')}`);
  return found;
}

function texts(canvas: RecordingCanvas): string[] {
  return canvas.joinedTexts().map((text) => text.text);
}

const right = (text: DrawnText) => text.x + text.width;

describe('the worked positions on Letter', () => {
  const [page] = record(sampleDocument());

  it.each([
    ['Studio Nord', 48],
    ['Tax ID: DE123456789', 101.5], // the left column ends at 114
    ['INVOICE', 48],
    ['INV-2025-007', 75],
    ['Due Mar 17, 2026', 102], // the right column ends at 115
    ['BILL TO', 133],
    ['PERIOD', 133],
    ['Acme Corporation', 145],
    ['Feb 1, 2026 – Feb 28, 2026', 145],
    ['billing@acme.test', 184], // the header ends at 196.5
    ['DESCRIPTION', 223.5],
    ['AMOUNT', 223.5],
    ['Website', 240.5], // the first row starts at 236.5
    ['Checkout page', 257.5],
    ['Page 1 of 1', 736],
  ])('"%s" stands at %s', (text, y) => {
    expect(drawn(page, text).y).toBe(y);
  });

  it('puts the rule under the column labels and right-aligns the right column at 564', () => {
    expect(page.rects[0]).toEqual({ x: 48, y: 235.5, width: 516, height: 1, colour: LIGHT_GREY });
    for (const text of ['INV-2025-007', 'AMOUNT', '$294.50', 'Page 1 of 1']) expect(right(drawn(page, text))).toBeCloseTo(564, 6);
    expect(right(drawn(page, 'HOURS'))).toBeCloseTo(378, 6);
    expect(right(drawn(page, 'RATE'))).toBeCloseTo(466, 6);
    expect([drawn(page, 'PERIOD').x, drawn(page, 'Mar 3, 2026').x, drawn(page, 'Checkout page').x]).toEqual([278, 62, 150]);
  });

  it('draws the title at 22 points, letter-spaced, in the accent, ending 1.5 points of spacing before R', () => {
    const title = drawn(page, 'INVOICE');
    expect([title.size, title.colour]).toEqual([22, [22 / 255, 22 / 255, 28 / 255]]);
    expect(right(title)).toBeCloseTo(564 - 1.5, 6);
  });

  it.each([
    ['INVOICE', 1.5],
    ['BILL TO', 0.79],
    ['PERIOD', 0.79],
    ['DESCRIPTION', 0.79],
    ['PAYMENT', 0.79],
  ])('draws the letter-spaced "%s" as one text spaced by %s', (label, spacing) => {
    expect(page.texts.filter((text) => text.text === label).map((text) => text.spacing)).toEqual([spacing]);
  });

  it('puts the totals 14 points under the last row', () => {
    // Three rows from 236.5 end at 287.5; the rule stands at 301.5 and Subtotal 18 points lower.
    expect(page.rects[1]).toMatchObject({ y: 301.5, colour: LIGHT_GREY });
    expect([drawn(page, 'Subtotal').y, drawn(page, 'Total').y, drawn(page, 'PAYMENT').y]).toEqual([319.5, 333.5, 367.5]);
  });
});

describe('the client’s tax identifier', () => {
  it('takes a grey line under the email, moving the table down by that line', () => {
    const [page] = record(sampleDocument({ billToIdentifier: 'VAT ID: FR40303265045' }));
    expect(drawn(page, 'VAT ID: FR40303265045')).toMatchObject({ x: 48, y: 196.5, size: 10, colour: GREY });
    expect([drawn(page, 'DESCRIPTION').y, drawn(page, 'Website').y]).toEqual([223.5 + 12.5, 240.5 + 12.5]);
  });
});

describe('pages', () => {
  it('a logo, a reference and long notes push the totals onto a page of their own', () => {
    const document = sampleDocument({ rows: projectRows(8, 2), logo: new Uint8Array(1), reference: 'PO-1', notes: 'Notes '.repeat(70) });
    const [first, second] = record(document, { logo: { width: 320, height: 88 } });
    expect(first.logos).toEqual([{ x: 48, y: 48, width: 160, height: 44, colour: [0, 0, 0] }]);
    expect(drawn(first, 'Studio Nord').y).toBe(98);
    expect(drawn(first, 'Ref: PO-1').y).toBe(89);
    expect(texts(first)).not.toContain('Total');
    expect(drawn(first, 'INV-2025-007 · Page 1 of 2').y).toBe(736);
    expect(texts(second)).not.toContain('DESCRIPTION');
    expect(drawn(second, 'Total').y).toBe(48 + 14 + 18 + 14);
    expect(texts(second)).toContain('INV-2025-007 · Page 2 of 2');
  });

  it('repeats the table head on a later page, which starts at the top margin, with the project row moved to its entry', () => {
    // 28 entry rows and a project row fill the first page down to the footer; the project's entry does not fit.
    const rows = [...Array.from({ length: 28 }, () => entryRow()), projectRow('Moved'), entryRow('First of Moved')];
    const [, second] = record(sampleDocument({ rows }));
    expect(texts(second).slice(0, 6)).toEqual(['DESCRIPTION', 'HOURS', 'RATE', 'AMOUNT', 'Moved', '3.10']);
    expect([drawn(second, 'DESCRIPTION').y, drawn(second, 'Moved').y, drawn(second, 'First of Moved').y]).toEqual([53, 70, 87]);
  });

  it('a small logo is enlarged to the 44-point height', () => {
    const [page] = record(sampleDocument(), { logo: { width: 20, height: 20 } });
    expect(page.logos[0]).toMatchObject({ width: 44, height: 44 });
    expect(drawn(page, 'Studio Nord').y).toBe(98);
  });
});

describe('columns', () => {
  it('beside an extra line the columns read QUANTITY and UNIT PRICE, over time rows that name their unit at full size', () => {
    const [page] = record(sampleDocument({ rows: [{ ...projectRow(), hours: '15.30 h', rate: '€1,110.00/h' }, { ...entryRow(), hours: '1.10 h' }, itemRow()] }));
    expect(texts(page)).toEqual(expect.arrayContaining(['QUANTITY', 'UNIT PRICE', 'Hosting', '1', '$120.00']));
    expect(texts(page)).not.toEqual(expect.arrayContaining(['HOURS', 'RATE', 'QTY', 'PRICE']));
    for (const [text, edge] of [['QUANTITY', 378], ['15.30 h', 378], ['1.10 h', 378], ['1', 378], ['UNIT PRICE', 466], ['€1,110.00/h', 466]] as const) {
      expect(right(drawn(page, text))).toBeCloseTo(edge, 6);
    }
    expect([drawn(page, '15.30 h').size, drawn(page, '€1,110.00/h').size]).toEqual([10, 10]);
  });

  it('with both optional columns off only DESCRIPTION and AMOUNT remain and names run to R − 98', () => {
    const template = makeTemplate('plain', 'Plain', { showsHoursColumn: false, showsRateColumn: false });
    const name = 'A project name that goes on and on '.repeat(5);
    const [page] = record(sampleDocument({ template, rows: [projectRow(name), entryRow()] }));
    const head = page.joinedTexts().filter((text) => text.y === 223.5);
    expect(head.map((text) => text.text)).toEqual(['DESCRIPTION', 'AMOUNT']);
    const fitted = page.joinedTexts().find((text) => text.y === 240.5 && text.x === 48)!;
    expect(fitted.text.endsWith('…')).toBe(true);
    expect(right(fitted)).toBeLessThanOrEqual(466);
    expect(right(fitted)).toBeGreaterThan(440);
    expect(texts(page)).not.toContain('3.10');
  });

  it.each([
    ['letter', true, true, { amount: 564, rate: 466, hours: 378, description: 320 }],
    ['letter', true, false, { amount: 564, rate: undefined, hours: 466, description: 408 }],
    ['letter', false, true, { amount: 564, rate: 466, hours: undefined, description: 378 }],
    ['a4', true, true, { amount: 547, rate: 449, hours: 361, description: 303 }],
    ['a4', false, false, { amount: 547, rate: undefined, hours: undefined, description: 449 }],
  ] as const)('%s with hours %s and rate %s', (paper, showsHoursColumn, showsRateColumn, columns) => {
    const template = makeTemplate('t', 'T', { showsHoursColumn, showsRateColumn });
    expect(tableColumns(paper === 'a4' ? 595 : 612, template)).toEqual(columns);
  });
});

describe('colours and typefaces', () => {
  it.each([
    ['#16161C', LIGHT_GREY],
    ['#6C5CE7', [0x6c / 255, 0x5c / 255, 0xe7 / 255]],
    ['#16161c', [0x16 / 255, 0x16 / 255, 0x1c / 255]],
    ['plum', [0, 0, 0]],
  ])('accent %s draws the head rule in %j', (accentHex, colour) => {
    const [page] = record(sampleDocument({ template: makeTemplate('t', 'T', { accentHex }) }));
    expect(page.rects[0].colour).toEqual(colour);
  });

  it('a title too long for 240 points stays at 13 points and reaches further left', () => {
    const [page] = record(sampleDocument({ template: makeTemplate('t', 'T', { title: 'Statement of professional services rendered' }) }));
    const title = drawn(page, 'STATEMENT OF PROFESSIONAL SERVICES RENDERED');
    expect(title.size).toBe(13);
    expect(title.x).toBeLessThan(564 - 240);
    expect(drawn(page, 'INV-2025-007').y).toBe(48 + 13 + 5);
  });

  it('a monospaced invoice prints a narrow no-break space as a plain space', () => {
    const template = makeTemplate('m', 'Mono', { typeface: 'mono' });
    const [page] = record(sampleDocument({ template, total: '1\u202F234,00\u00A0€' }));
    expect(page.texts.find((text) => text.text.includes('234,00'))).toMatchObject({ text: '1 234,00\u00A0€', font: 'mono bold' });
  });

  it('a rounded invoice prints Greek from the sans-serif family of the same weight', () => {
    const template = makeTemplate('r', 'Rounded', { typeface: 'rounded' });
    const [page] = record(sampleDocument({ template, billTo: { name: 'Αθήνα Київ', address: '', email: '', taxID: '' } }));
    const name = page.texts.filter((text) => text.y === 145 && text.x < 278);
    expect(name.map((text) => [text.text, text.font])).toEqual([
      ['Αθήνα', 'system semibold'],
      [' Київ', 'rounded semibold'],
    ]);
  });

  it('wraps text printed from the computer’s fonts at its drawn width', () => {
    const droid = FontMetrics.for(readFileSync('/usr/share/fonts/truetype/droid/DroidSansFallbackFull.ttf'));
    const notes = '東京都港区の新しい事務所のためのウェブサイトの設計と開発';
    const [page] = record(sampleDocument({ rows: [projectRow(), entryRow(notes)] }), { installed: [droid] });
    const lines = page.joinedTexts().filter((text) => text.x === 150);
    expect(lines.map((line) => line.text).join('')).toBe(notes);
    expect(lines.length).toBe(2);
    for (const line of lines) expect(right(line)).toBeLessThanOrEqual(320);
  });

  it('an empty business address still takes one line', () => {
    const document = sampleDocument();
    const [page] = record({ ...document, business: { ...document.business, address: '' } });
    expect(drawn(page, 'hello@studio.test').y).toBe(48 + 16 + 12.5);
  });
});

describe('totals and closing blocks', () => {
  it('shows discount and tax rows only with their labels, and the total in the accent', () => {
    const template = makeTemplate('t', 'T', { accentHex: '#C0392B' });
    const [page] = record(sampleDocument({ template, discountLabel: 'Discount (10%)', discount: '−$41.45', taxLabel: 'VAT (8.25%)', tax: '$30.78', total: '$403.83' }));
    const rows = ['Subtotal', 'Discount (10%)', 'VAT (8.25%)', 'Total'].map((label) => drawn(page, label));
    expect(rows.map((row) => row.y)).toEqual([319.5, 333.5, 347.5, 361.5]);
    expect(rows.map((row) => right(row))).toEqual(rows.map(() => expect.closeTo(450, 6)));
    expect(drawn(page, '$403.83').colour).toEqual([0xc0 / 255, 0x39 / 255, 0x2b / 255]);
    expect(drawn(page, 'Subtotal').colour).toEqual(GREY);
  });

  it('cuts notes, payment and terms with "…" above the footer zone, leaving notes a line before payment', () => {
    const long = 'word '.repeat(2000);
    const page = record(sampleDocument({ notes: long, paymentInstructions: long, terms: long })).at(-1)!;
    const lines = page.joinedTexts().filter((text) => text.x === 48 && text.size === 10);
    expect(lines.at(-1)!.y + 12.5).toBeLessThanOrEqual(792 - 48 - 8 - 6);
    expect(texts(page)).toEqual(expect.arrayContaining(['NOTES', 'PAYMENT']));
    expect(texts(page)).not.toContain('TERMS');
    expect(lines.filter((line) => line.text.endsWith('…')).map((line) => line.y)).toEqual([139, 705.5]);
  });
});

describe('the payment QR code', () => {
  const paymentQr = 'BCD\n002\n1\nSCT\nCOBADEFFXXX\nStudio Nord\nDE89370400440532013000\nEUR414.50\n\n\nINV-2025-007';
  const paymentInstructions = 'Please transfer the amount within 14 days to IBAN DE89 3704 0044 0532 0130 00 at Commerzbank, BIC COBADEFFXXX';
  const modules = (page: RecordingCanvas) => page.rects.filter((rect) => rect.colour === BLACK);
  const bounds = (rects: { x: number; y: number; width: number; height: number }[]) => ({
    left: Math.min(...rects.map((rect) => rect.x)),
    top: Math.min(...rects.map((rect) => rect.y)),
    right: Math.max(...rects.map((rect) => rect.x + rect.width)),
    bottom: Math.max(...rects.map((rect) => rect.y + rect.height)),
  });

  it('stands at the right of the payment details, in a quiet zone of four modules, over "Scan to pay", the terms below both', () => {
    const [page] = record(sampleDocument({ paymentQr, paymentInstructions, terms: 'Net 14' }));
    const top = drawn(page, 'PAYMENT').y;
    const module = 84 / (qrModules(paymentQr).size + 8);
    const code = bounds(modules(page));
    expect(code.left).toBeCloseTo(564 - 84 + 4 * module, 6);
    expect(code.right).toBeCloseTo(564 - 4 * module, 6);
    expect(code.top).toBeCloseTo(top + 4 * module, 6);
    expect(code.bottom).toBeCloseTo(top + 84 - 4 * module, 6);
    // 2 cm is 56.7 points.
    expect(code.right - code.left).toBeGreaterThan(56.7);
    const label = drawn(page, 'Scan to pay');
    expect(label).toMatchObject({ y: top + 84, size: 8, colour: GREY });
    expect(label.x + label.width / 2).toBeCloseTo(564 - 42, 6);
    // Nothing else is drawn in the code's square, and the details wrap before it.
    const inSquare = (text: DrawnText) => right(text) > 564 - 84 && text.x < 564 && text.y + text.size > top && text.y < top + 84;
    expect(page.joinedTexts().filter(inSquare)).toEqual([]);
    const details = page.joinedTexts().filter((text) => text.y > top && text.y < top + 84 && text.size === 10);
    expect(details.length).toBeGreaterThan(1);
    for (const line of details) expect(right(line)).toBeLessThanOrEqual(564 - 84 - 12);
    expect(drawn(page, 'TERMS').y).toBe(top + 94 + 18);
  });

  it('is left out rather than cut when the closing blocks reach the footer zone', () => {
    // Twenty rows drawn on one page put the payment label 73.5 points above the footer zone: room for its lines, not for the code.
    const document = sampleDocument({ paymentQr, rows: Array.from({ length: 20 }, () => entryRow()) });
    const { typeset, names } = recordingTypeset(testTypefaces(), 'system');
    const page = new RecordingCanvas(612, 792, names);
    drawPage(new PageWriter(page, typeset), document, { index: 0, count: 1, rows: document.rows });
    expect(drawn(page, 'PAYMENT').y).toBe(656.5);
    expect(texts(page)).toContain('IBAN DE00 1234 5678 9012 3456 78');
    expect(texts(page)).not.toContain('Scan to pay');
    expect(modules(page)).toEqual([]);
  });
});

it('accentColour reads the hexadecimal digits after the number sign', () => {
  expect(accentColour('#FF8000')).toEqual([1, 128 / 255, 0]);
});

describe('in the client’s language', () => {
  const paymentQr = 'BCD\n002\n1\nSCT\nCOBADEFFXXX\nStudio Nord\nDE89370400440532013000\nEUR414.50\n\n\nINV-2025-007';
  /** Everything the layout can print, with the long dates of September. */
  const fullDocument = (language: InvoiceLanguage, typeface: Typeface = 'system') =>
    sampleDocument({
      language,
      template: makeTemplate('t', 'T', { typeface, title: '', footer: 'Studio Nord · Hafenstraße 1 · 20457 Hamburg' }),
      issueDate: '30. September 2026',
      dueDate: '14. Oktober 2026',
      period: '1. September 2026 – 30. September 2026',
      reference: 'PO-4471',
      billToIdentifier: fill(invoiceTexts(language).vatId, { id: 'DE278654132' }),
      rows: [{ ...projectRow(), hours: '15,30 h', rate: '1.110,00 €/h', amount: '16.983,00 €' }, entryRow(), itemRow()],
      discountLabel: `${invoiceTexts(language).discount} (10 %)`,
      taxLabel: `${invoiceTexts(language).tax} (19 %)`,
      vatNote: invoiceTexts(language).reverseCharge,
      notes: 'Vielen Dank für die Zusammenarbeit.',
      paymentQr,
      paymentInstructions: 'IBAN DE89 3704 0044 0532 0130 00\nBIC COBADEFFXXX',
      terms: 'Zahlbar innerhalb von 14 Tagen ohne Abzug.',
    });
  const overlapping = (a: DrawnText, b: DrawnText) => a.x < right(b) && b.x < right(a) && a.y < b.y + b.size && b.y < a.y + a.size;

  it('prints a German client’s labels, totals, VAT note, caption and page in German, and the untitled template as RECHNUNG', () => {
    const [page] = record(fullDocument('de'));
    for (const label of ['RECHNUNG', 'Rechnungsdatum: 30. September 2026', 'Fällig am 14. Oktober 2026', 'Referenz: PO-4471', 'Steuernummer: DE123456789', 'RECHNUNGSEMPFÄNGER', 'LEISTUNGSZEITRAUM', 'USt-IdNr.: DE278654132', 'BESCHREIBUNG', 'MENGE', 'EINZELPREIS', 'BETRAG', 'Zwischensumme', 'Rabatt (10 %)', 'USt. (19 %)', 'Gesamtbetrag', 'UMSATZSTEUER', 'Steuerschuldnerschaft des Leistungsempfängers', 'ANMERKUNGEN', 'ZAHLUNG', 'Scannen und zahlen', 'BEDINGUNGEN', 'Seite 1 von 1']) {
      drawn(page, label);
    }
    expect(page.texts.filter((text) => text.text === 'RECHNUNGSEMPFÄNGER').map((text) => text.spacing)).toEqual([0.79]);
  });

  it.each(INVOICE_LANGUAGE_CODES.flatMap((language) => (['system', 'serif', 'rounded', 'mono'] as const).map((typeface) => [language, typeface] as const)))(
    '%s in %s: no text runs into another, column labels stay over their columns and the caption under the code',
    (language, typeface) => {
      const [page] = record(fullDocument(language, typeface));
      const printed = page.joinedTexts();
      const clashes = printed.flatMap((text, index) => printed.slice(index + 1).filter((other) => overlapping(text, other)).map((other) => `${text.text} | ${other.text}`));
      expect(clashes).toEqual([]);
      const texts = invoiceTexts(language);
      for (const [label, column, width] of [[texts.quantity, 378, 50], [texts.unitPrice, 466, 80], [texts.amount, 564, 90]] as const) {
        const drawnLabel = drawn(page, label);
        expect(right(drawnLabel)).toBeCloseTo(column, 6);
        expect(drawnLabel.x).toBeGreaterThanOrEqual(column - width - 1e-9);
      }
      const caption = drawn(page, texts.scanToPay);
      expect(caption.x).toBeGreaterThanOrEqual(564 - 84 - 1e-9);
      expect(right(caption)).toBeLessThanOrEqual(564 + 1e-9);
      // Spacing under a tenth of the size keeps the caption's words whole for text extraction.
      expect(caption.spacing / caption.size).toBeLessThan(0.1);
    },
  );
});
