// Hybrid e-invoices as files: checked with Debian's qpdf and poppler tools (installed by
// scripts/setup.sh), the Japanese client with fonts-droid-fallback.

import { execFileSync, spawnSync } from 'node:child_process';
import { mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import fontkit from '@cantoo/fontkit';
import { afterAll, describe, expect, it } from 'vitest';
import { entry } from '../core/fixtures/work-store';
import { facturXFile } from '../core/invoices/einvoice/invoice-page';
import { billedStore } from '../core/invoices/einvoice/test-invoices';
import type { Invoice, Store } from '../core/document/store-types';
import { invoiceDocumentFor } from './document';
import { missingCharacters, renderInvoicePdf, type InstalledFontLookup } from './render';
import { testTypefaces } from './test-typefaces';

const folder = mkdtempSync(join(tmpdir(), 'ombravel-e-invoice-pdf-'));
afterAll(() => rmSync(folder, { recursive: true }));
const droid = { bytes: readFileSync('/usr/share/fonts/truetype/droid/DroidSansFallbackFull.ttf') };
const lookup: InstalledFontLookup = async () => droid;

function run(tool: string, ...args: string[]): string {
  return execFileSync(tool, args, { encoding: 'utf8', maxBuffer: 64 << 20 });
}

type PdfValue = string | number | boolean | null | PdfValue[] | { [key: string]: PdfValue };
type PdfObject = { value?: PdfValue; stream?: { dict: Record<string, PdfValue>; data?: string } };

/** The file's objects as qpdf reads them; stream data inline, in base64. */
function pdfObjects(path: string): Record<string, PdfObject> {
  return JSON.parse(run('qpdf', '--json=2', '--json-key=qpdf', '--json-stream-data=inline', '--decode-level=generalized', path)).qpdf[1];
}

interface PdfFile {
  path: string;
  bytes: Uint8Array;
  trailer: Record<string, PdfValue>;
  catalog: Record<string, PdfValue>;
  info: Record<string, PdfValue>;
  dict(reference: PdfValue): Record<string, PdfValue>;
  streamText(reference: PdfValue): string;
  /** The descendant fonts of the file's Type 0 fonts. */
  cidFonts: Record<string, PdfValue>[];
}

function readPdf(path: string, bytes: Uint8Array): PdfFile {
  const objects = pdfObjects(path);
  const object = (reference: PdfValue) => objects[`obj:${reference}`];
  const dict = (reference: PdfValue) => (object(reference).value ?? object(reference).stream!.dict) as Record<string, PdfValue>;
  const trailer = objects.trailer.value as Record<string, PdfValue>;
  return {
    path,
    bytes,
    trailer,
    catalog: dict(trailer['/Root']),
    info: dict(trailer['/Info']),
    dict,
    streamText: (reference) => Buffer.from(object(reference).stream!.data!, 'base64').toString('utf8'),
    cidFonts: Object.values(objects)
      .map((candidate) => candidate.value)
      .filter((value): value is Record<string, PdfValue> => typeof value === 'object' && value !== null && !Array.isArray(value) && value['/Subtype'] === '/CIDFontType2'),
  };
}

/**
 * Each embedded font's name and the glyphs whose width in its W array is not the advance in
 * its font file (to a unit, as PDF/A checks); CIDs are glyph ids in these Identity-mapped fonts.
 */
function fontWidths(file: PdfFile, path: string): { name: PdfValue; wrong: number[] }[] {
  const objects = pdfObjects(path);
  return file.cidFonts.map((cidFont) => {
    const descriptor = file.dict(cidFont['/FontDescriptor']);
    const program = fontkit.create(Buffer.from(objects[`obj:${descriptor['/FontFile2']}`].stream!.data!, 'base64'));
    if ('fonts' in program) throw new Error('a collection is embedded');
    const widths = cidFont['/W'] as (number | number[])[];
    const wrong: number[] = [];
    for (let index = 0; index < widths.length; index += 2) {
      (widths[index + 1] as number[]).forEach((width, offset) => {
        const glyph = (widths[index] as number) + offset;
        const advance = program.getGlyph(glyph)?.advanceWidth ?? NaN;
        if (!(Math.abs(width - (advance * 1000) / program.unitsPerEm) <= 1)) wrong.push(glyph);
      });
    }
    return { name: cidFont['/BaseFont'], wrong };
  });
}

let written = 0;

/** The invoice's PDF as filed and the same without its XML. */
async function renderBoth(store: Store, invoice: Invoice): Promise<{ filed: PdfFile; plain: PdfFile; xml?: Uint8Array }> {
  const xml = facturXFile(store, invoice, 'DE');
  const document = invoiceDocumentFor(store, invoice, { locale: 'de-DE' });
  const write = async (eInvoice?: Uint8Array) => {
    const bytes = await renderInvoicePdf(document, 'a4', testTypefaces(), lookup, eInvoice);
    const path = join(folder, `invoice-${++written}.pdf`);
    writeFileSync(path, bytes);
    return readPdf(path, bytes);
  };
  return { filed: await write(xml), plain: await write(), xml };
}

/** pdffonts' "emb" column, one per font. */
function embedded(path: string): string[] {
  return run('pdffonts', path)
    .split('\n')
    .slice(2)
    .filter(Boolean)
    .map((line) => line.trim().split(/\s+/).at(-5)!);
}

const pageText = (path: string) => run('pdftotext', '-layout', '-enc', 'UTF-8', path, '-');

/** An info dictionary date (D:20260302120000Z or with +01'00') as the XMP writes it. */
function xmpDate(pdfDate: PdfValue): string {
  const [, y, mo, d, h, mi, s, zone] = /^u:D:(\d{4})(\d\d)(\d\d)(\d\d)(\d\d)(\d\d)(Z|[+-]\d\d'\d\d'?)?/.exec(String(pdfDate))!;
  const offset = !zone || zone === 'Z' ? 'Z' : zone.slice(0, 6).replace("'", ':');
  return `${y}-${mo}-${d}T${h}:${mi}:${s}${offset}`;
}

const xmpField = (xmp: string, name: string) => new RegExp(`<${name}>([^<]*)</${name}>`).exec(xmp)?.[1];

const withEntries = (count: number) => (store: Store) => {
  store.entries = Array.from({ length: count }, (_, index) =>
    entry('logo', `2026-02-${String(2 + (index % 26)).padStart(2, '0')}T09:00`, `2026-02-${String(2 + (index % 26)).padStart(2, '0')}T10:00`, {
      invoiceId: 'inv',
      notes: `Revision ${index + 1}: sketches and colour studies`,
    }),
  );
};

const cases: [name: string, changes: Partial<Invoice>, prepare: (store: Store) => void, printed: string[], pages: number][] = [
  [
    'standard VAT with a discount and extra lines',
    { discountKind: 'amount', discountValue: 1000, extraLines: [{ id: 'x', description: 'Licence', quantityHundredths: 150, unitPriceCents: 4500 }] },
    () => {},
    ['Licence', 'Discount', 'Tax (19%)'],
    1,
  ],
  ['reverse charge', { vatTreatment: 'AE', taxRateBasisPoints: 0 }, () => {}, ['Reverse charge'], 1],
  [
    'an exempt small business',
    { vatTreatment: 'E', taxRateBasisPoints: 0, vatExemptionText: 'Gemäß § 19 UStG wird keine Umsatzsteuer berechnet.' },
    () => {},
    ['Gemäß § 19 UStG wird keine Umsatzsteuer berechnet.'],
    1,
  ],
  ['a zero rate', { taxRateBasisPoints: 0 }, () => {}, ['Beta GmbH'], 1],
  ['three pages of entries with details', {}, withEntries(40), ['Revision 40', 'Page 3 of 3'], 3],
  ['a client with a Japanese name', {}, (store) => (store.clients[0].name = '株式会社テスト'), ['株式会社テスト'], 1],
];

describe('the PDF of an e-invoicing client’s invoice', () => {
  it.each(cases)('%s: a PDF/A-3B with its XML, fonts embedded and the pages as without it', async (_, changes, prepare, printed, pages) => {
    const store = billedStore(changes);
    prepare(store);
    const { filed, plain, xml } = await renderBoth(store, store.invoices[0]);
    expect(spawnSync('qpdf', ['--check', filed.path]).status).toBe(0);
    expect(run('pdfinfo', filed.path)).toMatch(new RegExp(`^Pages:\\s+${pages}$`, 'm'));
    expect(new TextDecoder('latin1').decode(filed.bytes.slice(0, 8))).toBe('%PDF-1.7');

    // The trailer identifies the file; the catalog carries the XMP, the sRGB intent and the XML as its alternative.
    expect(filed.trailer['/ID']).toHaveLength(2);
    const [intent] = filed.catalog['/OutputIntents'] as PdfValue[];
    expect(filed.dict(intent)).toMatchObject({ '/S': '/GTS_PDFA1', '/OutputConditionIdentifier': 'u:sRGB IEC61966-2.1' });
    expect(filed.dict(filed.dict(intent)['/DestOutputProfile'])).toMatchObject({ '/N': 3 });
    const [attached] = filed.catalog['/AF'] as PdfValue[];
    const spec = filed.dict(attached);
    expect(spec).toMatchObject({ '/Type': '/Filespec', '/F': 'u:factur-x.xml', '/UF': 'u:factur-x.xml', '/AFRelationship': '/Alternative' });
    const embeddedFile = filed.dict((spec['/EF'] as Record<string, PdfValue>)['/F']);
    expect(embeddedFile).toMatchObject({ '/Type': '/EmbeddedFile', '/Subtype': '/text/xml', '/Params': { '/Size': xml!.length, '/ModDate': filed.info['/ModDate'] } });
    expect(filed.catalog['/Names']).toMatchObject({ '/EmbeddedFiles': { '/Names': ['u:factur-x.xml', attached] } });

    // The XMP claims PDF/A-3B and Factur-X EN 16931, describes the fx schema, and repeats the document information.
    const xmp = filed.streamText(filed.catalog['/Metadata']);
    expect(filed.dict(filed.catalog['/Metadata'])).toMatchObject({ '/Type': '/Metadata', '/Subtype': '/XML' });
    expect([xmpField(xmp, 'pdfaid:part'), xmpField(xmp, 'pdfaid:conformance')]).toEqual(['3', 'B']);
    expect(['DocumentType', 'DocumentFileName', 'Version', 'ConformanceLevel'].map((name) => xmpField(xmp, `fx:${name}`))).toEqual([
      'INVOICE',
      'factur-x.xml',
      '1.0',
      'EN 16931',
    ]);
    expect(xmp).toContain('<pdfaSchema:namespaceURI>urn:factur-x:pdfa:CrossIndustryDocument:invoice:1p0#</pdfaSchema:namespaceURI>');
    expect(xmp).toContain('<pdfaSchema:prefix>fx</pdfaSchema:prefix>');
    expect([xmpField(xmp, 'xmp:CreateDate'), xmpField(xmp, 'xmp:ModifyDate')]).toEqual([xmpDate(filed.info['/CreationDate']), xmpDate(filed.info['/ModDate'])]);
    expect([xmpField(xmp, 'xmp:CreatorTool'), xmpField(xmp, 'pdf:Producer')]).toEqual(['Ombravel', 'Ombravel']);
    expect(xmp).toContain(`<rdf:li xml:lang="x-default">Invoice ${store.invoices[0].number}</rdf:li>`);

    // Every character has a glyph: none is drawn as .notdef, which PDF/A forbids.
    expect(missingCharacters(filed.bytes)).toBe('');
    expect(embedded(filed.path).length).toBeGreaterThan(0);
    expect(embedded(filed.path).every((column) => column === 'yes')).toBe(true);
    // Subset fonts, named as such, whose widths agree with their font programs.
    expect(fontWidths(filed, filed.path)).toEqual(filed.cidFonts.map(() => ({ name: expect.stringMatching(/^\/[A-Z]{6}\+\w/), wrong: [] })));

    const extracted = join(folder, `extracted-${written}.xml`);
    run('pdfdetach', '-save', '1', '-o', extracted, filed.path);
    expect(new Uint8Array(readFileSync(extracted))).toEqual(xml);

    const text = pageText(filed.path);
    for (const expected of printed) expect(text).toContain(expected);
    expect(text).toBe(pageText(plain.path));
  }, 30_000);

  it('stays a plain PDF for a client without e-invoices', async () => {
    const store = billedStore();
    store.clients[0].eInvoicing = false;
    const { filed, xml } = await renderBoth(store, store.invoices[0]);
    expect(xml).toBeUndefined();
    expect(spawnSync('qpdf', ['--check', filed.path]).status).toBe(0);
    expect(Object.keys(filed.catalog).sort()).toEqual(['/Pages', '/Type']);
    expect(run('pdfdetach', '-list', filed.path)).toMatch(/^0 embedded files/);
    expect(embedded(filed.path).every((column) => column === 'yes')).toBe(true);
  });
});
