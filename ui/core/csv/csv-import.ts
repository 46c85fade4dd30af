// Time entries from CSV: this program's own timesheet export or a Toggl Track detailed report.
// Reading checks everything that can fail before the document is touched.

import { decodeCsvBytes, parseCsv, readCell } from './csv';
import { UserError } from '../errors';
import { defaultCurrency } from '../locale';
import { plural } from '../plural';
import { newId } from '../document/store';
import type { Client, Project, Store } from '../document/store-types';

/** The file cannot be imported; the message is the sentence to show. */
export class CsvFormatError extends UserError {
  constructor(message: string) {
    super(message);
    this.name = 'CsvFormatError';
  }
}

const NO_ENTRIES = 'No time entries were found in this file.';
const UNKNOWN_FORMAT = "This CSV isn't in a format Ombravel knows. Use an Ombravel export or a Toggl Track detailed report.";

/** Colours of the projects an import creates, used in turn. */
export const IMPORT_COLORS = ['#7C6CFF', '#4AA8FF', '#2EC4B6', '#40D19E', '#FFB400', '#FF8A4C', '#FF6B8B', '#C06CFF', '#8E8E93'];

/** Rows ending this long after now are refused: they cannot have been worked yet. */
const FUTURE_TOLERANCE_MS = 60_000;

export interface ImportRow {
  start: number;
  end: number;
  client: string;
  project: string;
  notes: string;
  /** The row named an invoice; invoices are not imported, so the entry arrives unbilled. */
  wasBilled: boolean;
}

export interface ImportRows {
  rows: ImportRow[];
  unreadable: number;
}

export interface ImportSummary {
  imported: number;
  newClients: string[];
  projectsCreated: number;
  duplicates: number;
  previouslyBilled: number;
}

interface Clock {
  year: number;
  month: number;
  day: number;
  hour: number;
  minute: number;
  second: number;
  millisecond: number;
}

function daysInMonth(year: number, month: number): number {
  const last = new Date(0);
  last.setUTCFullYear(year, month, 0);
  return last.getUTCDate();
}

// Date would roll 2026-02-30 over into March; such a time is unreadable instead.
function clock(parts: (string | undefined)[], fraction = ''): Clock | undefined {
  const [year, month, day, hour, minute, second] = parts.map((part) => Number(part ?? 0));
  const found = { year, month, day, hour, minute, second, millisecond: Number(fraction.slice(0, 3).padEnd(3, '0')) };
  const valid = month >= 1 && month <= 12 && day >= 1 && day <= daysInMonth(year, month) && hour <= 23 && minute <= 59 && second <= 59;
  return valid ? found : undefined;
}

// setFullYear, unlike the Date constructor, keeps years 0 to 99 as they are.
function utcTime(c: Clock): number {
  const date = new Date(0);
  date.setUTCFullYear(c.year, c.month - 1, c.day);
  return date.setUTCHours(c.hour, c.minute, c.second, c.millisecond);
}

function localTime(c: Clock): number {
  const date = new Date(0);
  date.setFullYear(c.year, c.month - 1, c.day);
  return date.setHours(c.hour, c.minute, c.second, c.millisecond);
}

const OFFSET_TIME = /^(\d{4})-(\d{2})-(\d{2})T(\d{2}):(\d{2})(?::(\d{2})(?:\.(\d+))?)?(?:Z|([+-])(\d{2}):?(\d{2}))$/;
const LOCAL_TIME = /^(\d{4})-(\d{2})-(\d{2})\s+(\d{1,2}):(\d{2})(?::(\d{2}))?$/;

/** YYYY-MM-DDTHH:MM[:SS[.fff]] with "Z" or an offset ±HH:MM or ±HHMM. */
function readOffsetTime(text: string): number | undefined {
  const match = OFFSET_TIME.exec(text);
  const found = match && clock(match.slice(1, 7), match[7]);
  if (!found) return undefined;
  const [sign, hours, minutes] = match.slice(8).map((part) => part ?? '0');
  if (Number(hours) > 23 || Number(minutes) > 59) return undefined;
  const offsetMs = (Number(hours) * 60 + Number(minutes)) * 60_000;
  return utcTime(found) - (sign === '-' ? -offsetMs : offsetMs);
}

/** YYYY-MM-DD, blanks, then H:MM or HH:MM with optional :SS, in local time. */
function readLocalTime(text: string): number | undefined {
  const match = LOCAL_TIME.exec(text);
  const found = match && clock(match.slice(1, 7));
  return found ? localTime(found) : undefined;
}

type TimeColumn = (row: readonly string[]) => number | undefined;

interface Layout {
  start: TimeColumn;
  end: TimeColumn;
  client: number;
  project: number;
  notes: number;
  /** -1 when the format has no invoice column. */
  invoice: number;
}

function layoutOf(header: readonly string[]): Layout | undefined {
  const column = (name: string) => header.indexOf(name);
  const has = (...names: string[]) => names.every((name) => header.includes(name));
  const common = { client: column('client'), project: column('project') };
  if (has('start', 'end', 'hours')) {
    const time = (name: string): TimeColumn => (row) => readOffsetTime(readCell(row, column(name)));
    return { ...common, start: time('start'), end: time('end'), notes: column('notes'), invoice: column('invoice') };
  }
  if (has('start date', 'start time', 'end date', 'end time')) {
    const time =
      (date: string, clockTime: string): TimeColumn =>
      (row) =>
        readLocalTime(`${readCell(row, column(date))} ${readCell(row, column(clockTime))}`);
    return {
      ...common,
      start: time('start date', 'start time'),
      end: time('end date', 'end time'),
      notes: column('description'),
      invoice: -1,
    };
  }
  return undefined;
}

/** The rows of the file that can become entries, and how many could not; fails when none can. */
export function readImportRows(text: string, now: number): ImportRows {
  const [header, ...rest] = parseCsv(text);
  if (!header) throw new CsvFormatError(NO_ENTRIES);
  const layout = layoutOf(header.map((name) => name.trim().toLowerCase()));
  if (!layout) throw new CsvFormatError(UNKNOWN_FORMAT);
  const rows: ImportRow[] = [];
  let unreadable = 0;
  for (const row of rest) {
    if (row.every((cell) => cell.trim() === '')) continue;
    const start = layout.start(row);
    const end = layout.end(row);
    if (start === undefined || end === undefined || end <= start || end - now > FUTURE_TOLERANCE_MS) {
      unreadable++;
      continue;
    }
    rows.push({
      start,
      end,
      client: readCell(row, layout.client),
      project: readCell(row, layout.project),
      notes: readCell(row, layout.notes),
      wasBilled: readCell(row, layout.invoice) !== '',
    });
  }
  if (rows.length === 0) throw new CsvFormatError(NO_ENTRIES);
  return { rows, unreadable };
}

function clientName(row: ImportRow): string {
  return row.client || 'Imported';
}

function projectName(row: ImportRow): string {
  return row.project || 'General';
}

function nameKey(name: string): string {
  return name.trim().toLowerCase();
}

/** Names of the clients an import of the rows would create, in order of first appearance. */
export function newClientNames(store: Store, rows: readonly ImportRow[]): string[] {
  const known = new Set(store.clients.map((client) => nameKey(client.name)));
  const names: string[] = [];
  for (const row of rows) {
    const name = clientName(row);
    if (known.has(nameKey(name))) continue;
    known.add(nameKey(name));
    names.push(name);
  }
  return names;
}

/** Records by key; the first record with a key wins, as a search in list order would. */
function firstByKey<T>(records: readonly T[], keyOf: (record: T) => string): Map<string, T> {
  const found = new Map<string, T>();
  for (const record of records) if (!found.has(keyOf(record))) found.set(keyOf(record), record);
  return found;
}

function projectKey(clientId: string, name: string): string {
  return `${clientId}\n${nameKey(name)}`;
}

// Compared in whole seconds: the export writes no milliseconds.
function entryKey(projectId: string, start: number, end: number): string {
  return `${projectId}|${Math.trunc(start / 1000)}|${Math.trunc(end / 1000)}`;
}

/** Adds the rows as unbilled entries, creating missing clients and projects and skipping duplicates. */
export function importRows(store: Store, rows: readonly ImportRow[], currency: string, now: number): ImportSummary {
  const clients = firstByKey(store.clients, (client) => nameKey(client.name));
  const projects = firstByKey(store.projects, (project) => projectKey(project.clientId, project.name));
  const seen = new Set(store.entries.flatMap((entry) => (entry.end === undefined ? [] : [entryKey(entry.projectId, entry.start, entry.end)])));
  const summary: ImportSummary = { imported: 0, newClients: [], projectsCreated: 0, duplicates: 0, previouslyBilled: 0 };

  const clientFor = (name: string): Client => {
    let client = clients.get(nameKey(name));
    if (!client) {
      client = { id: newId(), name, email: '', address: '', currencyCode: currency, hourlyRateCents: 0, createdAt: now };
      store.clients.push(client);
      clients.set(nameKey(name), client);
      summary.newClients.push(name);
    }
    return client;
  };
  const projectFor = (clientId: string, name: string): Project => {
    let project = projects.get(projectKey(clientId, name));
    if (!project) {
      const colorHex = IMPORT_COLORS[summary.projectsCreated % IMPORT_COLORS.length];
      project = { id: newId(), clientId, name, colorHex, isArchived: false };
      store.projects.push(project);
      projects.set(projectKey(clientId, name), project);
      summary.projectsCreated++;
    }
    return project;
  };

  for (const row of rows) {
    const project = projectFor(clientFor(clientName(row)).id, projectName(row));
    const key = entryKey(project.id, row.start, row.end);
    if (seen.has(key)) {
      summary.duplicates++;
      continue;
    }
    seen.add(key);
    store.entries.push({ id: newId(), projectId: project.id, start: row.start, end: row.end, notes: row.notes });
    summary.imported++;
    if (row.wasBilled) summary.previouslyBilled++;
  }
  return summary;
}

/** What the import did, in the sentences shown under the import button. */
export function importMessage(summary: ImportSummary, unreadable: number): string {
  const { imported, newClients, previouslyBilled, duplicates } = summary;
  const sentences = [`Imported ${plural(imported, 'entry', 'entries')}.`];
  if (newClients.length > 0) sentences.push(`New clients: ${newClients.join(', ')} — set their rates in Clients.`);
  if (previouslyBilled === 1) {
    sentences.push('1 of them was on an invoice in the file. Invoices aren\'t imported, so it is unbilled here.');
  } else if (previouslyBilled > 1) {
    sentences.push(`${previouslyBilled} of them were on an invoice in the file. Invoices aren't imported, so they are unbilled here.`);
  }
  if (duplicates > 0) sentences.push(`Skipped ${duplicates} already imported.`);
  if (unreadable > 0) {
    sentences.push(`Skipped ${plural(unreadable, 'row', 'rows')} with unreadable dates, an end before the start or a time in the future.`);
  }
  return sentences.join(' ');
}

/** The currency of clients an import creates: the first client's, else the region's. */
export function importCurrency(store: Store): string {
  return store.clients[0]?.currencyCode ?? defaultCurrency();
}

/** Imports a file's bytes into the document and answers the message; a CsvFormatError leaves the document as it was. */
export function importCsv(store: Store, bytes: Uint8Array, now: number): string {
  const { rows, unreadable } = readImportRows(decodeCsvBytes(bytes), now);
  return importMessage(importRows(store, rows, importCurrency(store), now), unreadable);
}
