// Comma-separated text as spreadsheets write and read it: decoding, a tolerant parser,
// and the field protection that keeps notes from being run as spreadsheet formulas.

/** UTF-16 by byte-order mark, else UTF-8, else Windows-1252; a leading byte-order mark is dropped. */
export function decodeCsvBytes(bytes: Uint8Array): string {
  const text = decodeBytes(bytes);
  return text.startsWith('\uFEFF') ? text.slice(1) : text;
}

function decodeBytes(bytes: Uint8Array): string {
  // ignoreBOM keeps the mark in the text, so that exactly one is removed above.
  if (bytes[0] === 0xff && bytes[1] === 0xfe) return new TextDecoder('utf-16le', { ignoreBOM: true }).decode(bytes);
  if (bytes[0] === 0xfe && bytes[1] === 0xff) return new TextDecoder('utf-16be', { ignoreBOM: true }).decode(bytes);
  try {
    return new TextDecoder('utf-8', { fatal: true, ignoreBOM: true }).decode(bytes);
  } catch {
    return new TextDecoder('windows-1252').decode(bytes);
  }
}

/** The text as UTF-8 after a byte-order mark, which spreadsheets need to recognise UTF-8. */
export function csvBytes(text: string): Uint8Array {
  return new TextEncoder().encode(`\uFEFF${text}`);
}

/** Index of the next comma, quote or line end at or after `from`; the text's length when none. */
function nextSpecial(text: string, from: number): number {
  for (let at = from; at < text.length; at++) {
    const char = text[at];
    if (char === ',' || char === '"' || char === '\r' || char === '\n') return at;
  }
  return text.length;
}

/**
 * Rows of fields. A quote opens quoting only at the start of a field (after blanks); text
 * after a closing quote is kept; blank lines are skipped; an unterminated quote runs to the end.
 * Each character is looked at a bounded number of times, so hostile input stays linear.
 */
export function parseCsv(text: string): string[][] {
  const rows: string[][] = [];
  let row: string[] = [];
  let field = '';
  // Whether the field holds only blanks so far: kept up to date so that no quote rescans it.
  let blank = true;
  let at = 0;

  const append = (part: string) => {
    field += part;
    blank &&= part.trim() === '';
  };
  const endField = () => {
    row.push(field);
    field = '';
    blank = true;
  };
  const endRow = () => {
    endField();
    if (row.length > 1 || row[0] !== '') rows.push(row);
    row = [];
  };

  while (at < text.length) {
    const next = nextSpecial(text, at);
    append(text.slice(at, next));
    if (next === text.length) break;
    const char = text[next];
    at = next + 1;
    if (char === ',') endField();
    else if (char === '\n') endRow();
    else if (char === '\r') {
      endRow();
      if (text[at] === '\n') at++;
    } else if (blank) {
      field = '';
      at = readQuoted(text, at, append);
    } else append(char);
  }
  if (field !== '' || row.length > 0) endRow();
  return rows;
}

/** Reads a quoted section that starts at the given index; returns the index after its closing quote. */
function readQuoted(text: string, from: number, append: (part: string) => void): number {
  let at = from;
  for (;;) {
    const quote = text.indexOf('"', at);
    if (quote < 0) {
      append(text.slice(at));
      return text.length;
    }
    append(text.slice(at, quote));
    if (text[quote + 1] !== '"') return quote + 1;
    append('"');
    at = quote + 2;
  }
}

// Characters that make a spreadsheet read a cell as a formula.
const FORMULA_START = /^'*[=+\-@\t\r]/;

/** A field protected against formulas (a leading apostrophe) and quoted when it needs to be. */
export function csvField(value: string): string {
  const text = FORMULA_START.test(value) ? `'${value}` : value;
  return /[,"\r\n]/.test(text) ? `"${text.replaceAll('"', '""')}"` : text;
}

/** A cell's value: the protecting apostrophe removed (the rest kept as it is), any other cell trimmed. */
export function readCell(row: readonly string[], index: number): string {
  const cell = row[index] ?? '';
  return FORMULA_START.test(cell) && cell.startsWith("'") ? cell.slice(1) : cell.trim();
}
