// Loaded into the benchmark's browser page: renders invoices of one and three pages, and one
// with a Japanese client printed from an installed font, timing each from document to bytes;
// each also with whole fonts embedded, the yardstick of the subset files.

import { PDFDocument } from '@cantoo/pdf-lib';
import { loadTypefaces } from '../core/invoices/templates';
import { renderInvoicePdf, type InstalledFontLookup } from '../pdf/render';
import { projectRows, sampleDocument } from '../pdf/sample-document';

function median(times: number[]): number {
  const sorted = [...times].sort((a, b) => a - b);
  return sorted[Math.floor(sorted.length / 2)];
}

export interface InvoiceTimes {
  name: string;
  pages: number;
  /** The first render of the case: for the first case it includes fetching and reading the typefaces, for the Japanese one reading the installed font. */
  first: number;
  /** The median of later renders, fonts already loaded. */
  warm: number;
  bytes: number;
  /** The same invoice with whole fonts: the median of its later renders and its size. */
  wholeFonts: { warm: number; bytes: number };
}

async function timed(render: () => Promise<Uint8Array>): Promise<{ took: number; bytes: Uint8Array }> {
  const began = performance.now();
  const bytes = await render();
  return { took: performance.now() - began, bytes };
}

/** Renders with every font embedded whole, as files were before fonts were subset. */
async function withWholeFonts<T>(work: () => Promise<T>): Promise<T> {
  const embedFont = PDFDocument.prototype.embedFont;
  PDFDocument.prototype.embedFont = function (this: PDFDocument, font, options) {
    return embedFont.call(this, font, { ...options, subset: false });
  };
  try {
    return await work();
  } finally {
    PDFDocument.prototype.embedFont = embedFont;
  }
}

async function warmTimes(runs: number, render: () => Promise<Uint8Array>): Promise<{ first: { took: number; bytes: Uint8Array }; warm: number }> {
  const first = await timed(render);
  const warm: number[] = [];
  for (let run = 0; run < runs; run++) warm.push((await timed(render)).took);
  return { first, warm: median(warm) };
}

/** `cjkFont` is the address of a font file with Japanese, served beside the page. */
export async function renderTimes(runs: number, cjkFont: string): Promise<InvoiceTimes[]> {
  const fontBytes = fetch(cjkFont).then(async (response) => new Uint8Array(await response.arrayBuffer()));
  const lookup: InstalledFontLookup = async () => ({ bytes: await fontBytes });
  const cases = [
    { name: 'Short invoice', document: sampleDocument({ rows: projectRows(3, 3) }), lookup: undefined },
    { name: 'Long invoice', document: sampleDocument({ rows: projectRows(8, 8) }), lookup: undefined },
    { name: 'Japanese client', document: { ...sampleDocument({ rows: projectRows(3, 3) }), billTo: { name: '株式会社テスト', address: '東京都港区1-2-3', email: '', taxID: '' } }, lookup },
  ];
  const results: InvoiceTimes[] = [];
  for (const { name, document, lookup } of cases) {
    const render = async () => renderInvoicePdf(document, 'letter', await loadTypefaces(), lookup);
    const { first, warm } = await warmTimes(runs, render);
    const whole = await withWholeFonts(() => warmTimes(runs, render));
    const pages = (await PDFDocument.load(first.bytes)).getPageCount();
    results.push({ name, pages, first: first.took, warm, bytes: first.bytes.length, wholeFonts: { warm: whole.warm, bytes: whole.first.bytes.length } });
  }
  return results;
}
