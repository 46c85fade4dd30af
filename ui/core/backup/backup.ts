// The backup file: the whole library (profile, templates, clients with their projects
// and entries, invoices and the logo) without record identifiers, so that it can be
// restored into any installation. Clients nest their projects and projects their
// entries; invoices name their client by position and by name, entries their invoice
// by number.

import { projectRate } from '../clients';
import { UserError } from '../errors';
import { DamagedStoreError, defaultStore, newId, normaliseStore } from '../document/store';
import type { BillTo, Client, Entry, ExtraLine, Invoice, InvoiceStatus, Profile, Project, Store, Template } from '../document/store-types';

/** A backup that cannot be restored; the message is the sentence to show. */
export class BackupError extends UserError {
  constructor(message: string) {
    super(message);
    this.name = 'BackupError';
  }
}

export interface BackupEntry {
  start: string;
  end?: string;
  notes: string;
  invoiceNumber?: string;
  billedRateCents?: number;
  billedProjectName?: string;
}

export interface BackupProject {
  name: string;
  colorHex: string;
  rateOverrideCents?: number;
  isArchived: boolean;
  budgetHours?: number;
  entries: BackupEntry[];
}

export interface BackupClient {
  name: string;
  email: string;
  address: string;
  currencyCode: string;
  hourlyRateCents: number;
  dueDays?: number;
  taxBasisPoints?: number;
  defaultTemplateID?: string;
  projects: BackupProject[];
}

export interface BackupInvoice {
  number: string;
  client: string;
  status: InvoiceStatus;
  currencyCode: string;
  notes: string;
  issueDate: string;
  dueDate: string;
  periodStart: string;
  periodEnd: string;
  taxRateBasisPoints: number;
  roundingMinutes: number;
  paidAt?: string;
  showsEntryDetails: boolean;
  business?: Profile;
  clientIndex?: number;
  roundsToCurrencyUnit: boolean;
  wasIssued: boolean;
  roundsHalfCentsExactly: boolean;
  billTo?: BillTo;
  extraLines?: ExtraLine[];
  discountKind: Invoice['discountKind'];
  discountValue: number;
  reference: string;
  templateID: string;
  template?: Template;
}

export interface Backup {
  version: 1;
  exportedAt: string;
  profile: Profile;
  clients: BackupClient[];
  invoices: BackupInvoice[];
  logo?: string;
  templates: Template[];
}

/** What a backup restores to. */
export interface RestoredBackup {
  store: Store;
  /** The logo's Base64 text, when the backup has one. */
  logo?: string;
  /** Entries whose invoice is not in the backup; they come back unbilled. */
  unlinked: number;
  /** Restored invoices, counted by distinct number. */
  invoiceCount: number;
}

// ---- Writing ----

/** Plain character-code order, the same on every system and in every language. */
function byCodes(a: string, b: string): number {
  return a < b ? -1 : a > b ? 1 : 0;
}

function timeText(time: number): string {
  return new Date(time).toISOString();
}

/** The object without its absent fields, keeping the order of the rest. */
function present<T extends object>(record: T): T {
  return Object.fromEntries(Object.entries(record).filter(([, value]) => value !== undefined)) as T;
}

function backupEntry(entry: Entry, numbers: ReadonlyMap<string, string>): BackupEntry {
  return present({
    start: timeText(entry.start),
    end: entry.end === undefined ? undefined : timeText(entry.end),
    notes: entry.notes,
    invoiceNumber: entry.invoiceId === undefined ? undefined : numbers.get(entry.invoiceId),
    billedRateCents: entry.billedRateCents,
    billedProjectName: entry.billedProjectName,
  });
}

function backupProject(store: Store, project: Project, numbers: ReadonlyMap<string, string>): BackupProject {
  const entries = store.entries.filter((entry) => entry.projectId === project.id).sort((a, b) => a.start - b.start);
  return present({
    name: project.name,
    colorHex: project.colorHex,
    rateOverrideCents: project.rateOverrideCents,
    isArchived: project.isArchived,
    budgetHours: project.budgetHours,
    entries: entries.map((entry) => backupEntry(entry, numbers)),
  });
}

function backupClient(store: Store, client: Client, numbers: ReadonlyMap<string, string>): BackupClient {
  const projects = store.projects.filter((project) => project.clientId === client.id).sort((a, b) => byCodes(a.name, b.name));
  return present({
    name: client.name,
    email: client.email,
    address: client.address,
    currencyCode: client.currencyCode,
    hourlyRateCents: client.hourlyRateCents,
    dueDays: client.dueDays,
    taxBasisPoints: client.taxBasisPoints,
    defaultTemplateID: client.defaultTemplateID,
    projects: projects.map((project) => backupProject(store, project, numbers)),
  });
}

function backupInvoice(invoice: Invoice, clients: readonly Client[]): BackupInvoice {
  const index = clients.findIndex((client) => client.id === invoice.clientId);
  const client = clients[index];
  return present({
    number: invoice.number,
    client: client?.name ?? '',
    status: invoice.status,
    currencyCode: invoice.currencyCode || client?.currencyCode || 'USD',
    notes: invoice.notes,
    issueDate: timeText(invoice.issueDate),
    dueDate: timeText(invoice.dueDate),
    periodStart: timeText(invoice.periodStart),
    periodEnd: timeText(invoice.periodEnd),
    taxRateBasisPoints: invoice.taxRateBasisPoints,
    roundingMinutes: invoice.roundingMinutes,
    paidAt: invoice.paidAt === undefined ? undefined : timeText(invoice.paidAt),
    showsEntryDetails: invoice.showsEntryDetails,
    business: invoice.businessSnapshot,
    clientIndex: client ? index : undefined,
    roundsToCurrencyUnit: invoice.roundsToCurrencyUnit,
    wasIssued: invoice.wasIssued,
    roundsHalfCentsExactly: invoice.roundsHalfCentsExactly,
    billTo: invoice.billToSnapshot,
    extraLines: invoice.extraLines.length > 0 ? invoice.extraLines : undefined,
    discountKind: invoice.discountKind,
    discountValue: invoice.discountValue,
    reference: invoice.reference,
    templateID: invoice.templateID,
    template: invoice.templateSnapshot,
  });
}

/** The backup of the document, made at `now`, with the logo's Base64 text when there is a logo. */
export function makeBackup(store: Store, now: number, logo?: string): Backup {
  const clients = [...store.clients].sort((a, b) => byCodes(a.name, b.name));
  const invoices = [...store.invoices].sort((a, b) => byCodes(a.number, b.number));
  const numbers = new Map(store.invoices.map((invoice) => [invoice.id, invoice.number]));
  return present({
    version: 1,
    exportedAt: timeText(now),
    profile: store.profile,
    clients: clients.map((client) => backupClient(store, client, numbers)),
    invoices: invoices.map((invoice) => backupInvoice(invoice, clients)),
    logo: logo || undefined,
    templates: store.templates,
  });
}

/** The backup file's text: JSON indented by two spaces. */
export function backupText(backup: Backup): string {
  return JSON.stringify(backup, null, 2);
}

// ---- Reading ----

type JsonObject = Record<string, unknown>;

function isObject(value: unknown): value is JsonObject {
  return typeof value === 'object' && value !== null && !Array.isArray(value);
}

function objects(value: unknown): JsonObject[] {
  return Array.isArray(value) ? value.filter(isObject) : [];
}

function incomplete(detail: string): BackupError {
  return new BackupError(`This backup is incomplete (${detail}), so nothing was restored.`);
}

// A field of the wrong type counts as absent: it could only break the views later.
function text(value: unknown): string | undefined {
  return typeof value === 'string' ? value : undefined;
}

function integer(value: unknown): number | undefined {
  return Number.isSafeInteger(value) ? (value as number) : undefined;
}

function flag(value: unknown): boolean | undefined {
  return typeof value === 'boolean' ? value : undefined;
}

/**
 * A value that counts in amounts is taken as it is, and the restored document's
 * normalisation accepts or refuses it: a wrong one must not become a made-up amount.
 */
function asGiven<T>(value: unknown): T | undefined {
  return value === null ? undefined : (value as T | undefined);
}

/** A required name: a text that is not blank. */
function name(value: unknown, detail: string): string {
  if (typeof value !== 'string' || value.trim() === '') throw incomplete(detail);
  return value;
}

/** A time text read with the standard date-time parser; absent stays absent. */
function time(value: unknown): number | undefined {
  if (value === undefined || value === null) return undefined;
  const parsed = typeof value === 'string' ? Date.parse(value) : NaN;
  if (Number.isNaN(parsed)) {
    throw new BackupError(`This backup has a date Ombravel can't read: ${typeof value === 'string' ? value : JSON.stringify(value)}`);
  }
  return parsed;
}

const base64 = /^(?:[A-Za-z0-9+/]{4})*(?:[A-Za-z0-9+/]{2}==|[A-Za-z0-9+/]{3}=)?$/;

/** An entry to link to its invoice once every invoice is read. */
interface Billed {
  entry: Entry;
  invoiceNumber: string;
}

function readEntry(value: JsonObject, project: Project, reference: number, billed: Billed[]): Entry {
  const start = time(value.start);
  if (start === undefined) throw incomplete('an entry without a start');
  // A running entry ends when the backup was made, and lasts at least a second.
  const end = time(value.end) ?? Math.max(reference, start + 1000);
  const entry: Entry = present({
    id: newId(),
    projectId: project.id,
    start,
    end,
    notes: text(value.notes) ?? '',
    billedRateCents: asGiven<number>(value.billedRateCents),
    billedProjectName: text(value.billedProjectName),
  });
  const invoiceNumber = text(value.invoiceNumber);
  if (invoiceNumber !== undefined) billed.push({ entry, invoiceNumber });
  else delete entry.billedRateCents;
  return entry;
}

function readProject(value: JsonObject, client: Client): Project {
  return present({
    id: newId(),
    clientId: client.id,
    name: name(value.name, 'a project without a name'),
    colorHex: text(value.colorHex) ?? '#4F7CFF',
    isArchived: flag(value.isArchived) ?? false,
    rateOverrideCents: integer(value.rateOverrideCents),
    budgetHours: integer(value.budgetHours),
  });
}

function readClient(value: JsonObject, now: number): Client {
  return present({
    id: newId(),
    name: name(value.name, 'a client without a name'),
    email: text(value.email) ?? '',
    address: text(value.address) ?? '',
    currencyCode: asGiven<string>(value.currencyCode) ?? 'USD',
    hourlyRateCents: asGiven<number>(value.hourlyRateCents) ?? 0,
    createdAt: now,
    dueDays: integer(value.dueDays),
    taxBasisPoints: integer(value.taxBasisPoints),
    defaultTemplateID: text(value.defaultTemplateID),
  });
}

function readExtraLines(value: unknown): ExtraLine[] {
  return objects(value).map((line) => ({
    ...line,
    id: newId(),
    description: text(line.description) ?? '',
    quantityHundredths: asGiven<number>(line.quantityHundredths) ?? 100,
    unitPriceCents: asGiven<number>(line.unitPriceCents) ?? 0,
  }));
}

/** The invoice's client: the one at `clientIndex`, else the first of its name. */
function invoiceClient(value: JsonObject, byPosition: readonly Client[], byName: ReadonlyMap<string, Client>): Client | undefined {
  const index = integer(value.clientIndex);
  const atIndex = index === undefined ? undefined : byPosition[index];
  if (atIndex) return atIndex;
  const clientName = text(value.client);
  return clientName ? byName.get(clientName) : undefined;
}

function readInvoice(value: JsonObject, client: Client): Invoice {
  const number = name(value.number, 'an invoice without a number');
  const required = (field: unknown, detail: string): number => {
    const read = time(field);
    if (read === undefined) throw incomplete(`invoice ${number} without ${detail}`);
    return read;
  };
  const issueDate = required(value.issueDate, 'an issue date');
  const dueDate = required(value.dueDate, 'a due date');
  const periodStart = required(value.periodStart, 'a period');
  const periodEnd = required(value.periodEnd, 'a period');
  const status = asGiven<InvoiceStatus>(value.status) ?? 'draft';
  return present({
    id: newId(),
    number,
    clientId: client.id,
    issueDate,
    dueDate,
    periodStart,
    periodEnd,
    taxRateBasisPoints: asGiven<number>(value.taxRateBasisPoints) ?? 0,
    status,
    roundingMinutes: asGiven<number>(value.roundingMinutes) ?? 6,
    notes: text(value.notes) ?? '',
    showsEntryDetails: flag(value.showsEntryDetails) ?? true,
    currencyCode: asGiven<string>(value.currencyCode) ?? '',
    roundsToCurrencyUnit: asGiven<boolean>(value.roundsToCurrencyUnit) ?? false,
    roundsHalfCentsExactly: asGiven<boolean>(value.roundsHalfCentsExactly) ?? false,
    wasIssued: flag(value.wasIssued) ?? status !== 'draft',
    extraLines: readExtraLines(value.extraLines),
    discountKind: asGiven<Invoice['discountKind']>(value.discountKind) ?? 'none',
    discountValue: asGiven<number>(value.discountValue) ?? 0,
    reference: text(value.reference) ?? '',
    templateID: text(value.templateID) ?? '',
    paidAt: time(value.paidAt),
    // Copies of the business, the client block and the template, checked field by field with the rest.
    businessSnapshot: asGiven<Profile>(value.business),
    billToSnapshot: asGiven<BillTo>(value.billTo),
    templateSnapshot: asGiven<Template>(value.template),
  });
}

type BackupObject = JsonObject & { clients: unknown[]; invoices: unknown[] };

function parse(text: string): BackupObject {
  let value: unknown;
  try {
    value = JSON.parse(text);
  } catch {
    value = undefined;
  }
  if (!isObject(value) || !Array.isArray(value.clients) || !Array.isArray(value.invoices)) {
    throw new BackupError("This file isn't an Ombravel backup.");
  }
  return value as BackupObject;
}

/**
 * The library a backup file holds, as a new document with fresh identifiers and no
 * timer. Reads everything before returning, so a `BackupError` means nothing changed.
 */
export function readBackup(backupText: string, now: number): RestoredBackup {
  const backup = parse(backupText);
  if (typeof backup.version === 'number' && backup.version > 1) {
    throw new BackupError('This backup was made by a newer version of Ombravel. Update Ombravel, then restore it.');
  }
  const logo = backup.logo === undefined || backup.logo === null ? undefined : backup.logo;
  if (logo !== undefined && (typeof logo !== 'string' || !base64.test(logo))) throw incomplete("a logo Ombravel can't read");
  const reference = time(backup.exportedAt) ?? now;

  const store = defaultStore();

  const billed: Billed[] = [];
  const byPosition: Client[] = [];
  const byName = new Map<string, Client>();
  backup.clients.forEach((value, position) => {
    if (!isObject(value)) return;
    const client = readClient(value, now);
    store.clients.push(client);
    byPosition[position] = client;
    if (!byName.has(client.name)) byName.set(client.name, client);
    for (const projectValue of objects(value.projects)) {
      const project = readProject(projectValue, client);
      store.projects.push(project);
      for (const entryValue of objects(projectValue.entries)) store.entries.push(readEntry(entryValue, project, reference, billed));
    }
  });

  // A later invoice of the same number takes the place of an earlier one, so numbers stay unique.
  const byNumber = new Map<string, Invoice>();
  for (const value of objects(backup.invoices)) {
    const client = invoiceClient(value, byPosition, byName);
    if (!client) continue;
    const invoice = readInvoice(value, client);
    byNumber.set(invoice.number, invoice);
  }
  store.invoices = [...byNumber.values()];

  let unlinked = 0;
  const projects = new Map(store.projects.map((project) => [project.id, project]));
  for (const { entry, invoiceNumber } of billed) {
    const invoice = byNumber.get(invoiceNumber);
    if (invoice) {
      entry.invoiceId = invoice.id;
      // A billed entry always carries the rate it was billed at.
      entry.billedRateCents ??= projectRate(store, projects.get(entry.projectId));
    } else {
      delete entry.billedRateCents;
      unlinked++;
    }
  }
  const restored = normalised({ ...store, profile: backup.profile, templates: backup.templates }, now);
  return { store: restored, ...(logo === undefined ? {} : { logo }), unlinked, invoiceCount: byNumber.size };
}

/**
 * The restored document normalised as every loaded one: the profile laid over the default
 * one, templates over Classic, the invoices' copies of them too, and no amount made up.
 */
function normalised(restored: JsonObject, now: number): Store {
  try {
    return normaliseStore(restored, now);
  } catch (failure) {
    if (!(failure instanceof DamagedStoreError)) throw failure;
    throw new BackupError(`This backup has a value Ombravel can't read (${failure.detail}), so nothing was restored.`);
  }
}
