import { describe, expect, it } from 'vitest';
import { BLACK, GREY, PageWriter, linesThatFit, type Canvas, type Face } from './page-writer';

/** A font whose characters are all one point wide at size 1 ("W" two), with the given characters only. */
function face(name: string, characters: string): Face & { name: string } {
  const set = new Set(Array.from(characters, (character) => character.codePointAt(0)!));
  return {
    name,
    has: (codePoint) => set.has(codePoint),
    widthOf: (text, size) => Array.from(text).reduce((sum, character) => sum + (character === 'W' ? 2 : 1), 0) * size,
  };
}

const ascii = Array.from({ length: 95 }, (_, index) => String.fromCharCode(32 + index)).join('');
const primary = face('primary', `${ascii}…`);
const fallback = face('fallback', `${ascii}éΩ\u202F`);
const installed = face('installed', '株式');

type Drawn = [text: string, x: number, baseline: number, font: string, size: number, spacing: number];

function writer(options: { withFallback?: boolean } = {}) {
  const drawn: Drawn[] = [];
  const canvas: Canvas<Face & { name: string }> = {
    width: 612,
    height: 792,
    drawText: (text, x, baseline, font, size, _, spacing) => void drawn.push([text, x, baseline, font.name, size, spacing]),
    fillRect: () => undefined,
    drawLogo: () => undefined,
  };
  const all = { regular: primary, semibold: primary, bold: primary };
  const fallbacks = { regular: fallback, semibold: fallback, bold: fallback };
  const page = new PageWriter(canvas, { primary: all, fallback: options.withFallback === false ? undefined : fallbacks, installed: [installed] });
  return { page, drawn };
}

describe('text', () => {
  it('draws runs by font, advancing by each run’s width, with the baseline 0.8 × size below the top', () => {
    const { page, drawn } = writer();
    page.text('Ab é株式Ω?', 10, 100, 'regular', 10);
    expect(drawn).toEqual([
      ['Ab ', 10, 692 - 8, 'primary', 10, 0],
      ['é', 40, 684, 'fallback', 10, 0],
      ['株式', 50, 684, 'installed', 10, 0],
      ['Ω', 70, 684, 'fallback', 10, 0],
      ['?', 80, 684, 'primary', 10, 0],
    ]);
  });

  it('without a fallback family, installed fonts still fill in and unknown characters stay in the typeface', () => {
    const { page, drawn } = writer({ withFallback: false });
    page.text('a株é', 0, 0, 'regular', 1);
    expect(drawn.map(([text, , , font]) => [text, font])).toEqual([
      ['a', 'primary'],
      ['株', 'installed'],
      ['é', 'primary'],
    ]);
  });

  it('draws letter-spaced text in runs the canvas spaces, each run after the spacing of every letter before it', () => {
    const { page, drawn } = writer();
    page.text('AWé A', 0, 0, 'bold', 2, GREY, 1.5);
    expect(drawn.map(([text, x, , font, , spacing]) => [text, x, font, spacing])).toEqual([
      ['AW', 0, 'primary', 1.5],
      ['é', 9, 'fallback', 1.5],
      [' A', 12.5, 'primary', 1.5],
    ]);
  });

  it('prints narrow and other special spaces the typeface lacks as plain spaces', () => {
    const { page, drawn } = writer();
    page.text('1\u202F000\u00A0€', 0, 0, 'regular', 1);
    expect(drawn.map(([text]) => text).join('')).toBe('1 000 €');
  });

  it('draws nothing for an empty text', () => {
    const { page, drawn } = writer();
    page.text('', 0, 0, 'regular', 10);
    expect(drawn).toEqual([]);
  });
});

describe('right', () => {
  it.each([
    // text, size, max width → size drawn, left x for right edge 100
    ['abcd', 10, undefined, 10, 60],
    ['abcd', 10, 40, 10, 60],
    ['abcd', 10, 30, 7.5, 70],
    ['abcdefghij', 10, 30, 6, 40],
  ])('%j at %i within %s is drawn at size %s from x %s', (text, size, maxWidth, shown, x) => {
    const { page, drawn } = writer();
    page.right(text, 100, 0, 'regular', size, BLACK, maxWidth);
    expect(drawn.map(([, left, , , drawnSize]) => [drawnSize, left])).toEqual([[shown, x]]);
  });
});

describe('wrapText', () => {
  it.each([
    ['', 10, Infinity, ['']],
    ['aaa bbb ccc', 7, Infinity, ['aaa bbb', 'ccc']],
    ['aaa  bbb', 4, Infinity, ['aaa', 'bbb']],
    ['  aa', 4, Infinity, ['  aa']],
    ['a\n\nb\r\nc', 10, Infinity, ['a', '', 'b', 'c']],
    ['abcdefghij', 4, Infinity, ['abcd', 'efgh', 'ij']],
    ['xy abcdefghij', 4, Infinity, ['xy', 'abcd', 'efgh', 'ij']],
    ['WWW', 3, Infinity, ['W', 'W', 'W']],
    ['aaa bbb ccc ddd', 3, 2, ['aaa', 'bb…']],
    ['aaa bbb', 4, 1, ['aaa…']],
    ['a\nb\nc', 1, 2, ['a', '…']],
    ['株式株式', 3, Infinity, ['株式株', '式']],
  ])('%j into %i points, at most %s lines', (text, width, maxLines, lines) => {
    expect(writer().page.wrapText(text, 'regular', 1, width, maxLines)).toEqual(lines);
  });

  it('cuts a 600-character word into lines that fit, keeping every character', () => {
    const word = 'x'.repeat(600);
    const lines = writer().page.wrapText(word, 'regular', 1, 97);
    expect(lines.map((line) => line.length)).toEqual([97, 97, 97, 97, 97, 97, 18]);
  });
});

describe('fitText', () => {
  it.each([
    ['abcd', 10, 40, 'abcd', 10],
    ['abcd', 10, 35, 'abcd', 8.75],
    ['abcdef', 10, 45, 'abcdef', 7.5],
    ['abcdef', 10, 44, 'abcd…', 7.5],
    ['abcdef', 10, 1, 'a…', 7.5],
    ['a😀b', 10, 20, 'a…', 7.5],
  ])('%j at %i into %i gives %j at %s', (text, size, width, fitted, fittedSize) => {
    expect(writer().page.fitText(text, 'regular', size, width)).toEqual({ text: fitted, size: fittedSize });
  });
});

it.each([
  [600, 792, 10],
  [0, 792, 58],
  [781, 792, 0],
])('linesThatFit from %i on a page %i high is %i', (y, height, lines) => {
  expect(linesThatFit(y, height)).toBe(lines);
});
