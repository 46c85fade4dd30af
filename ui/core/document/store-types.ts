// The records of the persisted document and the order in which their fields are
// written. Times are milliseconds since the epoch, money is integer cents, rates are
// cents per hour, percentages are basis points and quantities are hundredths.
//
// Records may carry fields not named here (written by another build); they stay on
// the objects at run time and are written back after the known ones.

import type { InvoiceLanguage } from '../invoices/invoice-language';
import type { PaperSize } from '../locale';

/** The business that sends invoices, with its invoice defaults. */
export interface Profile {
  name: string;
  address: string;
  taxID: string;
  email: string;
  paymentInstructions: string;
  invoicePrefix: string;
  nextInvoiceNumber: number;
  paperSize: PaperSize;
  roundingMinutes: number;
  defaultDueDays: number;
  defaultTaxBasisPoints: number;
  taxLabel: string;
  resetNumberingYearly: boolean;
  /** Year of the last number handed out; 0 when none was. */
  numberingYear: number;
  /** ISO 3166 code; absent: the region's. */
  country?: string;
  postcode?: string;
  city?: string;
  /** The street line; a line break in it starts a second address line. */
  street?: string;
  phone?: string;
  /** Where e-invoices reach the business: an e-mail address, or a scheme code and an identifier ("0204:991-12345-67"). */
  electronicAddress?: string;
}

export type Appearance = 'system' | 'dark' | 'light';
export type TrayStyle = 'time' | 'timeAndProject' | 'icon';
/** Minutes without input before idle time is asked about; 0 is off. */
export type IdleThreshold = 0 | 5 | 10 | 15 | 30;

export interface Settings {
  appearance: Appearance;
  weeklyGoalHours: number;
  /** Kept in the document only; the system's autostart registration is what counts. */
  launchAtLogin: boolean;
  hotkeyEnabled: boolean;
  didOnboard: boolean;
  autoUpdate: boolean;
  trayStyle: TrayStyle;
  recordActivity: boolean;
  idleThresholdMinutes: IdleThreshold;
  nudgeEnabled: boolean;
  endOfDayEnabled: boolean;
  /** Minutes after local midnight. */
  endOfDayMinutes: number;
  hideGettingStarted?: boolean;
  /** Start times of untracked intervals dismissed as not being work. */
  untrackedHidden?: number[];
  endOfDayLastSent?: number;
}

export type Typeface = 'system' | 'serif' | 'rounded' | 'mono';

export interface Template {
  id: string;
  name: string;
  title: string;
  accentHex: string;
  typeface: Typeface;
  showsEntryDetails: boolean;
  showsHoursColumn: boolean;
  showsRateColumn: boolean;
  /** A QR code beside the payment details lets the client's banking app fill in the transfer. */
  showsPaymentQr: boolean;
  notes: string;
  terms: string;
  footer: string;
}

export interface Client {
  id: string;
  name: string;
  email: string;
  address: string;
  currencyCode: string;
  hourlyRateCents: number;
  createdAt: number;
  /** Own payment terms; set and cleared together with taxBasisPoints. */
  dueDays?: number;
  taxBasisPoints?: number;
  defaultTemplateID?: string;
  /** ISO 3166 code. */
  country?: string;
  postcode?: string;
  city?: string;
  street?: string;
  /** VAT ID or tax number. */
  taxID?: string;
  electronicAddress?: string;
  /** The client receives e-invoices. */
  eInvoicing?: boolean;
  /** The language of the client's invoices and their e-mails; absent: English. */
  invoiceLanguage?: InvoiceLanguage;
}

export interface Project {
  id: string;
  clientId: string;
  name: string;
  colorHex: string;
  isArchived: boolean;
  rateOverrideCents?: number;
  budgetHours?: number;
}

/** A time entry; without `end` it is the running timer. */
export interface Entry {
  id: string;
  projectId: string;
  start: number;
  end?: number;
  notes: string;
  invoiceId?: string;
  billedRateCents?: number;
  billedProjectName?: string;
}

export type InvoiceStatus = 'draft' | 'sent' | 'paid';
export type DiscountKind = 'none' | 'percent' | 'amount';

export interface ExtraLine {
  id: string;
  description: string;
  quantityHundredths: number;
  unitPriceCents: number;
}

export interface BillTo {
  name: string;
  address: string;
  email: string;
  taxID: string;
  country?: string;
  postcode?: string;
  city?: string;
  street?: string;
  electronicAddress?: string;
  invoiceLanguage?: InvoiceLanguage;
}

/**
 * How an invoice is taxed: S the standard rate (its tax rate), AE reverse charge,
 * E exempt small business, O outside the scope of VAT.
 */
export type VatTreatment = 'S' | 'AE' | 'E' | 'O';

export interface Invoice {
  id: string;
  number: string;
  clientId: string;
  issueDate: number;
  dueDate: number;
  periodStart: number;
  /** Exclusive. */
  periodEnd: number;
  taxRateBasisPoints: number;
  status: InvoiceStatus;
  roundingMinutes: number;
  notes: string;
  showsEntryDetails: boolean;
  /** Empty: the client's currency. */
  currencyCode: string;
  roundsToCurrencyUnit: boolean;
  roundsHalfCentsExactly: boolean;
  wasIssued: boolean;
  extraLines: ExtraLine[];
  discountKind: DiscountKind;
  /** Basis points for a percentage, cents for an amount. */
  discountValue: number;
  reference: string;
  /** Empty: the first template. */
  templateID: string;
  paidAt?: number;
  businessSnapshot?: Profile;
  billToSnapshot?: BillTo;
  templateSnapshot?: Template;
  /** Absent: the standard rate. */
  vatTreatment?: VatTreatment;
  /** Why no VAT is charged, printed on the invoice. */
  vatExemptionText?: string;
}

export interface AwayInterval {
  start: number;
  end: number;
}

/** State of the running entry: the last heartbeat and the time the user was away. */
export interface Timer {
  heartbeat?: number;
  away: AwayInterval[];
  /** The running entry was started on another computer: its heartbeat and away time are that computer's. */
  startedElsewhere?: true;
}

export interface Store {
  version: 1;
  profile: Profile;
  /** Never empty; the first is the default template. */
  templates: Template[];
  clients: Client[];
  projects: Project[];
  entries: Entry[];
  invoices: Invoice[];
  settings: Settings;
  timer?: Timer;
}

/** Listing the fields as a record's keys makes the compiler insist on every one of them. */
function fieldsOf<T>(fields: Record<keyof T, true>): readonly string[] {
  return Object.keys(fields);
}

export const storeFields = fieldsOf<Store>({
  version: true,
  profile: true,
  templates: true,
  clients: true,
  projects: true,
  entries: true,
  invoices: true,
  settings: true,
  timer: true,
});

export const profileFields = fieldsOf<Profile>({
  name: true,
  address: true,
  taxID: true,
  email: true,
  paymentInstructions: true,
  invoicePrefix: true,
  nextInvoiceNumber: true,
  paperSize: true,
  roundingMinutes: true,
  defaultDueDays: true,
  defaultTaxBasisPoints: true,
  taxLabel: true,
  resetNumberingYearly: true,
  numberingYear: true,
  country: true,
  postcode: true,
  city: true,
  street: true,
  phone: true,
  electronicAddress: true,
});

export const settingsFields = fieldsOf<Settings>({
  appearance: true,
  weeklyGoalHours: true,
  launchAtLogin: true,
  hotkeyEnabled: true,
  didOnboard: true,
  autoUpdate: true,
  trayStyle: true,
  recordActivity: true,
  idleThresholdMinutes: true,
  nudgeEnabled: true,
  endOfDayEnabled: true,
  endOfDayMinutes: true,
  hideGettingStarted: true,
  untrackedHidden: true,
  endOfDayLastSent: true,
});

export const templateFields = fieldsOf<Template>({
  id: true,
  name: true,
  title: true,
  accentHex: true,
  typeface: true,
  showsEntryDetails: true,
  showsHoursColumn: true,
  showsRateColumn: true,
  showsPaymentQr: true,
  notes: true,
  terms: true,
  footer: true,
});

export const clientFields = fieldsOf<Client>({
  id: true,
  name: true,
  email: true,
  address: true,
  currencyCode: true,
  hourlyRateCents: true,
  createdAt: true,
  dueDays: true,
  taxBasisPoints: true,
  defaultTemplateID: true,
  country: true,
  postcode: true,
  city: true,
  street: true,
  taxID: true,
  electronicAddress: true,
  eInvoicing: true,
  invoiceLanguage: true,
});

export const projectFields = fieldsOf<Project>({
  id: true,
  clientId: true,
  name: true,
  colorHex: true,
  isArchived: true,
  rateOverrideCents: true,
  budgetHours: true,
});

export const entryFields = fieldsOf<Entry>({
  id: true,
  projectId: true,
  start: true,
  end: true,
  notes: true,
  invoiceId: true,
  billedRateCents: true,
  billedProjectName: true,
});

export const invoiceFields = fieldsOf<Invoice>({
  id: true,
  number: true,
  clientId: true,
  issueDate: true,
  dueDate: true,
  periodStart: true,
  periodEnd: true,
  taxRateBasisPoints: true,
  status: true,
  roundingMinutes: true,
  notes: true,
  showsEntryDetails: true,
  currencyCode: true,
  roundsToCurrencyUnit: true,
  roundsHalfCentsExactly: true,
  wasIssued: true,
  extraLines: true,
  discountKind: true,
  discountValue: true,
  reference: true,
  templateID: true,
  paidAt: true,
  businessSnapshot: true,
  billToSnapshot: true,
  templateSnapshot: true,
  vatTreatment: true,
  vatExemptionText: true,
});

export const extraLineFields = fieldsOf<ExtraLine>({
  id: true,
  description: true,
  quantityHundredths: true,
  unitPriceCents: true,
});

export const billToFields = fieldsOf<BillTo>({
  name: true,
  address: true,
  email: true,
  taxID: true,
  country: true,
  postcode: true,
  city: true,
  street: true,
  electronicAddress: true,
  invoiceLanguage: true,
});

export const timerFields = fieldsOf<Timer>({ heartbeat: true, away: true, startedElsewhere: true });

export const awayIntervalFields = fieldsOf<AwayInterval>({ start: true, end: true });
