// Character sets and text widths of a font file, read once per file and kept: the same
// font bytes serve every render, and laying out an invoice measures the same words often.

import fontkit, { type Font } from '@cantoo/fontkit';

export type Features = Record<string, boolean>;

// By file, then by face and features.
const known = new WeakMap<Uint8Array, Map<string, FontMetrics>>();

export class FontMetrics {
  readonly #font: Font;
  readonly #features: Features | undefined;
  readonly #characters: Set<number>;
  readonly #widths = new Map<string, number>();

  private constructor(font: Font, features: Features | undefined) {
    this.#font = font;
    this.#features = features;
    this.#characters = new Set(font.characterSet);
  }

  /** The metrics of the font in the file (of the named face in a collection), shaped with the features. */
  static for(bytes: Uint8Array, postscriptName?: string, features?: Features): FontMetrics {
    let faces = known.get(bytes);
    if (!faces) known.set(bytes, (faces = new Map()));
    const key = `${postscriptName ?? ''} ${JSON.stringify(features ?? {})}`;
    let metrics = faces.get(key);
    if (!metrics) {
      metrics = new FontMetrics(openFace(bytes, postscriptName), features);
      faces.set(key, metrics);
    }
    return metrics;
  }

  /** The font's PostScript name. */
  get name(): string {
    return this.#font.postscriptName || 'Font';
  }

  has(codePoint: number): boolean {
    return this.#characters.has(codePoint);
  }

  /**
   * Width in points, as the PDF writer draws it: the advances of the shaped glyphs. Words and
   * the spaces between them are shaped one by one, since no substitution of these fonts spans a space.
   */
  widthOf(text: string, size: number): number {
    let units = 0;
    for (const piece of text.match(/\s+|\S+/g) ?? []) units += this.#pieceUnits(piece);
    return (units * size) / this.#font.unitsPerEm;
  }

  #pieceUnits(piece: string): number {
    let units = this.#widths.get(piece);
    if (units === undefined) {
      // A fresh features object each time: shaping may keep and change the one it is given.
      const features = this.#features && { ...this.#features };
      units = this.#font.layout(piece, features).glyphs.reduce((sum, glyph) => sum + glyph.advanceWidth, 0);
      this.#widths.set(piece, units);
    }
    return units;
  }
}

/** Opens the font; in a collection (.ttc, .otc) the face with the PostScript name, else its first face. */
function openFace(bytes: Uint8Array, postscriptName?: string): Font {
  const opened = fontkit.create(bytes);
  if (!('fonts' in opened)) return opened;
  const face = postscriptName ? opened.getFont(postscriptName) : opened.fonts[0];
  if (!face) throw new Error(`the font collection has no face named ${postscriptName}`);
  return face;
}

/** The PostScript name of a collection's face, which the PDF writer needs to pick it; nothing for a single font. */
export function collectionFaceName(bytes: Uint8Array, index: number): string | undefined {
  const opened = fontkit.create(bytes);
  if (!('fonts' in opened)) return undefined;
  return opened.fonts[index]?.postscriptName ?? undefined;
}
