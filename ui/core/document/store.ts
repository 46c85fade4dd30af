// The empty document, the repairs applied to every loaded document, and identifiers.

import {
  DamagedStoreError,
  exact,
  flag,
  integer,
  isObject,
  isTime,
  layOver,
  needed,
  number,
  oneOf,
  plain,
  record,
  text,
  time,
  times,
  Unusable,
  usable,
  type JsonObject,
  type Kind,
  type Normalising,
  type Rules,
} from '../field-rules';
import { defaultPaperSize } from '../locale';
import type {
  AwayInterval,
  BillTo,
  Client,
  Entry,
  ExtraLine,
  Invoice,
  Profile,
  Project,
  Settings,
  Store,
  Template,
  Timer,
} from './store-types';
import { storeFields } from './store-types';
import { INVOICE_LANGUAGE_CODES } from '../invoices/invoice-language';
import { builtInTemplates, makeTemplate } from '../invoices/templates';
import { canonicalJson } from './stored-text';

export { DamagedStoreError, type Normalising } from '../field-rules';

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

function billToDefaults(): Omit<BillTo, 'country' | 'postcode' | 'city' | 'street' | 'electronicAddress'> {
  return { name: '', address: '', email: '', taxID: '' };
}

const classic = () => makeTemplate('classic', 'Classic');

// ---- What each field may hold ----
//
// `plain`: a wrong value counts as no value (the default, or left out). `exact`: a wrong
// value makes the record unusable, since counting it as no value would change money.
// `needed`: the record is unusable without a right value. An unusable entry that is not
// billed is dropped; any other unusable record refuses the document.

const cents = integer('cents');
const basisPoints = integer('basis points');
// A language this build has no texts for is read as none: the invoice is in English.
const invoiceLanguage = oneOf(...INVOICE_LANGUAGE_CODES);

const profileRules: Rules<Profile> = {
  name: plain(text),
  address: plain(text),
  taxID: plain(text),
  email: plain(text),
  paymentInstructions: plain(text),
  invoicePrefix: plain(text),
  nextInvoiceNumber: plain(integer(undefined, 1)),
  paperSize: plain(oneOf('letter', 'a4')),
  roundingMinutes: plain(integer('minutes', 1)),
  defaultDueDays: plain(integer('days', 0)),
  defaultTaxBasisPoints: plain(basisPoints),
  taxLabel: plain(text),
  resetNumberingYearly: plain(flag),
  numberingYear: plain(integer()),
  country: plain(text),
  postcode: plain(text),
  city: plain(text),
  street: plain(text),
  phone: plain(text),
  electronicAddress: plain(text),
};

const settingsRules: Rules<Settings> = {
  appearance: plain(oneOf('system', 'dark', 'light')),
  weeklyGoalHours: plain(number),
  launchAtLogin: plain(flag),
  hotkeyEnabled: plain(flag),
  didOnboard: plain(flag),
  autoUpdate: plain(flag),
  trayStyle: plain(oneOf('time', 'timeAndProject', 'icon')),
  recordActivity: plain(flag),
  idleThresholdMinutes: plain(oneOf(0, 5, 10, 15, 30)),
  nudgeEnabled: plain(flag),
  endOfDayEnabled: plain(flag),
  endOfDayMinutes: plain(integer('minutes', 0, 1439)),
  hideGettingStarted: plain(flag),
  untrackedHidden: plain(times),
  endOfDayLastSent: plain(time),
};

const templateRules: Rules<Template> = {
  id: plain(text),
  name: plain(text),
  title: plain(text),
  accentHex: plain(text),
  typeface: plain(oneOf('system', 'serif', 'rounded', 'mono')),
  showsEntryDetails: plain(flag),
  showsHoursColumn: plain(flag),
  showsRateColumn: plain(flag),
  showsPaymentQr: plain(flag),
  notes: plain(text),
  terms: plain(text),
  footer: plain(text),
};

const clientRules: Rules<Client> = {
  id: needed(text, 'the id'),
  name: needed(text, 'the name'),
  email: plain(text),
  address: plain(text),
  // Invoices without a currency of their own are in their client's.
  currencyCode: exact(text, 'the currency'),
  hourlyRateCents: exact(cents, 'the hourly rate'),
  createdAt: plain(time),
  dueDays: plain(integer('days')),
  taxBasisPoints: plain(basisPoints),
  defaultTemplateID: plain(text),
  country: plain(text),
  postcode: plain(text),
  city: plain(text),
  street: plain(text),
  taxID: plain(text),
  electronicAddress: plain(text),
  eInvoicing: plain(flag),
  invoiceLanguage: plain(invoiceLanguage),
};

const projectRules: Rules<Project> = {
  id: needed(text, 'the id'),
  clientId: needed(text, 'the client id'),
  name: needed(text, 'the name'),
  colorHex: plain(text),
  isArchived: plain(flag),
  rateOverrideCents: plain(cents),
  budgetHours: plain(integer('hours')),
};

const entryRules: Rules<Entry> = {
  id: needed(text, 'the id'),
  projectId: needed(text, 'the project id'),
  start: needed(time, 'the start'),
  // Without an end the entry would be running.
  end: exact(time, 'the end'),
  notes: plain(text),
  invoiceId: plain(text),
  billedRateCents: plain(cents),
  billedProjectName: plain(text),
};

/** A billed entry's time and rate are part of its invoice's amounts. */
const billedEntryRules: Rules<Entry> = {
  ...entryRules,
  invoiceId: needed(text, 'the invoice id'),
  billedRateCents: exact(cents, 'the billed rate'),
};

const extraLineRules: Rules<ExtraLine> = {
  id: needed(text, 'the id'),
  description: plain(text),
  quantityHundredths: needed(integer('hundredths'), 'the quantity'),
  unitPriceCents: needed(cents, 'the unit price'),
};

/** An invoice's extra lines: each one is part of its amounts, so none is dropped. */
const extraLines: Kind = {
  is: 'a list',
  valid: Array.isArray,
  inner: (value, found, where) =>
    (value as unknown[]).map((line, index) => {
      const at = () => `${where()}, extra line ${index + 1}`;
      if (!isObject(line)) throw new DamagedStoreError(`${where()}: extra line ${index + 1} is not an object`);
      return usable(layOver<ExtraLine>({ description: '' }, line, extraLineRules, found, at), at);
    }),
};

const billToRules: Rules<BillTo> = {
  name: plain(text),
  address: plain(text),
  email: plain(text),
  taxID: plain(text),
  country: plain(text),
  postcode: plain(text),
  city: plain(text),
  street: plain(text),
  electronicAddress: plain(text),
  invoiceLanguage: plain(invoiceLanguage),
};

const invoiceRules: Rules<Invoice> = {
  id: needed(text, 'the id'),
  number: needed(text, 'the number'),
  clientId: needed(text, 'the client id'),
  issueDate: needed(time, 'the issue date'),
  dueDate: needed(time, 'the due date'),
  periodStart: needed(time, 'the period start'),
  periodEnd: needed(time, 'the period end'),
  taxRateBasisPoints: exact(basisPoints, 'the tax rate'),
  status: exact(oneOf('draft', 'sent', 'paid'), 'the status'),
  roundingMinutes: exact(integer('minutes', 1), 'the rounding'),
  notes: plain(text),
  showsEntryDetails: plain(flag),
  currencyCode: exact(text, 'the currency'),
  roundsToCurrencyUnit: exact(flag, 'the rounding to the currency unit'),
  roundsHalfCentsExactly: exact(flag, 'the half-cent rounding'),
  wasIssued: plain(flag),
  extraLines: { kind: extraLines, wrong: 'the extra lines are not a list' },
  discountKind: exact(oneOf('none', 'percent', 'amount'), 'the discount kind'),
  discountValue: exact(integer(), 'the discount'),
  reference: plain(text),
  templateID: plain(text),
  paidAt: plain(time),
  businessSnapshot: plain(record(defaultProfile, profileRules)),
  billToSnapshot: plain(record(billToDefaults, billToRules)),
  templateSnapshot: plain(record(classic, templateRules)),
  vatTreatment: exact(oneOf('S', 'AE', 'E', 'O'), 'the VAT treatment'),
  vatExemptionText: plain(text),
};

// ---- Normalising ----

/** Names a record in a refusal: by its name, else its id, else its place in its list. */
function recordName(kind: string, loaded: JsonObject, nameField: string, position: number): string {
  const name = loaded[nameField];
  if (typeof name === 'string' && name.trim() !== '') return `${kind} ${JSON.stringify(name)}`;
  if (typeof loaded.id === 'string' && loaded.id !== '') return `${kind} with id ${JSON.stringify(loaded.id)}`;
  return `${kind} at position ${position + 1}`;
}

/** An entry has no name; its start is what a person finds it by. */
function entryName(loaded: JsonObject, position: number): string {
  if (isTime(loaded.start)) return `entry starting ${new Date(loaded.start).toISOString()}`;
  return recordName('entry', loaded, 'id', position);
}

/** The elements of a stored list that can be records; anything else has nothing to repair from. */
function records(value: unknown, found: Normalising): JsonObject[] {
  const kept = Array.isArray(value) ? value.filter(isObject) : [];
  if (!Array.isArray(value) || kept.length !== value.length) found.changed = true;
  return kept;
}

/**
 * A stored list of records that carry money or that others refer to, each laid over its
 * defaults. None may be lost: a list or an element of another type, or an unusable record,
 * refuses the document. No list is an empty one.
 */
function keptRecords<T extends object>(
  value: unknown,
  kind: 'client' | 'project' | 'invoice',
  nameField: string,
  defaults: () => Partial<T>,
  rules: Rules<T>,
  found: Normalising,
): T[] {
  if (value === undefined || value === null) {
    found.changed = true;
    return [];
  }
  if (!Array.isArray(value)) throw new DamagedStoreError(`the ${kind}s are not a list`);
  return value.map((loaded: unknown, index) => {
    if (!isObject(loaded)) throw new DamagedStoreError(`${kind} at position ${index + 1} is not an object`);
    const name = () => recordName(kind, loaded, nameField, index);
    return usable(layOver(defaults(), loaded, rules, found, name), name);
  });
}

/** Stored templates completed from Classic; the built-in set when there are none. */
function normaliseTemplates(value: unknown, found: Normalising): Template[] {
  const loaded = records(value, found);
  if (loaded.length === 0) {
    found.changed = true;
    return builtInTemplates();
  }
  return loaded.map((template, index) => section(classic(), template, templateRules, found, `template at position ${index + 1}`));
}

/** One more than the largest trailing number of the invoice numbers; 1 without any. */
function nextNumberAfter(invoices: readonly Invoice[]): number {
  let largest = 0;
  for (const invoice of invoices) {
    const digits = /\d+$/.exec(invoice.number);
    if (digits) largest = Math.max(largest, Number(digits[0]));
  }
  return largest + 1;
}

/**
 * Only the heartbeat, the away intervals and whether another computer started the timer
 * are kept, and only intervals that are two times in order: anything else would break
 * the arithmetic on them.
 */
export function normaliseTimer(loaded: JsonObject, found: Normalising = { changed: false }): Timer {
  const away: AwayInterval[] = records(loaded.away, found)
    .filter((interval) => isTime(interval.start) && isTime(interval.end) && interval.end >= interval.start)
    .map((interval) => ({ start: interval.start as number, end: interval.end as number }));
  const timer: Timer = isTime(loaded.heartbeat) ? { heartbeat: loaded.heartbeat, away } : { away };
  if (loaded.startedElsewhere === true) timer.startedElsewhere = true;
  if (canonicalJson(timer) !== canonicalJson(loaded)) found.changed = true;
  return timer;
}

/** A record whose fields never make it unusable, laid over its defaults; the defaults when it is not an object. */
function section<T extends object>(defaults: T, value: unknown, rules: Rules<T>, found: Normalising, name: string): T {
  if (!isObject(value)) {
    found.changed = true;
    return defaults;
  }
  return usable(layOver(defaults, value, rules, found, () => name), () => name);
}

/** The profile; a wrong invoice sequence number goes on after the numbers handed out rather than starting again at 1. */
function normaliseProfile(value: unknown, invoices: readonly Invoice[], found: Normalising): Profile {
  const profile = section(defaultProfile(), value, profileRules, found, 'the profile');
  const stored = isObject(value) ? value.nextInvoiceNumber : undefined;
  if (stored !== undefined && stored !== null && !profileRules.nextInvoiceNumber.kind.valid(stored)) {
    profile.nextInvoiceNumber = nextNumberAfter(invoices);
  }
  return profile;
}

/** An entry, or nothing when it is unusable and on no invoice. */
function normaliseEntry(loaded: JsonObject, position: number, found: Normalising): Entry | undefined {
  // A billed entry is part of its invoice's amounts: it is never dropped.
  const billed = loaded.invoiceId !== undefined && loaded.invoiceId !== null;
  const name = () => entryName(loaded, position);
  const entry = layOver(entryDefaults(), loaded, billed ? billedEntryRules : entryRules, found, name);
  return billed || !(entry instanceof Unusable) ? usable(entry, name) : undefined;
}

/**
 * The entries that can be used. Elements that are not records are dropped, but a list of
 * another type could hide billed entries, so it refuses the document. No list is an empty one.
 */
function normaliseEntries(value: unknown, found: Normalising): Entry[] {
  if (value === undefined || value === null) {
    found.changed = true;
    return [];
  }
  if (!Array.isArray(value)) throw new DamagedStoreError('the entries are not a list');
  const entries: Entry[] = [];
  value.forEach((loaded: unknown, index) => {
    const entry = isObject(loaded) ? normaliseEntry(loaded, index, found) : undefined;
    if (entry) entries.push(entry);
    else found.changed = true;
  });
  return entries;
}

/**
 * A complete document from any parsed value. Missing fields take their defaults (a
 * client's `createdAt` is `now`), and so do wrong values of fields that carry no money;
 * an entry that can't be used without inventing its times is dropped. Wrong values that
 * carry money, or that would lose a record others refer to, refuse the document with a
 * `DamagedStoreError` naming the record and the field. `found` learns whether any of that
 * changed the value; fields the stored text leaves out (unknown ones at the top, known
 * ones without a value) count as changes too.
 */
export function normaliseStore(value: unknown, now: number = Date.now(), found: Normalising = { changed: false }): Store {
  const store = defaultStore();
  if (!isObject(value)) {
    found.changed = true;
    return store;
  }
  if (value.version !== 1 || Object.keys(value).some((key) => !storeFields.includes(key))) found.changed = true;

  const invoices = keptRecords(value.invoices, 'invoice', 'number', invoiceDefaults, invoiceRules, found);
  const clients = keptRecords(value.clients, 'client', 'name', () => clientDefaults(now), clientRules, found);
  const projects = keptRecords(value.projects, 'project', 'name', projectDefaults, projectRules, found);
  const entries = normaliseEntries(value.entries, found);

  const normalised: Store = {
    version: 1,
    profile: normaliseProfile(value.profile, invoices, found),
    templates: normaliseTemplates(value.templates, found),
    clients,
    projects,
    entries,
    invoices,
    settings: section(store.settings, value.settings, settingsRules, found, 'the settings'),
  };
  if (isObject(value.timer)) normalised.timer = normaliseTimer(value.timer, found);
  else if (value.timer !== undefined) found.changed = true;
  return normalised;
}
