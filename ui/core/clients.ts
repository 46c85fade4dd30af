// Clients and the rules that protect invoiced work: rates, deletion and archiving, and
// the client dialog. Operations change the document in place; the caller saves it.

import { UserError } from './errors';
import { defaultCurrency, regionOfLocale, usableLocale, userLocale } from './locale';
import { formatBasisPoints, formatCents, normaliseDigits, parseMoney, parsePercent } from './money';
import { plural } from './plural';
import { newId } from './store';
import type { Client, Entry, Profile, Project, Store } from './store-types';
import { countryCode, parseElectronicAddress } from './invoices/einvoice/identifiers';
import type { InvoiceLanguage } from './invoices/invoice-language';
import { removeEntries } from './timer';

/** Cents per hour: the project's override (even 0), else its client's rate; 0 without either. */
export function projectRate(store: Store, project: Project | undefined): number {
  if (!project) return 0;
  if (project.rateOverrideCents !== undefined) return project.rateOverrideCents;
  return store.clients.find((client) => client.id === project.clientId)?.hourlyRateCents ?? 0;
}

/** Cents per hour: the rate frozen on the invoice, else the project's current rate. */
export function entryRate(store: Store, entry: Entry): number {
  if (entry.billedRateCents !== undefined) return entry.billedRateCents;
  return projectRate(store, store.projects.find((project) => project.id === entry.projectId));
}

export function hasBilledEntries(store: Store, project: Project): boolean {
  return store.entries.some((entry) => entry.projectId === project.id && entry.invoiceId !== undefined);
}

/**
 * Archives a project with invoiced time, so its invoices stay intact; deletes any other
 * together with its entries. Answers true when it archived.
 */
export function deleteOrArchiveProject(store: Store, project: Project): boolean {
  if (hasBilledEntries(store, project)) {
    project.isArchived = true;
    return true;
  }
  removeEntries(store, (entry) => entry.projectId === project.id);
  store.projects = store.projects.filter((candidate) => candidate.id !== project.id);
  return false;
}

export function canDeleteClient(store: Store, client: Client): boolean {
  if (store.invoices.some((invoice) => invoice.clientId === client.id)) return false;
  return !store.projects.some((project) => project.clientId === client.id && hasBilledEntries(store, project));
}

/** Removes the client with its projects and their entries; refused while invoices need them. */
export function deleteClient(store: Store, client: Client): void {
  if (!canDeleteClient(store, client)) throw new UserError(`${client.name} has invoices. Delete its invoices first.`);
  const projectIds = new Set(store.projects.filter((project) => project.clientId === client.id).map((project) => project.id));
  removeEntries(store, (entry) => projectIds.has(entry.projectId));
  store.projects = store.projects.filter((project) => !projectIds.has(project.id));
  store.clients = store.clients.filter((candidate) => candidate.id !== client.id);
}

/** Every currency code Intl knows, plus the client's own code so that editing never changes it. */
export function currencyChoices(current?: string): string[] {
  let codes: string[];
  try {
    codes = Intl.supportedValuesOf('currency');
  } catch {
    codes = ['USD', 'EUR', 'GBP'];
  }
  return current === undefined || codes.includes(current) ? codes : [...codes, current].sort();
}

/**
 * The texts of the currency list in the locale ("EUR — Euro"). A stored code Intl has no
 * name for, or rejects outright ("XYZ1" throws), shows as it is, so the dialog still opens.
 */
export function currencyLabeller(locale = userLocale()): (code: string) => string {
  const names = new Intl.DisplayNames(usableLocale(locale), { type: 'currency', fallback: 'none' });
  return (code) => {
    try {
      const name = names.of(code);
      return name ? `${code} — ${name}` : code;
    } catch {
      return code;
    }
  };
}

/** The texts and switches of the client dialog. */
export type ClientForm = {
  name: string;
  email: string;
  address: string;
  currencyCode: string;
  rate: string;
  customTerms: boolean;
  dueDays: string;
  tax: string;
  templateId: string;
  invoiceLanguage: InvoiceLanguage;
  eInvoicing: boolean;
} & Record<EInvoiceDetail, string>;

/** What an e-invoice needs to know of the client, asked only while "E-invoicing" is on. */
const E_INVOICE_DETAILS = ['country', 'postcode', 'city', 'street', 'taxID', 'electronicAddress'] as const;
type EInvoiceDetail = (typeof E_INVOICE_DETAILS)[number];

/** The client dialog filled for a client, or for a new one in the user's region. */
export function clientForm(store: Store, client?: Client, region = regionOfLocale()): ClientForm {
  const { profile, templates } = store;
  const ownTemplate = templates.find((template) => template.id === client?.defaultTemplateID);
  return {
    name: client?.name ?? '',
    email: client?.email ?? '',
    address: client?.address ?? '',
    currencyCode: client?.currencyCode ?? defaultCurrency(region),
    rate: formatCents(client?.hourlyRateCents ?? 10000),
    customTerms: client?.dueDays !== undefined || client?.taxBasisPoints !== undefined,
    dueDays: String(client?.dueDays ?? profile.defaultDueDays),
    tax: formatBasisPoints(client?.taxBasisPoints ?? profile.defaultTaxBasisPoints),
    templateId: (ownTemplate ?? templates[0]).id,
    invoiceLanguage: client?.invoiceLanguage ?? 'en',
    eInvoicing: client?.eInvoicing ?? false,
    country: client?.country ?? '',
    postcode: client?.postcode ?? '',
    city: client?.city ?? '',
    street: client?.street ?? '',
    taxID: client?.taxID ?? '',
    electronicAddress: client?.electronicAddress ?? '',
  };
}

/** The terms a client without its own gets, shown while "Custom terms" is off. */
export function defaultTermsText(profile: Profile): string {
  const tax = formatBasisPoints(profile.defaultTaxBasisPoints);
  return `Defaults: due in ${plural(profile.defaultDueDays, 'day', 'days')} · ${profile.taxLabel} ${tax}%`;
}

export interface ClientValues {
  name: string;
  email: string;
  address: string;
  currencyCode: string;
  hourlyRateCents: number;
  /** Absent: the profile's defaults apply. */
  terms?: { dueDays: number; taxBasisPoints: number };
  templateId: string;
  invoiceLanguage: InvoiceLanguage;
  /** Absent while "E-invoicing" is off: the stored details stay as they are. */
  eInvoice?: Partial<Record<EInvoiceDetail, string>>;
}

export interface ClientFormCheck {
  /** Messages to show beside the fields. */
  errors: { name?: string; rate?: string; dueDays?: string; country?: string; electronicAddress?: string };
  /** Present only when the dialog can save. */
  values?: ClientValues;
}

function nameKey(name: string): string {
  return name.trim().toLowerCase();
}

/** Another client has the name (trimmed, any case); the client's own current name never clashes. */
function nameClashes(store: Store, name: string, clientId: string | undefined): boolean {
  const key = nameKey(name);
  const own = store.clients.find((client) => client.id === clientId);
  if (own && nameKey(own.name) === key) return false;
  return store.clients.some((client) => client.id !== clientId && nameKey(client.name) === key);
}

/** Whole days of payment terms, 0 to 120, in any script's digits. */
export function parseDueDays(text: string): number | undefined {
  const digits = normaliseDigits(text.trim());
  if (!/^\d+$/.test(digits)) return undefined;
  const days = Number(digits);
  return days <= 120 ? days : undefined;
}

/** Checks the dialog for the client being edited (none for a new one). */
export function checkClientForm(store: Store, clientId: string | undefined, form: ClientForm): ClientFormCheck {
  const errors: ClientFormCheck['errors'] = {};
  const name = form.name.trim();
  if (name !== '' && nameClashes(store, name, clientId)) errors.name = 'A client with this name already exists.';
  const hourlyRateCents = parseMoney(form.rate);
  if (hourlyRateCents === undefined) errors.rate = 'Enter a number like 120 or 120.50';
  const dueDays = form.customTerms ? parseDueDays(form.dueDays) : 0;
  if (dueDays === undefined) errors.dueDays = 'Enter a whole number of days, 0 to 120';
  // The tax field has no message of its own: an unreadable rate only keeps Save disabled.
  const taxBasisPoints = form.customTerms ? parsePercent(form.tax.trim() === '' ? '0' : form.tax) : 0;

  const eInvoice = form.eInvoicing ? eInvoiceDetails(form, errors) : undefined;

  if (name === '' || Object.keys(errors).length > 0 || hourlyRateCents === undefined || dueDays === undefined || taxBasisPoints === undefined) {
    return { errors };
  }
  const values: ClientValues = {
    name,
    email: form.email,
    address: form.address,
    currencyCode: form.currencyCode,
    hourlyRateCents,
    templateId: form.templateId,
    invoiceLanguage: form.invoiceLanguage,
  };
  if (form.customTerms) values.terms = { dueDays, taxBasisPoints };
  if (eInvoice) values.eInvoice = eInvoice;
  return { errors, values };
}

/** The filled e-invoice details, trimmed, the country in capitals; messages for a mistyped country or address. */
function eInvoiceDetails(form: ClientForm, errors: ClientFormCheck['errors']): Partial<Record<EInvoiceDetail, string>> {
  const details: Partial<Record<EInvoiceDetail, string>> = {};
  for (const key of E_INVOICE_DETAILS) {
    const text = form[key].trim();
    if (text !== '') details[key] = text;
  }
  if (details.country !== undefined) {
    const code = countryCode(details.country);
    if (code) details.country = code;
    else errors.country = 'Enter a two-letter country code such as FR';
  }
  if (details.electronicAddress !== undefined && !parseElectronicAddress(details.electronicAddress)) {
    errors.electronicAddress = 'Enter an e-mail address, or a scheme code and an identifier such as 0204:991-12345-67';
  }
  return details;
}

/**
 * Writes checked dialog values to the client (a new one without an id). Terms, template
 * and invoice language are stored only where they differ from the defaults. Nothing when
 * the client vanished meanwhile.
 */
export function saveClient(store: Store, clientId: string | undefined, values: ClientValues, now: number): Client | undefined {
  const { name, email, address, currencyCode, hourlyRateCents } = values;
  let client: Client | undefined;
  if (clientId === undefined) {
    store.clients.push({ id: newId(), name, email, address, currencyCode, hourlyRateCents, createdAt: now });
    client = store.clients[store.clients.length - 1];
  } else {
    client = store.clients.find((candidate) => candidate.id === clientId);
    if (!client) return undefined;
    Object.assign(client, { name, email, address, currencyCode, hourlyRateCents });
  }
  if (values.terms) {
    client.dueDays = values.terms.dueDays;
    client.taxBasisPoints = values.terms.taxBasisPoints;
  } else {
    delete client.dueDays;
    delete client.taxBasisPoints;
  }
  if (values.templateId === store.templates[0].id) delete client.defaultTemplateID;
  else client.defaultTemplateID = values.templateId;
  if (values.invoiceLanguage === 'en') delete client.invoiceLanguage;
  else client.invoiceLanguage = values.invoiceLanguage;
  if (values.eInvoice) {
    client.eInvoicing = true;
    for (const key of E_INVOICE_DETAILS) {
      const text = values.eInvoice[key];
      if (text === undefined) delete client[key];
      else client[key] = text;
    }
  } else {
    delete client.eInvoicing;
  }
  return client;
}
