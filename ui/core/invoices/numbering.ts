// Invoice numbers: the profile's prefix, the year and a counter that may restart every
// year, and the file-name form under which two numbers count as the same.

import type { Invoice, Profile, Store } from '../document/store-types';

/** "INV-2025-007": the trimmed prefix without trailing hyphens, the year and the counter padded to three digits. */
export function formatInvoiceNumber(profile: Profile, year: number): string {
  const prefix = profile.invoicePrefix.trim().replace(/-+$/, '');
  const counter = String(profile.nextInvoiceNumber).padStart(3, '0');
  return prefix ? `${prefix}-${year}-${counter}` : `${year}-${counter}`;
}

/**
 * The profile as it numbers in the year: the year is always recorded, and the counter
 * restarts only when the switch is on and an earlier year was recorded.
 */
export function applyYearlyReset(profile: Profile, year: number): Profile {
  const restarts = profile.resetNumberingYearly && profile.numberingYear !== 0 && profile.numberingYear !== year;
  return { ...profile, numberingYear: year, ...(restarts && { nextInvoiceNumber: 1 }) };
}

/** The next number as settings and template samples show it; numbers in use are not skipped. */
export function numberPreviewForYear(profile: Profile, year: number): string {
  return formatInvoiceNumber(applyYearlyReset(profile, year), year);
}

const LONGEST_STEM = 120;

/** The number as the host names its filed PDF: no characters file systems forbid, at most 120 characters. */
export function invoiceFileStem(number: string): string {
  const replaced = number.replace(/[/\\:*?"<>|]/g, '-');
  return Array.from(replaced).slice(0, LONGEST_STEM).join('').replace(/[. ]+$/, '');
}

/** Numbers with the same key would be filed under the same name. */
export function stemKey(number: string): string {
  return invoiceFileStem(number).toLowerCase();
}

/** Whether another invoice already has a number that would be filed under the same name, ignoring case. */
export function isNumberTaken(store: Store, number: string, ignore?: Invoice): boolean {
  const key = stemKey(number);
  return store.invoices.some((invoice) => invoice.id !== ignore?.id && stemKey(invoice.number) === key);
}

/** The profile after numbering at the time, and the first free number; the store is not changed. */
export function allocateInvoiceNumber(store: Store, time: number): { profile: Profile; number: string } {
  const year = new Date(time).getFullYear();
  const profile = applyYearlyReset(store.profile, year);
  let number = formatInvoiceNumber(profile, year);
  while (isNumberTaken(store, number)) {
    profile.nextInvoiceNumber += 1;
    number = formatInvoiceNumber(profile, year);
  }
  return { profile, number };
}

/** The number the next new invoice gets. */
export function previewInvoiceNumber(store: Store, time = Date.now()): string {
  return allocateInvoiceNumber(store, time).number;
}
