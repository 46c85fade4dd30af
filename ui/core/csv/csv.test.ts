import { describe, expect, it } from 'vitest';
import fc from 'fast-check';
import { csvBytes, csvField, decodeCsvBytes, parseCsv, readCell } from './csv';

describe('parseCsv', () => {
  it.each([
    ['plain fields and every kind of line end', 'a,b\r\nc,d\ne\rf', [['a', 'b'], ['c', 'd'], ['e'], ['f']]],
    ['a final line end adds no row', 'a,b\r\n', [['a', 'b']]],
    ['blank lines are skipped, empty fields kept', '\r\n\na,,\n\n,\n', [['a', '', ''], ['', '']]],
    ['quoted commas, line breaks and doubled quotes', '"a,b","c\r\nd","say ""hi"""', [['a,b', 'c\r\nd', 'say "hi"']]],
    ['blanks before an opening quote are dropped', '  "a" ,b', [['a ', 'b']]],
    ['text after the closing quote is kept', '"a"b"c",d', [['ab"c"', 'd']]],
    ['a quote inside a field is an ordinary character', 'a"b,c""', [['a"b', 'c""']]],
    ['an unterminated quote runs to the end', 'a,"b\nc,d', [['a', 'b\nc,d']]],
    ['an empty quoted field', '"",x', [['', 'x']]],
    ['a lone quote', '"', []],
    ['nothing', '', []],
  ])('%s', (_, text, rows) => {
    expect(parseCsv(text)).toEqual(rows);
  });

  it('never throws, whatever the text', () => {
    fc.assert(
      fc.property(fc.string({ unit: fc.constantFrom('a', ' ', ',', '"', '\r', '\n', '\0', "'", 'é') }), (text) => {
        expect(Array.isArray(parseCsv(text))).toBe(true);
      }),
    );
    fc.assert(fc.property(fc.string({ unit: 'binary' }), (text) => void parseCsv(text)));
  });

  it('reads back what csvField writes', () => {
    const unit = fc.constantFrom('a', ' ', ',', '"', "'", '=', '+', '-', '@', '\t', '\r', '\n', 'é');
    const value = fc.string({ unit }).filter((text) => text === text.trim() || /^'*[=+\-@\t\r]/.test(text));
    fc.assert(
      fc.property(fc.array(value, { minLength: 2, maxLength: 5 }), (values) => {
        const [row] = parseCsv(`${values.map(csvField).join(',')}\r\n`);
        expect(values.map((_, index) => readCell(row, index))).toEqual(values);
      }),
    );
  });

  // About a megabyte each; bench/csv-bench.ts prints how long they take.
  const size = 1 << 20;
  const thirds = Math.floor(size / 3);
  it.each<[string, string, (rows: string[][]) => void]>([
    ['one long quoted field', `"${'a""'.repeat(thirds)}"`, (rows) => expect(rows[0][0]).toHaveLength(thirds * 2)],
    ['an unterminated quote', `x,"${'a,\n'.repeat(thirds)}`, (rows) => expect(rows).toEqual([['x', 'a,\n'.repeat(thirds)]])],
    ['many columns', ','.repeat(size), (rows) => expect(rows[0]).toHaveLength(size + 1)],
    ['quotes inside an unquoted field', `x${'"'.repeat(size)}`, (rows) => expect(rows[0][0]).toHaveLength(size + 1)],
    ['NUL bytes and short lines', '\0,\0\n'.repeat(size / 4), (rows) => expect(rows).toHaveLength(size / 4)],
  ])('parses hostile input: %s', (_, text, check) => {
    check(parseCsv(text));
  });
});

describe('fields and cells', () => {
  it.each([
    ['plain', 'plain'],
    ['=SUM(A1)', "'=SUM(A1)"],
    ["'=x", "''=x"],
    ['+1', "'+1"],
    ['-1.00', "'-1.00"],
    ['@me', "'@me"],
    ['\tx', "'\tx"],
    ["'quoted", "'quoted"],
    ['a,b', '"a,b"'],
    ['say "hi"', '"say ""hi"""'],
    ['two\nlines', '"two\nlines"'],
    ['\r=x', '"\'\r=x"'],
  ])('%j is written as %j', (value, field) => {
    expect(csvField(value)).toBe(field);
  });

  it.each([
    ["'=x", '=x'],
    ["''=x ", "'=x "],
    ["'\t", '\t'],
    ["  'plain  ", "'plain"],
    ['  a  ', 'a'],
  ])('cell %j reads as %j', (cell, value) => {
    expect(readCell([cell], 0)).toBe(value);
  });

  it('reads an absent cell as empty', () => {
    expect([readCell(['a'], 3), readCell(['a'], -1)]).toEqual(['', '']);
  });
});

describe('bytes', () => {
  const text = 'Café,"Zoë"\r\n';
  const utf16 = (littleEndian: boolean) => {
    const bytes = [littleEndian ? 0xff : 0xfe, littleEndian ? 0xfe : 0xff];
    for (const char of text) {
      const code = char.charCodeAt(0);
      bytes.push(...(littleEndian ? [code & 0xff, code >> 8] : [code >> 8, code & 0xff]));
    }
    return new Uint8Array(bytes);
  };

  it.each([
    ['UTF-8 with a byte-order mark', csvBytes(text)],
    ['UTF-8 without one', new TextEncoder().encode(text)],
    ['UTF-16 little-endian', utf16(true)],
    ['UTF-16 big-endian', utf16(false)],
    ['Windows-1252', Uint8Array.from(text, (char) => char.charCodeAt(0))],
  ])('decodes %s', (_, bytes) => {
    expect(decodeCsvBytes(bytes)).toBe(text);
  });

  it('writes UTF-8 after a byte-order mark and removes only one mark when reading', () => {
    const bytes = csvBytes('\uFEFFa');
    expect([...bytes.slice(0, 3)]).toEqual([0xef, 0xbb, 0xbf]);
    expect(decodeCsvBytes(bytes)).toBe('\uFEFFa');
  });
});
