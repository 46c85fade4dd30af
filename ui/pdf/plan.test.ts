import { describe, expect, it } from 'vitest';
import type { DocumentRow } from './document';
import { estimateLines, noteLines, paginateRows, planPages, rowUnits } from './plan';
import { entryRow, projectRow, projectRows, sampleDocument } from './sample-document';

describe('row heights', () => {
  it.each([
    ['', 1],
    ['x'.repeat(30), 1],
    ['x'.repeat(31), 2],
    ['株'.repeat(15), 1],
    ['株'.repeat(16), 2],
    ['😀'.repeat(16), 2],
    ['x'.repeat(600), 3],
  ])('notes %j take %i lines', (notes, lines) => {
    expect(noteLines(notes)).toBe(lines);
    expect(rowUnits(entryRow(notes))).toBeCloseTo(1 + ((lines - 1) * 11) / 17, 12);
  });

  it.each([
    ['', 90, 0],
    ['a', 90, 1],
    ['a\n\nb', 90, 3],
    ['x'.repeat(91), 90, 2],
    [`${'x'.repeat(46)}\r\nStreet`, 45, 3],
  ])('%j estimated at %i characters a line takes %i lines', (text, width, lines) => {
    expect(estimateLines(text, width)).toBe(lines);
  });
});

/** Each page as its rows' kinds in short: P project, E entry. */
function kinds(pages: { rows: DocumentRow[] }[]): string[] {
  return pages.map((page) => page.rows.map((row) => (row.kind === 'project' ? 'P' : row.kind === 'entry' ? 'E' : 'I')).join(''));
}

describe('paginateRows', () => {
  it.each([
    // rows, first page capacity → pages
    ['PEEPEE', 4, ['PEE', 'PEE']],
    ['PEEPEE', 5, ['PEEPE', 'E']],
    ['PE', 1, ['P', 'E']],
    ['PPPPP', 4, ['PPPP', 'P']],
    ['E'.repeat(23 + 34), 22, ['E'.repeat(22), 'E'.repeat(34), 'E']],
  ])('%s with a first page of %i units gives %j', (rows, capacity, expected) => {
    const built = Array.from(rows, (kind) => (kind === 'P' ? projectRow() : entryRow()));
    expect(kinds(paginateRows(built, capacity))).toEqual(expected);
  });

  it('fills a page to exactly its capacity, whatever the rounding of the sum', () => {
    // Rows with three lines of notes take 39 ÷ 17 units each.
    const tall = entryRow('x'.repeat(90));
    const pages = paginateRows(Array.from({ length: 8 }, () => tall), (7 * 39) / 17);
    expect(pages.map((page) => page.rows.length)).toEqual([7, 1]);
  });
});

describe('planPages', () => {
  const twelve = projectRows(4, 2);

  it.each([
    ['twelve rows with short addresses', sampleDocument({ rows: twelve }), ['PEEPEEPEEPEE'], 1],
    ['thirteen rows', sampleDocument({ rows: [...twelve, entryRow()] }), ['PEEPEEPEEPEEE', ''], 2],
    ['twelve rows for a client with a tax identifier', sampleDocument({ rows: twelve, billToIdentifier: 'VAT ID: DE123456789' }), ['PEEPEEPEEPEE', ''], 2],
    ['no rows at all', sampleDocument({ rows: [] }), [''], 1],
    [
      'twelve rows with a logo, a reference and long notes',
      sampleDocument({ rows: twelve, logo: new Uint8Array(1), reference: 'PO-1', notes: 'n'.repeat(400) }),
      ['PEEPEEPEEPEE', ''],
      2,
    ],
    ['sixty entry rows', sampleDocument({ rows: Array.from({ length: 60 }, () => entryRow()) }), ['E'.repeat(22), 'E'.repeat(34), 'EEEE'], 3],
  ])('%s', (_, document, expected, count) => {
    const pages = planPages(document);
    expect(kinds(pages)).toEqual(expected);
    expect(pages.map((page) => [page.index, page.count])).toEqual(pages.map((_, index) => [index, count]));
  });

  it('a long address and a logo leave fewer rows for the first page, never fewer than four', () => {
    const long = 'Street\n'.repeat(40);
    const document = sampleDocument({ rows: Array.from({ length: 10 }, () => entryRow()), logo: new Uint8Array(1) });
    expect(kinds(planPages({ ...document, business: { ...document.business, address: long } }))[0]).toBe('EEEE');
    expect(kinds(planPages(document))[0]).toBe('EEEEEEEEEE');
  });
});
