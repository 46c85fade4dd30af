// Drawing text on one page of the invoice: positions are measured from the top of the
// page to the top of the text, and text is drawn in runs by font so that characters the
// invoice's typeface lacks come from the fallback fonts. The layout draws only through
// this writer; a canvas does the actual drawing (a PDF page, or a recording in tests).
// The page plan measures with a typesetter of the same fonts, the writer without a page.

import { FOOTER_ZONE, LINE } from './geometry';

export type Weight = 'regular' | 'semibold' | 'bold';
export type Colour = readonly [red: number, green: number, blue: number];

export const BLACK: Colour = [0, 0, 0];
export const GREY: Colour = [0.45, 0.45, 0.45];
export const LIGHT_GREY: Colour = [0.82, 0.82, 0.82];

/** One embedded font as the layout sees it. */
export interface Face {
  has(codePoint: number): boolean;
  /** Width in points of the text drawn in this font alone. */
  widthOf(text: string, size: number): number;
}

/** The fonts of one document: the invoice's typeface, and what fills in for characters it lacks. */
export interface Typeset<F extends Face> {
  primary: Record<Weight, F>;
  /** The sans-serif family, by weight, when the typeface needs it. */
  fallback?: Record<Weight, F>;
  /** Fonts of the computer for the characters neither family has; one face serves every weight. */
  installed: readonly F[];
}

/** Draws on one page; y is the distance from the bottom of the page to the baseline, or to the bottom of a shape. */
export interface Canvas<F extends Face> {
  readonly width: number;
  readonly height: number;
  /** `spacing` is added after every character, as the PDF's character spacing does. */
  drawText(text: string, x: number, baseline: number, face: F, size: number, colour: Colour, spacing: number): void;
  fillRect(x: number, bottom: number, width: number, height: number, colour: Colour): void;
  drawLogo(x: number, bottom: number, width: number, height: number): void;
}

const ELLIPSIS = '…';
// Spaces some locales put into amounts; a typeface without them prints a plain space.
const SPECIAL_SPACES = /[\u00A0\u2007\u2009\u202F]/g;

/** How many 12.5-point lines fit between y and the footer zone; a line the plan found room for is not lost to rounding. */
export function linesThatFit(y: number, pageHeight: number): number {
  return Math.max(0, Math.floor((pageHeight - FOOTER_ZONE - y) / LINE + 1e-9));
}

/** The largest n in 1…count for which fits(n) holds, 1 when none does; widths grow with the text. */
function longestFitting(count: number, fits: (n: number) => boolean): number {
  let low = 1;
  let high = count;
  while (low < high) {
    const middle = Math.ceil((low + high) / 2);
    if (fits(middle)) low = middle;
    else high = middle - 1;
  }
  return low;
}

/** Measures and breaks text as it is drawn: in runs by font, each run in its own font's widths. */
export class Typesetter<F extends Face> {
  protected readonly typeset: Typeset<F>;

  constructor(typeset: Typeset<F>) {
    this.typeset = typeset;
  }

  /** The font that draws the character: the typeface, else the fallback of that weight, else an installed font. */
  faceFor(character: string, weight: Weight): F {
    const codePoint = character.codePointAt(0)!;
    const primary = this.typeset.primary[weight];
    if (primary.has(codePoint)) return primary;
    const fallback = this.typeset.fallback?.[weight];
    if (fallback?.has(codePoint)) return fallback;
    return this.typeset.installed.find((face) => face.has(codePoint)) ?? primary;
  }

  /** The text cut where the font changes, neighbours of one font forming one run. */
  runs(text: string, weight: Weight): { text: string; face: F }[] {
    const runs: { text: string; face: F }[] = [];
    for (const character of text) {
      const face = this.faceFor(character, weight);
      const last = runs.at(-1);
      if (last?.face === face) last.text += character;
      else runs.push({ text: character, face });
    }
    return runs;
  }

  /** The width of the text as it is drawn: the sum of its runs. */
  width(text: string, weight: Weight, size: number): number {
    return this.runs(text, weight).reduce((sum, run) => sum + run.face.widthOf(run.text, size), 0);
  }

  /**
   * The text broken into lines no wider than the width: at line breaks, between words,
   * and inside a word too long for a line. Beyond maxLines the last line ends in "…".
   */
  wrapText(text: string, weight: Weight, size: number, width: number, maxLines = Infinity): string[] {
    const fits = (line: string) => this.width(line, weight, size) <= width;
    const lines: string[] = [];
    paragraphs: for (const paragraph of text.split(/\r\n|\r|\n/)) {
      let line = '';
      for (const piece of paragraph.match(/\s+|\S+/g) ?? []) {
        if (line !== '' && !fits((line + piece).trimEnd())) {
          lines.push(line.trimEnd());
          line = piece.trimStart();
        } else {
          line += piece;
        }
        // Trailing white space never makes a line too wide: it is dropped where the line breaks.
        while (!fits(line.trimEnd()) && Array.from(line).length > 1) {
          const characters = Array.from(line);
          const cut = longestFitting(characters.length - 1, (n) => fits(characters.slice(0, n).join('')));
          lines.push(characters.slice(0, cut).join(''));
          line = characters.slice(cut).join('');
        }
        if (lines.length > maxLines) break paragraphs;
      }
      lines.push(line);
      if (lines.length > maxLines) break;
    }
    if (lines.length <= maxLines) return lines;
    const kept = lines.slice(0, maxLines);
    const last = Array.from(kept[maxLines - 1]);
    let keep = last.length;
    while (keep > 0 && !fits(last.slice(0, keep).join('') + ELLIPSIS)) keep--;
    kept[maxLines - 1] = last.slice(0, keep).join('') + ELLIPSIS;
    return kept;
  }

  /** The text at a size that fits the width, shrunk to no less than 75 %, then cut with "…" if still too wide. */
  fitText(text: string, weight: Weight, size: number, width: number): { text: string; size: number } {
    const atOne = this.width(text, weight, 1);
    let shown = size;
    while (shown > 0.75 * size && atOne * shown > width) shown -= 0.25;
    if (atOne * shown <= width) return { text, size: shown };
    const characters = Array.from(text);
    const keep = longestFitting(characters.length, (n) => this.width(characters.slice(0, n).join('') + ELLIPSIS, weight, shown) <= width);
    return { text: characters.slice(0, keep).join('') + ELLIPSIS, size: shown };
  }
}

/** Draws on one page, measuring as the typesetter does. */
export class PageWriter<F extends Face> extends Typesetter<F> {
  readonly canvas: Canvas<F>;

  constructor(canvas: Canvas<F>, typeset: Typeset<F>) {
    super(typeset);
    this.canvas = canvas;
  }

  text(text: string, x: number, y: number, weight: Weight, size: number, colour: Colour = BLACK, letterSpacing = 0): void {
    if (!text) return;
    const primary = this.typeset.primary[weight];
    const shown = text.replace(SPECIAL_SPACES, (space) => (primary.has(space.codePointAt(0)!) ? space : ' '));
    const baseline = this.canvas.height - y - 0.8 * size;
    let left = x;
    // Each run is one text for the PDF, its letters spaced there, so that copied text keeps its words whole.
    for (const run of this.runs(shown, weight)) {
      this.canvas.drawText(run.text, left, baseline, run.face, size, colour, letterSpacing);
      left += run.face.widthOf(run.text, size) + letterSpacing * Array.from(run.text).length;
    }
  }

  /** Text ending at rightX; with maxWidth it shrinks, to no less than 60 % of its size, to fit. */
  right(text: string, rightX: number, y: number, weight: Weight, size: number, colour: Colour = BLACK, maxWidth?: number): void {
    const atOne = this.width(text, weight, 1);
    let shown = size;
    if (maxWidth !== undefined) {
      while (shown > 0.6 * size && atOne * shown > maxWidth) shown -= 0.25;
    }
    this.text(text, rightX - atOne * shown, y, weight, shown, colour);
  }

  /** A horizontal rule whose top edge is at y. */
  line(x1: number, y: number, x2: number, colour: Colour, thickness = 1): void {
    this.rect(x1, y, x2 - x1, thickness, colour);
  }

  /** A filled rectangle with its top-left corner at (x, y). */
  rect(x: number, y: number, width: number, height: number, colour: Colour): void {
    this.canvas.fillRect(x, this.canvas.height - y - height, width, height, colour);
  }

  /** The logo with its top-left corner at (x, y). */
  logo(x: number, y: number, width: number, height: number): void {
    this.canvas.drawLogo(x, this.canvas.height - y - height, width, height);
  }
}
