// Real PDF files, checked with Debian's qpdf and poppler tools; the fallback cases need
// fonts-droid-fallback and the golden image ImageMagick (both installed by scripts/setup.sh).

import { execFileSync, spawnSync } from 'node:child_process';
import { mkdtempSync, readFileSync, writeFileSync, existsSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { PDFDocument } from '@cantoo/pdf-lib';
import { describe, expect, it, vi } from 'vitest';
import { at, workStore } from '../core/fixtures/work-store';
import { invoiceTexts } from '../core/invoices/invoice-language';
import { changeInvoiceStatus, createInvoice } from '../core/invoices/lifecycle';
import { makeTemplate } from '../core/invoices/templates';
import { defaultStore } from '../core/store';
import type { Typeface } from '../core/store-types';
import { invoiceDocumentFor, type InvoiceDocument } from './document';
import { collectionFaceName } from './font-metrics';
import { missingCharacters, renderInvoicePdf, type InstalledFont, type InstalledFontLookup } from './render';
import { recordInvoice } from './recording';
import { entryRow, itemRow, projectRow, projectRows, sampleDocument } from './sample-document';
import { templateSampleDocument } from './template-sample';
import { testTypefaces } from './test-typefaces';

const folder = mkdtempSync(join(tmpdir(), 'ombravel-invoice-pdf-'));
const fixture = (name: string) => join(import.meta.dirname, 'fixtures', name);
const droidPath = '/usr/share/fonts/truetype/droid/DroidSansFallbackFull.ttf';
const dejaVuPath = '/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf';
const droid: InstalledFont = { bytes: readFileSync(droidPath) };

let written = 0;

/** Renders the document and writes the file; returns its path and bytes. */
async function render(document: InvoiceDocument, options: { paper?: 'letter' | 'a4'; lookup?: InstalledFontLookup } = {}) {
  const bytes = await renderInvoicePdf(document, options.paper ?? 'letter', testTypefaces(), options.lookup);
  const path = join(folder, `invoice-${++written}.pdf`);
  writeFileSync(path, bytes);
  return { path, bytes };
}

function run(tool: string, ...args: string[]): string {
  return execFileSync(tool, args, { encoding: 'utf8' });
}

/** qpdf's verdict: its exit status is 0 only for a file without errors or warnings. */
function qpdfCheck(path: string): number {
  return spawnSync('qpdf', ['--check', path]).status ?? -1;
}

/** pdffonts' table as [name, embedded, subset] triples. */
function fonts(path: string): [string, string, string][] {
  return run('pdffonts', path)
    .split('\n')
    .slice(2)
    .filter(Boolean)
    .map((line) => {
      const columns = line.trim().split(/\s+/);
      return [columns[0], columns.at(-5)!, columns.at(-4)!];
    });
}

/** The font's name without its subset tag. */
const untagged = (name: string) => name.replace(/^[A-Z]{6}\+/, '');

function info(path: string): Record<string, string> {
  return Object.fromEntries(
    run('pdfinfo', path)
      .split('\n')
      .filter(Boolean)
      .map((line) => [line.slice(0, line.indexOf(':')), line.slice(line.indexOf(':') + 1).trim()]),
  );
}

const text = (path: string) => run('pdftotext', '-enc', 'UTF-8', path, '-');
/** The text of each page, in order. */
const pageTexts = (path: string) => text(path).split('\f').slice(0, -1);

function withClient(name: string, changes: Partial<InvoiceDocument> = {}): InvoiceDocument {
  const document = sampleDocument(changes);
  return { ...document, billTo: { ...document.billTo, name } };
}

describe('invoice files', () => {
  it.each<[Typeface, number]>([
    ['system', 3],
    ['serif', 3],
    ['rounded', 4],
    ['mono', 3],
  ])('%s: a valid file with every font embedded and every text findable', async (typeface, fontCount) => {
    const template = makeTemplate('t', 'T', { typeface, footer: 'Thank you for your business' });
    // Nunito has no Greek: the Greek name is drawn in the sans-serif family's semibold.
    const { path } = await render(withClient('Acme Ελλάς', { template, billToIdentifier: 'VAT ID: DE278654132', total: '$1,234.56', notes: 'Paid in full', terms: 'Net 14' }));
    expect(qpdfCheck(path)).toBe(0);
    expect(fonts(path)).toHaveLength(fontCount);
    expect(fonts(path).every(([name, embedded, subset]) => /^[A-Z]{6}\+/.test(name) && embedded === 'yes' && subset === 'yes')).toBe(true);
    const printed = text(path);
    for (const expected of ['INVOICE', 'BILL TO', 'PERIOD', 'DESCRIPTION', 'NOTES', 'PAYMENT', 'TERMS', 'INV-2025-007', 'Acme Ελλάς', 'VAT ID: DE278654132', '$1,234.56', 'Thank you for your business', 'Page 1 of 1', 'Paid in full', 'Net 14']) {
      expect(printed).toContain(expected);
    }
  });

  it('has its document information, and the paper size of the profile', async () => {
    const template = makeTemplate('f', 'Formal', { title: ' Tax Invoice ' });
    const { path } = await render(sampleDocument({ template, business: { ...sampleDocument().business, name: ' Studio Nord ' } }), { paper: 'a4' });
    expect(info(path)).toMatchObject({
      Title: 'Tax Invoice INV-2025-007',
      Author: 'Studio Nord',
      Creator: 'Ombravel',
      Producer: 'Ombravel',
      Pages: '1',
      'Page size': '595 x 842 pts (A4)',
    });
    const unnamed = await render(sampleDocument({ business: { ...sampleDocument().business, name: '' } }));
    expect(info(unnamed.path).Author).toBeUndefined();
  });

  it('page 1 of a fixed invoice looks like the reviewed picture', async () => {
    const document = sampleDocument({
      rows: [
        { ...projectRow('Website'), hours: '3.10 h', rate: '$95.00/h' },
        { ...entryRow(), hours: '1.10 h' },
        { ...entryRow('Product pages'), hours: '2.00 h' },
        itemRow('Hosting, March'),
      ],
      billToIdentifier: 'VAT ID: DE278654132',
      logo: readFileSync(fixture('logo.png')),
      reference: 'PO-4471',
      notes: 'Thank you for the pleasant collaboration.',
      discountLabel: 'Discount (10%)',
      discount: '−$41.45',
      taxLabel: 'VAT (8.25%)',
      tax: '$30.78',
      total: '$403.83',
      template: makeTemplate('modern', 'Modern', { accentHex: '#6C5CE7', footer: 'Thank you for your business' }),
    });
    const { path } = await render(document);
    expect(info(path).Pages).toBe('1');
    for (const expected of ['VAT ID: DE278654132', 'QUANTITY', 'UNIT PRICE', '3.10 h', '$95.00/h']) expect(text(path)).toContain(expected);
    const picture = join(folder, 'page');
    run('pdftoppm', '-r', '72', '-f', '1', '-l', '1', '-singlefile', '-png', path, picture);
    const reference = fixture('invoice-page-1.png');
    if (process.env.OMBRAVEL_UPDATE_PICTURES) writeFileSync(reference, readFileSync(`${picture}.png`));
    expect(existsSync(reference)).toBe(true);
    // ImageMagick counts the pixels that differ by more than the fuzz; a moved or missing line of text is hundreds.
    const compared = spawnSync('compare', ['-metric', 'AE', '-fuzz', '20%', reference, `${picture}.png`, 'null:'], { encoding: 'utf8' });
    expect(compared.status, compared.stderr).not.toBe(2);
    expect(Number(compared.stderr.trim())).toBeLessThan(50);
  });
});

describe('pages', () => {
  const fourLines = 'Acme Corporation\nAccounts Payable\n1 Main Street\nSpringfield, IL 62701';
  const paymentInstructions = 'IBAN DE00 1234 5678 9012 3456 78\nBIC DEUTDEFFXXX';

  // The header ends at 221.5, so rows start at 261.5: 27 rows fit above the footer zone at 730;
  // under 8 rows the totals with the notes and the payment details take 83 points and 12.5 a line of notes.
  it.each([
    // rows, lines of notes → each page's first and last entry, and whether it shows the totals
    ['eight rows', projectRows(2, 3), 1, [['Task 1.1', 'Task 2.3', true]]],
    ['eight rows and notes that fill the page', projectRows(2, 3), 15, [['Task 1.1', 'Task 2.3', true]]],
    ['eight rows and notes one line too long for the page', projectRows(2, 3), 16, [['Task 1.1', 'Task 2.3', false], [undefined, undefined, true]]],
    ['thirty rows', projectRows(3, 9), 1, [['Task 1.1', 'Task 3.6', false], ['Task 3.7', 'Task 3.9', true]]],
  ])('%s with a four-line client address and two lines of payment details', async (_, rows, noteLines, expected) => {
    const notes = Array.from({ length: noteLines }, (_, line) => `Note ${line + 1}`).join('\n');
    const document = sampleDocument({ rows, notes, paymentInstructions, billTo: { ...sampleDocument().billTo, address: fourLines } });
    const { path } = await render(document);
    expect(qpdfCheck(path)).toBe(0);
    const pages = pageTexts(path);
    const tasks = (page: string) => page.match(/Task \d+\.\d+/g) ?? [];
    expect(pages.map((page) => [tasks(page)[0], tasks(page).at(-1), page.includes('Total')])).toEqual(expected);
    // Every line of the notes and the payment details is printed, none cut with "…".
    expect(pages.at(-1)).toContain(`Note ${noteLines}`);
    expect(pages.at(-1)).toContain('BIC DEUTDEFFXXX');
    expect(text(path)).not.toContain('…');
  });
});

describe('the payment QR code', () => {
  const profile = {
    ...defaultStore().profile,
    name: 'Atelier Müller & Söhne',
    paymentInstructions: 'Bitte überweisen Sie auf IBAN DE89 3704 0044 0532 0130 00\nBIC: COBADEFFXXX',
    invoicePrefix: 'RE',
    nextInvoiceNumber: 42,
    roundingMinutes: 1,
  };
  // Ten and three quarter hours at 95.00 and hosting at 120.00.
  const invoice = (currency: string, showsPaymentQr = true) =>
    templateSampleDocument(profile, makeTemplate('t', 'T', { showsPaymentQr }), { now: Date.UTC(2026, 2, 3, 12), currency, locale: 'de-DE' });

  /** The codes zbarimg reads on the first page rasterised at 200 dpi, one text each. */
  function scannedCodes(path: string): string[] {
    const picture = `${path}-scan`;
    run('pdftoppm', '-r', '200', '-f', '1', '-l', '1', '-singlefile', '-png', path, picture);
    // zbarimg ends with status 4 when it finds no code; with --raw it prints each code's text and a line break,
    // and with -Sbinary the bytes as coded, which the code's third line says are UTF-8, rather than guessing their encoding.
    const scanned = spawnSync('zbarimg', ['--raw', '-q', '-Sdisable', '-Sqrcode.enable', '-Sbinary', `${picture}.png`], { encoding: 'utf8' });
    expect([0, 4]).toContain(scanned.status);
    return scanned.stdout === '' ? [] : [scanned.stdout.replace(/\n$/, '')];
  }

  it('on an invoice in euros scans as a transfer of the total to the IBAN, quoting the invoice number', async () => {
    const document = invoice('EUR');
    expect(document.total).toBe('1.141,25\u00A0€');
    const { path, bytes } = await render(document, { paper: 'a4' });
    expect(qpdfCheck(path)).toBe(0);
    const [code] = scannedCodes(path);
    expect(code.split('\n')).toEqual(['BCD', '002', '1', 'SCT', 'COBADEFFXXX', 'Atelier Müller & Söhne', 'DE89370400440532013000', 'EUR1141.25', '', '', 'RE-2026-042']);
    expect(text(path)).toContain('Scan to pay');
    // Rectangles merged by rows keep the code to a few kilobytes.
    const without = await render(invoice('EUR', false), { paper: 'a4' });
    expect(bytes.length - without.bytes.length).toBeLessThan(6_000);
  });

  it.each([
    ['an invoice in dollars', invoice('USD')],
    ['a template with the code switched off', invoice('EUR', false)],
  ])('%s has none', async (_, document) => {
    const { path } = await render(document, { paper: 'a4' });
    expect(scannedCodes(path)).toEqual([]);
    expect(text(path)).not.toContain('Scan to pay');
  });
});

describe('subset fonts', () => {
  it.each([
    ['a one-page invoice', sampleDocument(), 1, 40_000],
    ['a three-page invoice', sampleDocument({ rows: projectRows(12, 5) }), 3, 60_000],
  ])('keep %s small', async (_, document, pages, limit) => {
    const { path, bytes } = await render(document);
    expect(info(path).Pages).toBe(String(pages));
    expect(bytes.length).toBeLessThan(limit);
  });

  it('print every page exactly as the whole fonts do, the fallback family’s and the computer’s too', async () => {
    const document = withClient('Acme Ελλάς 株式会社', {
      template: makeTemplate('r', 'Rounded', { typeface: 'rounded', footer: 'Thank you for your business' }),
      rows: projectRows(6, 6),
      notes: 'Paid in full — merci, danke, 谢谢',
    });
    const lookup = async () => droid;
    const subset = await render(document, { lookup });
    const embedFont = PDFDocument.prototype.embedFont;
    const whole = vi.spyOn(PDFDocument.prototype, 'embedFont').mockImplementation(function (this: PDFDocument, font, options) {
      return embedFont.call(this, font, { ...options, subset: false });
    });
    const reference = await render(document, { lookup });
    whole.mockRestore();
    // The same fonts, whole in the reference: it is more than ten times the size.
    expect(fonts(reference.path).map(([name]) => untagged(name))).toEqual(fonts(subset.path).map(([name]) => untagged(name)));
    expect(fonts(subset.path).map(([name]) => untagged(name))).toEqual(expect.arrayContaining(['Nunito-Regular', 'Inter-SemiBold', 'DroidSansFallback']));
    expect(subset.bytes.length * 10).toBeLessThan(reference.bytes.length);
    const pages = recordInvoice(document, testTypefaces()).pages.length;
    expect(pages).toBe(2);
    for (let page = 1; page <= pages; page++) {
      const pictures = [subset, reference].map(({ path }) => {
        const picture = `${path}-${page}`;
        run('pdftoppm', '-r', '100', '-f', String(page), '-l', String(page), '-singlefile', '-png', path, picture);
        return `${picture}.png`;
      });
      const compared = spawnSync('compare', ['-metric', 'AE', ...pictures, 'null:'], { encoding: 'utf8' });
      expect(compared.stderr.trim()).toBe('0');
    }
    expect(text(subset.path)).toBe(text(reference.path));
  }, 30_000);
});

describe('a German client’s invoice', () => {
  /** An issued invoice of two pages to a German client: 40 days of work, a hosting fee, 10 % off, reverse charge, a QR code. */
  async function germanInvoice(): Promise<InvoiceDocument> {
    const store = workStore();
    Object.assign(store.profile, { name: 'Atelier Müller', address: 'Hafenstraße 1\n20457 Hamburg', taxID: 'DE123456789', paymentInstructions: 'IBAN DE89 3704 0044 0532 0130 00\nBIC COBADEFFXXX' });
    store.templates[0].title = '';
    Object.assign(store.clients[1], { address: 'Marktplatz 3\n80331 München', taxID: 'DE278654132', invoiceLanguage: 'de' });
    store.entries = Array.from({ length: 40 }, (_, day) => {
      const date = new Date(2026, 1, 1 + day, 9).getTime();
      return { id: `e${day}`, projectId: 'logo', start: date, end: date + 5_400_000, notes: `Entwurf ${day + 1}` };
    });
    const invoice = createInvoice(store, { clientId: 'beta', from: at('2026-02-01T00:00'), to: at('2026-04-01T00:00'), taxBasisPoints: 0, now: at('2026-03-31T12:00') });
    Object.assign(invoice, { vatTreatment: 'AE', discountKind: 'percent', discountValue: 1000 });
    invoice.extraLines.push({ id: 'x', description: 'Serverbetrieb', quantityHundredths: 150, unitPriceCents: 12000 });
    await changeInvoiceStatus(store, invoice, 'sent', { live: () => store, file: async () => undefined });
    // The client's language changes after issue; the invoice stays in the one it was issued in.
    store.clients[1].invoiceLanguage = 'fr';
    return invoiceDocumentFor(store, invoice, { locale: 'en-US' });
  }

  const words = (text: string) => new Set(text.toLowerCase().match(/\p{L}+/gu) ?? []);

  it('prints German labels, dates and amounts, and not one word of the English labels', async () => {
    const document = await germanInvoice();
    const { path, bytes } = await render(document, { paper: 'a4' });
    expect(qpdfCheck(path)).toBe(0);
    expect(fonts(path).every(([, embedded, subset]) => embedded === 'yes' && subset === 'yes')).toBe(true);
    expect(missingCharacters(bytes)).toBe('');
    const printed = text(path).replaceAll('\u00A0', ' ');
    const pages = printed.split('\f').slice(0, -1);
    expect(pages).toHaveLength(2);
    for (const label of ['RECHNUNG', 'Rechnungsdatum: 31. März 2026', 'Fällig am 14. Apr. 2026', 'Steuernummer: DE123456789', 'RECHNUNGSEMPFÄNGER', 'LEISTUNGSZEITRAUM', '1. Feb. 2026 – 31. März 2026', 'USt-IdNr.: DE278654132', 'BESCHREIBUNG', 'MENGE', 'EINZELPREIS', 'BETRAG', '1,50 h', '120,00 €/h', '7.200,00 €', 'Seite 1 von 2']) {
      expect(pages[0]).toContain(label);
    }
    for (const label of ['Zwischensumme', 'Rabatt (10 %)', 'Gesamtbetrag', document.total.replaceAll('\u00A0', ' '), 'UMSATZSTEUER', 'Steuerschuldnerschaft des Leistungsempfängers', 'ZAHLUNG', 'Scannen und zahlen', 'Seite 2 von 2']) {
      expect(pages[1]).toContain(label);
    }
    expect(document.total).toMatch(/^\d{1,3}(\.\d{3})*,\d{2}\u00A0€$/);
    const english = [...words(Object.values(invoiceTexts('en')).join(' ').replace(/\{\w+\}/g, ' '))];
    expect(english.filter((word) => words(printed).has(word))).toEqual([]);
    expect(info(path).Title).toBe(`Rechnung ${document.number}`);
  });
});

describe('characters the typefaces lack', () => {
  it('a Japanese client name is printed from the computer’s font, subset to its characters', async () => {
    const document = withClient('株式会社テスト');
    const lookup = vi.fn(async () => droid);
    const printed = await render(document, { lookup });
    const latin = await render(withClient('Kabushiki-gaisha Tesuto'));
    expect(lookup).toHaveBeenCalledWith('株式会社テスト');
    expect(missingCharacters(printed.bytes)).toBe('');
    expect(text(printed.path)).toContain('株式会社テスト');
    expect(fonts(printed.path).map(([name]) => untagged(name))).toEqual(expect.arrayContaining(['DroidSansFallback']));
    expect(qpdfCheck(printed.path)).toBe(0);
    expect(printed.bytes.length - latin.bytes.length).toBeLessThan(1_000_000);
  });

  it.each([
    ['no lookup', undefined],
    ['a lookup that finds nothing', async () => undefined],
  ])('with %s the characters are reported as missing, each once', async (_, lookup) => {
    const { bytes, path } = await render(withClient('株式会社テスト', { notes: '株式' }), { lookup });
    expect(missingCharacters(bytes)).toBe('株式会社テスト');
    expect(qpdfCheck(path)).toBe(0);
  });

  it('takes the face of a collection that fontconfig names', async () => {
    const collection = fontCollection([readFileSync(dejaVuPath), readFileSync(droidPath)]);
    const lookup = async () => ({ bytes: collection, postscriptName: collectionFaceName(collection, 1) });
    const { bytes, path } = await render(withClient('北京'), { lookup });
    expect(missingCharacters(bytes)).toBe('');
    expect(text(path)).toContain('北京');
    expect(qpdfCheck(path)).toBe(0);
  });

  it('never borrows right-to-left letters, which would print reversed and unjoined, and keeps reporting them', async () => {
    const lookup = vi.fn(async (characters: string) => (/[株]/.test(characters) ? droid : { bytes: readFileSync(dejaVuPath) }));
    const { bytes, path } = await render(withClient('שלום مرحبا 株'), { lookup });
    expect(lookup.mock.calls).toEqual([['株']]);
    expect(missingCharacters(bytes)).toBe('שלוםمرحبا');
    expect(fonts(path).map(([name]) => name)).not.toEqual(expect.arrayContaining([expect.stringContaining('DejaVu')]));
  });

  it('does not print right-to-left letters from a font borrowed for other characters', async () => {
    const { bytes, path } = await render(withClient('☯ שלום'), { lookup: async () => ({ bytes: readFileSync(dejaVuPath) }) });
    expect(missingCharacters(bytes)).toBe('שלום');
    expect(text(path)).toContain('☯');
  });

  it('looks again for what the first font found lacks', async () => {
    const lookup = vi.fn(async (characters: string) => ({ bytes: readFileSync(characters.startsWith('株') ? droidPath : dejaVuPath) }));
    const { bytes } = await render(withClient('株 ☯'), { lookup });
    expect(lookup.mock.calls).toEqual([['株☯'], ['☯']]);
    expect(missingCharacters(bytes)).toBe('');
  });
});

describe('bad input never breaks the file', () => {
  const png = readFileSync(fixture('logo.png'));
  const hugeLogo = execFileSync('convert', ['-size', '6000x6000', 'xc:#2F6FDB', 'png:-']);

  it.each<[string, Partial<InvoiceDocument>, string]>([
    ['a logo that is neither PNG nor JPEG', { logo: new TextEncoder().encode('GIF89a, or so it says') }, ''],
    ['a truncated PNG logo', { logo: png.subarray(0, png.length / 2) }, ''],
    ['a logo of 6000 × 6000 pixels', { logo: hugeLogo }, ''],
    ['600 characters of notes in one word', { notes: 'x'.repeat(600), rows: [entryRow('y'.repeat(600))] }, ''],
    ['emoji', { notes: 'Great work 🎉👍', rows: [entryRow('Launch 🚀')] }, '🚀🎉👍'],
    ['a lone surrogate', { notes: 'Broken \uD800 text', reference: '\uDC00' }, '\uD800\uDC00'],
    ['a client name of 200 characters', { billTo: { name: 'Acme '.repeat(40), address: '', email: '', taxID: '' } }, ''],
    ['a client name of 200 characters in one word', { billTo: { name: 'N'.repeat(200), address: 'A'.repeat(200), email: '', taxID: '' } }, ''],
    ['500 entry rows', { rows: projectRows(50, 9) }, ''],
  ])('%s', async (_, changes, missing) => {
    const document = sampleDocument(changes);
    const { bytes, path } = await render(document);
    expect(qpdfCheck(path)).toBe(0);
    expect(info(path).Pages).toBe(String(recordInvoice(document, testTypefaces()).pages.length));
    expect(missingCharacters(bytes)).toBe(missing);
    expect(text(path)).toContain('Page 1 of');
    // The huge logo is decoded and compressed again in the PDF: seconds, more on a busy machine.
  }, 60_000);
});

/** A TrueType collection of the fonts, in the layout of the OpenType specification. */
function fontCollection(faces: Uint8Array[]): Uint8Array {
  const directories = faces.map((face) => {
    const view = new DataView(face.buffer, face.byteOffset, face.byteLength);
    const tables = Array.from({ length: view.getUint16(4) }, (_, index) => {
      const record = 12 + index * 16;
      return { record, offset: view.getUint32(record + 8), length: view.getUint32(record + 12) };
    });
    return { face, tables, size: 12 + tables.length * 16 };
  });
  const header = 12 + faces.length * 4;
  let end = header + directories.reduce((sum, directory) => sum + directory.size, 0);
  const placed = directories.map((directory) =>
    directory.tables.map((table) => {
      const at = end;
      end += (table.length + 3) & ~3;
      return at;
    }),
  );
  const out = new Uint8Array(end);
  const view = new DataView(out.buffer);
  out.set(new TextEncoder().encode('ttcf'));
  view.setUint32(4, 0x00010000);
  view.setUint32(8, faces.length);
  let directoryAt = header;
  directories.forEach((directory, index) => {
    view.setUint32(12 + index * 4, directoryAt);
    out.set(directory.face.subarray(0, directory.size), directoryAt);
    directory.tables.forEach((table, tableIndex) => {
      view.setUint32(directoryAt + table.record + 8, placed[index][tableIndex]);
      out.set(directory.face.subarray(table.offset, table.offset + table.length), placed[index][tableIndex]);
    });
    directoryAt += directory.size;
  });
  return out;
}
