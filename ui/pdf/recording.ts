// A canvas that records what the layout draws, with the real fonts' measurements, so
// that tests can check positions without producing or parsing a PDF.

import { typefaceKey, type TypefaceFiles } from '../core/invoices/templates';
import type { DocumentPage, InvoiceDocument } from './document';
import { FontMetrics } from './font-metrics';
import { PAPER, type LogoSize } from './geometry';
import { drawPage } from './layout';
import { PageWriter, Typesetter, type Canvas, type Colour, type Typeset, type Weight } from './page-writer';
import { planPages } from './plan';

/** A text as drawn, with y measured from the top of the page to the top of the text. */
export interface DrawnText {
  text: string;
  x: number;
  y: number;
  size: number;
  colour: Colour;
  /** From the first letter's left to the last one's right, the spacing between letters included. */
  width: number;
  font: string;
  spacing: number;
}

export interface DrawnRect {
  x: number;
  y: number;
  width: number;
  height: number;
  colour: Colour;
}

/** Positions come back from the canvas's bottom-up figures; rounding drops the floating-point noise of that round trip. */
function fromBottom(height: number, bottom: number): number {
  return Math.round((height - bottom) * 1e6) / 1e6;
}

export class RecordingCanvas implements Canvas<FontMetrics> {
  readonly texts: DrawnText[] = [];
  readonly rects: DrawnRect[] = [];
  readonly logos: DrawnRect[] = [];
  readonly width: number;
  readonly height: number;
  readonly #names: Map<FontMetrics, string>;

  constructor(width: number, height: number, names: Map<FontMetrics, string>) {
    this.width = width;
    this.height = height;
    this.#names = names;
  }

  drawText(text: string, x: number, baseline: number, face: FontMetrics, size: number, colour: Colour, spacing: number): void {
    const y = fromBottom(this.height, baseline + 0.8 * size);
    const width = face.widthOf(text, size) + spacing * (Array.from(text).length - 1);
    this.texts.push({ text, x, y, size, colour, width, font: this.#names.get(face) ?? 'other', spacing });
  }

  fillRect(x: number, bottom: number, width: number, height: number, colour: Colour): void {
    this.rects.push({ x, y: fromBottom(this.height, bottom + height), width, height, colour });
  }

  drawLogo(x: number, bottom: number, width: number, height: number): void {
    this.logos.push({ x, y: fromBottom(this.height, bottom + height), width, height, colour: [0, 0, 0] });
  }

  /** Texts drawn piece by piece, in runs by font, joined back into the words they form. */
  joinedTexts(): DrawnText[] {
    const joined: DrawnText[] = [];
    for (const text of this.texts) {
      const last = joined.at(-1);
      const follows = last && last.y === text.y && last.size === text.size && Math.abs(last.x + last.width - text.x) < 2;
      if (follows) {
        last.text += text.text;
        last.width = text.x + text.width - last.x;
      } else {
        joined.push({ ...text });
      }
    }
    return joined;
  }
}

/** Faces of the typeface and of the sans-serif fallback, named "<typeface> <weight>" in the recording. */
export function recordingTypeset(files: TypefaceFiles, typeface: string, installed: FontMetrics[] = []) {
  const names = new Map<FontMetrics, string>();
  const family = (key: ReturnType<typeof typefaceKey>): Record<Weight, FontMetrics> => {
    const features = key === 'mono' ? { calt: false } : undefined;
    const faces = {
      regular: FontMetrics.for(files[key][400], undefined, features),
      semibold: FontMetrics.for(files[key][600], undefined, features),
      bold: FontMetrics.for(files[key][700], undefined, features),
    };
    for (const [weight, face] of Object.entries(faces)) names.set(face, `${key} ${weight}`);
    return faces;
  };
  const key = typefaceKey(typeface);
  const typeset: Typeset<FontMetrics> = { primary: family(key), fallback: key === 'system' ? undefined : family('system'), installed };
  installed.forEach((face, index) => names.set(face, `installed ${index}`));
  return { typeset, names };
}

export interface RecordingOptions {
  paper?: 'letter' | 'a4';
  logo?: LogoSize;
  installed?: FontMetrics[];
}

/** Lays out every planned page of the document onto recording canvases. */
export function recordInvoice(document: InvoiceDocument, files: TypefaceFiles, { paper = 'letter', logo, installed }: RecordingOptions = {}) {
  const { typeset, names } = recordingTypeset(files, document.template.typeface, installed);
  const pages: DocumentPage[] = planPages(document, PAPER[paper], new Typesetter(typeset), logo);
  const canvases = pages.map((page) => {
    const canvas = new RecordingCanvas(PAPER[paper].width, PAPER[paper].height, names);
    drawPage(new PageWriter(canvas, typeset), document, page, logo);
    return canvas;
  });
  return { pages, canvases };
}
