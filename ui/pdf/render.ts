// The invoice as the bytes of a PDF file: the typeface (the sans-serif family too when the
// typeface lacks characters) and fonts of the computer for what neither family has, each
// subset to the glyphs drawn, the logo, the document information, and the planned pages.
// With an e-invoice the file is a PDF/A-3B carrying the XML, the pages drawn as without it.

import fontkit from '@cantoo/fontkit';
import { embedFacturX, PDFDocument, rgb, type PDFFont, type PDFImage, type PDFPage } from '@cantoo/pdf-lib';
import { invoiceTexts } from '../core/invoices/invoice-language';
import { typefaceKey, type FontWeight, type TypefaceFiles } from '../core/invoices/templates';
import type { PaperSize } from '../core/locale';
import type { Typeface } from '../core/store-types';
import { documentTexts, mayBorrow, uncoveredCharacters } from './characters';
import type { InvoiceDocument } from './document';
import { FontMetrics, type Features } from './font-metrics';
import { PAPER, type LogoSize } from './geometry';
import { drawPage } from './layout';
import { PageWriter, Typesetter, type Canvas, type Colour, type Face, type Typeset, type Weight } from './page-writer';
import { planPages } from './plan';

/** A font file of the computer; in a collection, the face's PostScript name. */
export interface InstalledFont {
  bytes: Uint8Array;
  postscriptName?: string;
}

/** Finds a font of the computer that has at least one of the characters, if there is one. */
export type InstalledFontLookup = (characters: string) => Promise<InstalledFont | undefined>;

class PdfFace implements Face {
  readonly font: PDFFont;
  readonly #metrics: FontMetrics;
  readonly #prints: (codePoint: number) => boolean;

  /** `prints` limits the characters the face is used for. */
  constructor(font: PDFFont, metrics: FontMetrics, prints: (codePoint: number) => boolean = () => true) {
    this.font = font;
    this.#metrics = metrics;
    this.#prints = prints;
  }

  has(codePoint: number): boolean {
    return this.#prints(codePoint) && this.#metrics.has(codePoint);
  }

  widthOf(text: string, size: number): number {
    return this.#metrics.widthOf(text, size);
  }
}

class PdfCanvas implements Canvas<PdfFace> {
  readonly width: number;
  readonly height: number;
  readonly #page: PDFPage;
  readonly #logo: PDFImage | undefined;

  constructor(page: PDFPage, logo: PDFImage | undefined) {
    this.#page = page;
    this.#logo = logo;
    ({ width: this.width, height: this.height } = page.getSize());
  }

  drawText(text: string, x: number, baseline: number, face: PdfFace, size: number, colour: Colour, spacing: number): void {
    const characterSpacing = spacing === 0 ? undefined : spacing;
    this.#page.drawText(text, { x, y: baseline, font: face.font, size, color: rgb(...colour), characterSpacing });
  }

  fillRect(x: number, bottom: number, width: number, height: number, colour: Colour): void {
    this.#page.drawRectangle({ x, y: bottom, width, height, color: rgb(...colour), borderWidth: 0 });
  }

  drawLogo(x: number, bottom: number, width: number, height: number): void {
    if (this.#logo) this.#page.drawImage(this.#logo, { x, y: bottom, width, height });
  }
}

const WEIGHTS: Record<Weight, FontWeight> = { regular: 400, semibold: 600, bold: 700 };

// JetBrains Mono joins "=>" or "!=" into one glyph of another width; the invoice prints them as typed.
function featuresOf(typeface: Typeface): Features | undefined {
  return typeface === 'mono' ? { calt: false } : undefined;
}

/** Six random capitals: a subset's tag, which tells subsets of one font apart, also across files that get merged. */
function subsetTag(): string {
  return Array.from(crypto.getRandomValues(new Uint8Array(6)), (byte) => String.fromCharCode(65 + (byte % 26))).join('');
}

/**
 * Embeds the font subset to the glyphs the pages draw, named as a subset ("ABCDEF+Inter-Regular").
 * Which characters it prints still comes from the whole font's metrics, known before drawing.
 */
function embedSubset(pdf: PDFDocument, bytes: Uint8Array, metrics: FontMetrics, postscriptName?: string, features?: Features): Promise<PDFFont> {
  const customName = `${subsetTag()}+${metrics.name}`;
  return pdf.embedFont(bytes, { subset: true, customName, postscriptName, features: features && { ...features } });
}

async function embedFamily(pdf: PDFDocument, files: TypefaceFiles, typeface: Typeface): Promise<Record<Weight, PdfFace>> {
  const features = featuresOf(typeface);
  const [regular, semibold, bold] = await Promise.all(
    (['regular', 'semibold', 'bold'] as const).map(async (weight) => {
      const bytes = files[typeface][WEIGHTS[weight]];
      const metrics = FontMetrics.for(bytes, undefined, features);
      return new PdfFace(await embedSubset(pdf, bytes, metrics, undefined, features), metrics);
    }),
  );
  return { regular, semibold, bold };
}

/**
 * Embeds fonts of the computer, subset to the glyphs drawn, for the characters both families
 * lack, one lookup after another while each finds something new. Returns the faces and
 * what stays missing.
 */
async function embedInstalled(pdf: PDFDocument, missing: string[], lookup: InstalledFontLookup | undefined): Promise<{ faces: PdfFace[]; missing: string[] }> {
  const faces: PdfFace[] = [];
  const codePoint = (character: string) => character.codePointAt(0)!;
  let wanted = missing.filter((character) => mayBorrow(codePoint(character)));
  while (lookup && wanted.length > 0) {
    const found = await lookup(wanted.join(''));
    if (!found) break;
    const metrics = FontMetrics.for(found.bytes, found.postscriptName);
    const covered = wanted.filter((character) => metrics.has(codePoint(character)));
    if (covered.length === 0) break;
    faces.push(new PdfFace(await embedSubset(pdf, found.bytes, metrics, found.postscriptName), metrics, mayBorrow));
    wanted = wanted.filter((character) => !covered.includes(character));
  }
  const printed = (character: string) => faces.some((face) => face.has(codePoint(character)));
  return { faces, missing: missing.filter((character) => !printed(character)) };
}

async function embedLogo(pdf: PDFDocument, bytes: Uint8Array | undefined): Promise<PDFImage | undefined> {
  if (!bytes) return undefined;
  try {
    return await pdf.embedPng(bytes);
  } catch {
    try {
      return await pdf.embedJpg(bytes);
    } catch {
      return undefined;
    }
  }
}

function setInformation(pdf: PDFDocument, document: InvoiceDocument): void {
  pdf.setTitle(`${document.template.title.trim() || invoiceTexts(document.language).untitled} ${document.number}`);
  const author = document.business.name.trim();
  if (author) pdf.setAuthor(author);
  pdf.setCreator('Ombravel');
  pdf.setProducer('Ombravel');
}

const missingByFile = new WeakMap<Uint8Array, string>();

/** The characters of the invoice that no embedded font has, which print as boxes; empty when none. */
export function missingCharacters(pdf: Uint8Array): string {
  return missingByFile.get(pdf) ?? '';
}

/**
 * Makes the file a PDF/A-3B with the EN 16931 XML attached as the invoice's alternative
 * form: XMP with the PDF/A and Factur-X schemas, an sRGB output intent, a file ID. The
 * attachment is dated as the document, whose dates the XMP repeats.
 */
async function attachEInvoice(pdf: PDFDocument, xml: Uint8Array): Promise<void> {
  await embedFacturX(pdf, xml, { fileName: 'factur-x.xml', conformanceLevel: 'EN 16931', modificationDate: pdf.getModificationDate() });
}

/**
 * The PDF of the invoice on the paper; `lookup` finds fonts of the computer for characters
 * the typefaces lack; `eInvoice`, the EN 16931 XML, makes it a hybrid e-invoice.
 */
export async function renderInvoicePdf(
  document: InvoiceDocument,
  paper: PaperSize,
  typefaces: TypefaceFiles,
  lookup?: InstalledFontLookup,
  eInvoice?: Uint8Array,
): Promise<Uint8Array> {
  const pdf = await PDFDocument.create();
  pdf.registerFontkit(fontkit);
  const typeface = typefaceKey(document.template.typeface);
  const primary = await embedFamily(pdf, typefaces, typeface);
  let missing = uncoveredCharacters(documentTexts(document), (codePoint) => primary.regular.has(codePoint));
  const fallback = missing.length > 0 && typeface !== 'system' ? await embedFamily(pdf, typefaces, 'system') : undefined;
  if (fallback) missing = missing.filter((character) => !fallback.regular.has(character.codePointAt(0)!));
  const installed = await embedInstalled(pdf, missing, lookup);
  const typeset: Typeset<PdfFace> = { primary, fallback, installed: installed.faces };
  const logo = await embedLogo(pdf, document.logo);
  setInformation(pdf, document);

  const size = PAPER[paper === 'a4' ? 'a4' : 'letter'];
  const logoSize: LogoSize | undefined = logo && { width: logo.width, height: logo.height };
  for (const page of planPages(document, size, new Typesetter(typeset), logoSize)) {
    const canvas = new PdfCanvas(pdf.addPage([size.width, size.height]), logo);
    drawPage(new PageWriter(canvas, typeset), document, page, logoSize);
  }
  if (eInvoice) await attachEInvoice(pdf, eInvoice);
  const bytes = await pdf.save();
  missingByFile.set(bytes, installed.missing.join(''));
  return bytes;
}
