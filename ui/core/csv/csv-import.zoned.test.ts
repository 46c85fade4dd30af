import fc from 'fast-check';
import { describe, expect, it } from 'vitest';
import { csvBytes } from './csv';
import { timesheetCsv } from './csv-export';
import {
  CsvFormatError,
  IMPORT_COLORS,
  importCsv,
  importMessage,
  importRows,
  newClientNames,
  readImportRows,
  type ImportRow,
  type ImportSummary,
} from './csv-import';
import { UserError } from '../errors';
import { at, entry, workStore } from '../fixtures/work-store';
import togglReport from '../fixtures/toggl-detailed-report.csv?raw';
import { defaultStore, normaliseStore } from '../document/store';

const now = at('2026-03-10T12:00:00');
const ownHeader = 'Date,Start,End,Client,Project,Notes,Hours,Rate,Amount,Currency,Invoice\r\n';

function row(changes: Partial<ImportRow>): ImportRow {
  return { start: at('2026-03-02T09:00'), end: at('2026-03-02T10:00'), client: 'Acme', project: 'Website', notes: '', wasBilled: false, ...changes };
}

describe('export and import', () => {
  const notes = ['=1+1', "'=1+1", 'a, b', 'say "hi"', 'two\nlines', 'cr\ronly', '-5 minutes', '@team', '\ttabbed'];

  function exported() {
    const store = workStore();
    store.entries = notes.map((text, index) =>
      entry(index % 2 ? 'web' : 'old', `2026-03-0${index + 1}T09:00:01`, `2026-03-0${index + 1}T10:30:02`, { notes: text }),
    );
    store.entries[0].invoiceId = 'inv';
    store.entries[0].billedRateCents = 9000;
    store.invoices = normaliseStore({
      invoices: [{ id: 'inv', number: 'INV-1', clientId: 'acme', issueDate: 0, dueDate: 0, periodStart: 0, periodEnd: 0 }],
    }).invoices;
    return { store, bytes: csvBytes(timesheetCsv(store, store.entries)) };
  }

  it('restores notes, times, clients and projects exactly', () => {
    const { store, bytes } = exported();
    const target = defaultStore();
    expect(importCsv(target, bytes, now)).toBe(
      'Imported 9 entries. New clients: Acme — set their rates in Clients. 1 of them was on an invoice in the file. Invoices aren\'t imported, so it is unbilled here.',
    );
    const names = new Map(target.projects.map((project) => [project.id, project.name]));
    expect(target.entries.map((found) => [names.get(found.projectId), found.start, found.end, found.notes])).toEqual(
      store.entries.map((original) => [original.projectId === 'web' ? 'Website' : 'Old site', original.start, original.end, original.notes]),
    );
    expect(target.entries.every((found) => found.invoiceId === undefined && found.billedRateCents === undefined)).toBe(true);
  });

  it('imports nothing the second time', () => {
    const { store, bytes } = exported();
    expect(importCsv(store, bytes, now)).toBe('Imported 0 entries. Skipped 9 already imported.');
    const target = defaultStore();
    importCsv(target, bytes, now);
    const count = target.entries.length;
    expect(importCsv(target, bytes, now)).toBe('Imported 0 entries. Skipped 9 already imported.');
    expect(target.entries).toHaveLength(count);
  });
});

describe('readImportRows', () => {
  it('reads a Toggl Track detailed report in local time', () => {
    const { rows, unreadable } = readImportRows(togglReport, now);
    expect(unreadable).toBe(0);
    expect(rows).toEqual([
      row({ end: at('2026-03-02T10:30'), notes: 'Homepage layout' }),
      row({ start: at('2026-03-02T13:15'), end: at('2026-03-02T14:00'), notes: 'Review, with "notes"' }),
      row({ start: at('2026-03-03T08:05'), end: at('2026-03-03T08:35'), client: '', project: 'Internal', notes: 'Planning' }),
      row({ start: at('2026-03-03T23:30'), end: at('2026-03-04T00:15'), client: 'Bolt', project: '', notes: 'Call' }),
    ]);
  });

  it.each([
    ['an empty file', '', 'No time entries were found in this file.'],
    ['a header only', ownHeader, 'No time entries were found in this file.'],
    ['only unreadable rows', `${ownHeader}2026-03-02,yesterday,today\r\n`, 'No time entries were found in this file.'],
    ['only Date and Hours', 'Date,Hours\r\n2026-03-02,1.50\r\n', "This CSV isn't in a format Ombravel knows. Use an Ombravel export or a Toggl Track detailed report."],
  ])('refuses %s', (_, text, message) => {
    const read = () => readImportRows(text, now);
    expect(read).toThrow(CsvFormatError);
    expect(read).toThrow(UserError);
    expect(read).toThrow(message);
  });

  it.each([
    ['2026-03-02T10:00Z', Date.UTC(2026, 2, 2, 10)],
    ['2026-03-02T10:00:30.5+02:00', Date.UTC(2026, 2, 2, 8, 0, 30, 500)],
    ['2026-03-02T10:00:00-0330', Date.UTC(2026, 2, 2, 13, 30)],
    ["'2026-03-02T10:00:00Z", undefined],
    ['2026-02-29T10:00Z', undefined],
    ['2026-03-02T24:00Z', undefined],
    ['2026-03-02T10:00', undefined],
    ['2026-03-02 10:00Z', undefined],
    ['2026-03-02T10:00+25:00', undefined],
  ])('reads the start %s as %s', (start, time) => {
    const text = `Start,End,Hours\r\n${start},2026-03-05T00:00Z,1\r\n2026-03-01T00:00Z,2026-03-01T01:00Z,1\r\n`;
    const { rows, unreadable } = readImportRows(text, now);
    expect(time === undefined ? unreadable : rows[0].start).toBe(time ?? 1);
  });

  it('skips blank rows and counts rows that end before they start or in the future', () => {
    const utcNow = Date.UTC(2026, 2, 10, 12);
    const lines = [
      ' start , END ,Hours,Client,Invoice',
      '2026-03-10T11:00:00Z,2026-03-10T12:00:30Z,1,Acme,INV-3',
      ',,,',
      '2026-03-02T10:00Z,2026-03-02T10:00Z,0',
      '2026-03-02T10:00Z,2026-03-02T09:00Z,-1',
      `${new Date(utcNow).toISOString()},${new Date(utcNow + 120_000).toISOString()},0`,
    ];
    const { rows, unreadable } = readImportRows(`${lines.join('\n')}\n`, utcNow);
    expect(rows).toEqual([{ start: Date.UTC(2026, 2, 10, 11), end: Date.UTC(2026, 2, 10, 12, 0, 30), client: 'Acme', project: '', notes: '', wasBilled: true }]);
    expect(unreadable).toBe(3);
  });
});

describe('importRows', () => {
  it('imports the Toggl Track fixture into the right clients and projects', () => {
    const store = workStore();
    const { rows, unreadable } = readImportRows(togglReport, now);
    expect(newClientNames(store, rows)).toEqual(['Imported', 'Bolt']);
    const summary = importRows(store, rows, 'EUR', now);
    expect(importMessage(summary, unreadable)).toBe('Imported 4 entries. New clients: Imported, Bolt — set their rates in Clients.');
    expect(store.clients.slice(2)).toEqual([
      { id: expect.any(String), name: 'Imported', email: '', address: '', currencyCode: 'EUR', hourlyRateCents: 0, createdAt: now },
      { id: expect.any(String), name: 'Bolt', email: '', address: '', currencyCode: 'EUR', hourlyRateCents: 0, createdAt: now },
    ]);
    expect(store.projects.slice(3).map(({ clientId, name, colorHex, isArchived }) => [clientId, name, colorHex, isArchived])).toEqual([
      [store.clients[2].id, 'Internal', IMPORT_COLORS[0], false],
      [store.clients[3].id, 'General', IMPORT_COLORS[1], false],
    ]);
    expect(store.entries.map((found) => found.projectId)).toEqual(['web', 'web', store.projects[3].id, store.projects[4].id]);
  });

  it('matches names without regard to case, archived projects included, and skips repeated rows', () => {
    const store = workStore();
    store.entries.push(entry('old', '2026-03-01T09:00:00.250', '2026-03-01T10:00:00.900'));
    const summary = importRows(
      store,
      [
        row({ client: 'ACME', project: 'old SITE', start: at('2026-03-01T09:00'), end: at('2026-03-01T10:00') }),
        row({ client: 'beta', project: 'LOGO', wasBilled: true }),
        row({ client: 'Beta', project: 'logo', wasBilled: true }),
      ],
      'USD',
      now,
    );
    expect(summary).toEqual({ imported: 1, newClients: [], projectsCreated: 0, duplicates: 2, previouslyBilled: 1 });
    expect(store.entries.at(-1)).toMatchObject({ projectId: 'logo', notes: '' });
  });

  it('uses the import colours in turn', () => {
    const store = defaultStore();
    const rows = Array.from({ length: 10 }, (_, index) => row({ project: `P${index}` }));
    importRows(store, rows, 'USD', now);
    expect(store.projects.map((project) => project.colorHex)).toEqual([...IMPORT_COLORS, IMPORT_COLORS[0]]);
  });
});

describe('importMessage', () => {
  const summary = (changes: Partial<ImportSummary>): ImportSummary => ({
    imported: 0, newClients: [], projectsCreated: 0, duplicates: 0, previouslyBilled: 0, ...changes,
  });

  it.each([
    [summary({ imported: 1 }), 0, 'Imported 1 entry.'],
    [summary({}), 0, 'Imported 0 entries.'],
    [
      summary({ imported: 3, newClients: ['Acme', 'Bolt'], previouslyBilled: 2, duplicates: 1 }),
      2,
      "Imported 3 entries. New clients: Acme, Bolt — set their rates in Clients. 2 of them were on an invoice in the file. Invoices aren't imported, so they are unbilled here. Skipped 1 already imported. Skipped 2 rows with unreadable dates, an end before the start or a time in the future.",
    ],
    [summary({ imported: 2 }), 1, 'Imported 2 entries. Skipped 1 row with unreadable dates, an end before the start or a time in the future.'],
  ])('%j with %i unreadable rows says %j', (counts, unreadable, message) => {
    expect(importMessage(counts, unreadable)).toBe(message);
  });
});

describe('file encodings', () => {
  const text = `${ownHeader}2026-03-02,2026-03-02T09:00:00Z,2026-03-02T10:00:00Z,Café Müller,Menü,Crème brûlée,1.00,0.00,0.00,,\r\n`;
  const utf16le = Uint8Array.from([0xff, 0xfe, ...[...text].flatMap((char) => [char.charCodeAt(0) & 0xff, char.charCodeAt(0) >> 8])]);
  const windows1252 = Uint8Array.from(text, (char) => char.charCodeAt(0));

  it.each([
    ['UTF-8', csvBytes(text)],
    ['UTF-16 from a spreadsheet', utf16le],
    ['Windows-1252', windows1252],
  ])('imports %s with the right letters', (_, bytes) => {
    const store = defaultStore();
    importCsv(store, bytes, now);
    expect([store.clients[0].name, store.projects[0].name, store.entries[0].notes]).toEqual(['Café Müller', 'Menü', 'Crème brûlée']);
  });
});

describe('files from anywhere', () => {
  /** The text in each encoding the import reads, with the byte-order marks spreadsheets write. */
  function encodings(text: string): Uint8Array[] {
    const utf16 = (littleEndian: boolean) => {
      const bytes = new Uint8Array(2 + text.length * 2);
      const view = new DataView(bytes.buffer);
      view.setUint16(0, 0xfeff, littleEndian);
      for (let index = 0; index < text.length; index++) view.setUint16(2 + index * 2, text.charCodeAt(index), littleEndian);
      return bytes;
    };
    const utf8 = new TextEncoder().encode(text);
    return [utf8, Uint8Array.from([0xef, 0xbb, 0xbf, ...utf8]), utf16(true), utf16(false)];
  }

  /** The message and the document an import leaves; a refusal gives its own message and the document unchanged. */
  function outcome(bytes: Uint8Array) {
    const store = workStore();
    try {
      return { message: importCsv(store, bytes, now), store: toComparable(store) };
    } catch (failure) {
      if (!(failure instanceof CsvFormatError)) throw failure;
      return { message: failure.message, store: toComparable(store) };
    }
  }

  /** The document without the fresh ids an import gives. */
  function toComparable(store: ReturnType<typeof workStore>) {
    const names = new Map(store.projects.map((project) => [project.id, project.name]));
    return {
      clients: store.clients.map((client) => client.name),
      projects: store.projects.map((project) => project.name),
      entries: store.entries.map(({ start, end, notes, projectId }) => ({ start, end, notes, project: names.get(projectId) })),
    };
  }

  const cell = fc.string({ unit: fc.constantFrom('a', 'é', '€', '😀', ' ', ',', '"', '\r', '\n', ':', '-', '0', '9', '.') });
  const ownRow = fc.tuple(
    fc.date({ min: new Date('2025-01-01'), max: new Date('2026-03-09'), noInvalidDate: true }),
    fc.integer({ min: 1, max: 600 }),
    cell,
    cell,
    cell,
  );

  /** A file in the program's own layout: start and end as times with an offset. */
  function ownFile(rows: [Date, number, string, string, string][]): string {
    const quoted = (value: string) => `"${value.replaceAll('"', '""')}"`;
    const lines = rows.map(([start, minutes, client, project, notes]) => {
      const end = new Date(start.getTime() + minutes * 60_000);
      return [start.toISOString().slice(0, 10), start.toISOString(), end.toISOString(), client, project, notes, '', '', '', 'USD', '']
        .map(quoted)
        .join(',');
    });
    return ownHeader + lines.join('\r\n');
  }

  it('never fails with anything but its own refusal, whatever the bytes', () => {
    fc.assert(fc.property(fc.uint8Array({ maxLength: 400 }), (bytes) => void outcome(bytes)));
    fc.assert(fc.property(fc.array(cell), (cells) => void outcome(new TextEncoder().encode(ownHeader + cells.join(',')))));
  });

  it('reads the same entries from UTF-8, with or without a mark, and from UTF-16 of either byte order', () => {
    const sample = outcome(new TextEncoder().encode(ownFile([[new Date('2026-03-02T09:00:00Z'), 90, 'Acme', 'Website', 'café 😀']])));
    expect(sample.store.entries.at(-1)?.notes).toBe('café 😀');
    fc.assert(
      fc.property(fc.array(ownRow, { maxLength: 6 }), (rows) => {
        const [first, ...others] = encodings(ownFile(rows)).map(outcome);
        for (const other of others) expect(other).toEqual(first);
      }),
      { numRuns: 60 },
    );
  });

  it('reads Windows-1252 when the bytes are not UTF-8', () => {
    // Node reads Windows-1252 as Latin-1 (the web view does not), so only Latin-1's share is checked here.
    const text = ownFile([[new Date('2026-03-02T09:00:00Z'), 60, 'Acme', 'Website', 'café Größe 5']]);
    const windows1252 = Uint8Array.from(text, (c) => c.charCodeAt(0));
    const imported = outcome(windows1252);
    expect(imported).toEqual(outcome(new TextEncoder().encode(text)));
    expect(imported.store.entries.at(-1)?.notes).toBe('café Größe 5');
  });
});
