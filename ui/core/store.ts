// The empty document, the repairs applied to every loaded document, and identifiers.

import { defaultPaperSize } from './locale';
import type {
  AwayInterval,
  Client,
  Entry,
  Invoice,
  Profile,
  Project,
  Settings,
  Store,
  Template,
  Timer,
} from './store-types';
import {
  clientFields,
  entryFields,
  invoiceFields,
  profileFields,
  projectFields,
  settingsFields,
  storeFields,
  templateFields,
} from './store-types';
import { builtInTemplates, makeTemplate } from './invoices/templates';
import { canonicalJson } from './stored-text';

/** A random version-4 UUID in upper case, 36 characters. */
export function newId(): string {
  const bytes = crypto.getRandomValues(new Uint8Array(16));
  bytes[6] = (bytes[6] & 0x0f) | 0x40;
  bytes[8] = (bytes[8] & 0x3f) | 0x80;
  const hex = Array.from(bytes, (byte) => byte.toString(16).padStart(2, '0')).join('').toUpperCase();
  return [hex.slice(0, 8), hex.slice(8, 12), hex.slice(12, 16), hex.slice(16, 20), hex.slice(20)].join('-');
}

/** The paper size comes from the user's region at the moment the default is built. */
function defaultProfile(): Profile {
  return {
    name: '',
    address: '',
    taxID: '',
    email: '',
    paymentInstructions: '',
    invoicePrefix: 'INV',
    nextInvoiceNumber: 1,
    paperSize: defaultPaperSize(),
    roundingMinutes: 6,
    defaultDueDays: 14,
    defaultTaxBasisPoints: 0,
    taxLabel: 'Tax',
    resetNumberingYearly: false,
    numberingYear: 0,
  };
}

function defaultSettings(): Settings {
  return {
    appearance: 'system',
    weeklyGoalHours: 0,
    launchAtLogin: false,
    hotkeyEnabled: true,
    didOnboard: false,
    autoUpdate: true,
    trayStyle: 'time',
    recordActivity: true,
    idleThresholdMinutes: 10,
    nudgeEnabled: true,
    endOfDayEnabled: true,
    endOfDayMinutes: 18 * 60,
  };
}

/** The document of a first start: built-in templates and nothing else. */
export function defaultStore(): Store {
  return {
    version: 1,
    profile: defaultProfile(),
    templates: builtInTemplates(),
    clients: [],
    projects: [],
    entries: [],
    invoices: [],
    settings: defaultSettings(),
  };
}

type JsonObject = Record<string, unknown>;

function isObject(value: unknown): value is JsonObject {
  return typeof value === 'object' && value !== null && !Array.isArray(value);
}

/** Records whether normalising gave a document that differs from the value it was given. */
export interface Normalising {
  changed: boolean;
}

/** The elements of a stored list that can be records; anything else has nothing to repair from. */
function records(value: unknown, found: Normalising): JsonObject[] {
  const kept = Array.isArray(value) ? value.filter(isObject) : [];
  if (!Array.isArray(value) || kept.length !== value.length) found.changed = true;
  return kept;
}

/**
 * `defaults` with the loaded fields laid over it. A known field stored as null has
 * no value and takes its default, or is left out. Fields this build does not know
 * survive as they are; spreading (rather than assigning) keeps even a field named
 * "__proto__" as data.
 */
function layOver<T extends object>(defaults: T, loaded: JsonObject, known: readonly string[], found: Normalising): T {
  const result: JsonObject = { ...defaults, ...loaded };
  for (const key of known) {
    if (result[key] !== null) continue;
    found.changed = true;
    if (Object.hasOwn(defaults, key)) result[key] = defaults[key as keyof T];
    else delete result[key];
  }
  for (const key in defaults) {
    if (!Object.hasOwn(loaded, key)) found.changed = true;
  }
  return result as T;
}

function clientDefaults(now: number): Omit<Client, 'id' | 'name'> {
  return { email: '', address: '', currencyCode: 'USD', hourlyRateCents: 10000, createdAt: now };
}

function projectDefaults(): Omit<Project, 'id' | 'clientId' | 'name'> {
  return { colorHex: '#4F7CFF', isArchived: false };
}

function entryDefaults(): Omit<Entry, 'id' | 'projectId' | 'start'> {
  return { notes: '' };
}

type InvoiceDefaults = Omit<Invoice, 'id' | 'number' | 'clientId' | 'issueDate' | 'dueDate' | 'periodStart' | 'periodEnd'>;

function invoiceDefaults(): InvoiceDefaults {
  return {
    taxRateBasisPoints: 0,
    status: 'draft',
    roundingMinutes: 6,
    notes: '',
    showsEntryDetails: true,
    currencyCode: '',
    roundsToCurrencyUnit: false,
    roundsHalfCentsExactly: false,
    wasIssued: false,
    extraLines: [],
    discountKind: 'none',
    discountValue: 0,
    reference: '',
    templateID: '',
  };
}

/** Stored templates completed from Classic; the built-in set when there are none. */
function normaliseTemplates(value: unknown, found: Normalising): Template[] {
  const loaded = records(value, found);
  if (loaded.length === 0) {
    found.changed = true;
    return builtInTemplates();
  }
  return loaded.map((template) => layOver(makeTemplate('classic', 'Classic'), template, templateFields, found));
}

/** One more than the largest trailing number of the invoice numbers; 1 without any. */
function nextNumberAfter(invoices: readonly Invoice[]): number {
  let largest = 0;
  for (const invoice of invoices) {
    const digits = typeof invoice.number === 'string' ? /\d+$/.exec(invoice.number) : null;
    if (digits) largest = Math.max(largest, Number(digits[0]));
  }
  return largest + 1;
}

function isTime(value: unknown): value is number {
  return typeof value === 'number' && Number.isFinite(value);
}

/**
 * Only the heartbeat and the away intervals are kept, and only intervals that are
 * two times in order: anything else would break the arithmetic on them.
 */
export function normaliseTimer(loaded: JsonObject, found: Normalising = { changed: false }): Timer {
  const away: AwayInterval[] = records(loaded.away, found)
    .filter((interval) => isTime(interval.start) && isTime(interval.end) && interval.end >= interval.start)
    .map((interval) => ({ start: interval.start as number, end: interval.end as number }));
  const heartbeat = loaded.heartbeat ?? undefined;
  const timer = heartbeat === undefined ? { away } : { heartbeat: heartbeat as number, away };
  if (canonicalJson(timer) !== canonicalJson(loaded)) found.changed = true;
  return timer;
}

/** A section stored as an object, laid over its defaults; the defaults when it is not an object. */
function section<T extends object>(defaults: T, value: unknown, known: readonly string[], found: Normalising): T {
  if (isObject(value)) return layOver(defaults, value, known, found);
  found.changed = true;
  return defaults;
}

/**
 * A complete document from any parsed value; never fails. Missing fields take their
 * defaults (a client's `createdAt` is `now`), and only the invoice sequence number
 * and the default payment terms are repaired; wrong values elsewhere are kept for
 * the owners of those rules. `found` learns whether any of that changed the value;
 * fields the stored text leaves out (unknown ones at the top, known ones without a
 * value) count as changes too.
 */
export function normaliseStore(value: unknown, now: number = Date.now(), found: Normalising = { changed: false }): Store {
  const store = defaultStore();
  if (!isObject(value)) {
    found.changed = true;
    return store;
  }
  if (value.version !== 1 || Object.keys(value).some((key) => !storeFields.includes(key))) found.changed = true;

  const invoices = records(value.invoices, found).map((invoice) => layOver(invoiceDefaults(), invoice, invoiceFields, found) as Invoice);
  const profile = section(store.profile, value.profile, profileFields, found);
  if (!Number.isInteger(profile.nextInvoiceNumber) || profile.nextInvoiceNumber < 1) {
    profile.nextInvoiceNumber = nextNumberAfter(invoices);
    found.changed = true;
  }
  if (!Number.isInteger(profile.defaultDueDays) || profile.defaultDueDays < 0) {
    profile.defaultDueDays = 14;
    found.changed = true;
  }

  const normalised: Store = {
    version: 1,
    profile,
    templates: normaliseTemplates(value.templates, found),
    clients: records(value.clients, found).map((client) => layOver(clientDefaults(now), client, clientFields, found) as Client),
    projects: records(value.projects, found).map((project) => layOver(projectDefaults(), project, projectFields, found) as Project),
    entries: records(value.entries, found).map((entry) => layOver(entryDefaults(), entry, entryFields, found) as Entry),
    invoices,
    settings: section(store.settings, value.settings, settingsFields, found),
  };
  if (isObject(value.timer)) normalised.timer = normaliseTimer(value.timer, found);
  else if (value.timer !== undefined) found.changed = true;
  return normalised;
}
