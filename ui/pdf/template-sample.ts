// The sample invoice the template editor previews: three days of work on two projects
// and a hosting fee, with the business's own profile, numbering and defaults.

import { addDays, startOfDay } from '../core/calendar';
import { numberPreviewForYear } from '../core/invoices/numbering';
import { computeTotals, type BillableItem } from '../core/invoices/totals';
import { defaultCurrency } from '../core/locale';
import type { Profile, Template } from '../core/document/store-types';
import { buildInvoiceDocument, type InvoiceDocument } from './document';

const DAY_MS = 86_400_000;
const SAMPLE_RATE_CENTS = 9_500;

function sampleItems(periodStart: number): BillableItem[] {
  const item = (projectKey: string, projectName: string, day: number, seconds: number, notes: string): BillableItem => ({
    projectKey,
    projectName,
    rateCents: SAMPLE_RATE_CENTS,
    start: addDays(periodStart, day),
    seconds,
    notes,
  });
  return [
    item('website', 'Website Redesign', 0, 10_800, 'Homepage layout'),
    item('website', 'Website Redesign', 1, 12_600, 'Case study page'),
    item('api', 'API Integration', 2, 15_300, 'Webhooks'),
  ];
}

export interface SampleOptions {
  now: number;
  logo?: Uint8Array;
  /** The region's currency unless given. */
  currency?: string;
  locale?: string;
}

/** The sample invoice in the template, as of `now`. */
export function templateSampleDocument(profile: Profile, template: Template, { now, logo, currency = defaultCurrency(), locale }: SampleOptions): InvoiceDocument {
  const periodStart = startOfDay(addDays(now, -14));
  const totals = computeTotals(sampleItems(periodStart), {
    roundingMinutes: profile.roundingMinutes,
    taxBasisPoints: profile.defaultTaxBasisPoints,
    unit: 1,
    exactHalfCents: true,
    extras: [{ id: 'hosting', description: 'Hosting (annual)', quantityHundredths: 100, unitPriceCents: 12_000 }],
  });
  return buildInvoiceDocument({
    totals,
    number: numberPreviewForYear(profile, new Date(now).getFullYear()),
    issueDate: now,
    dueDate: now + profile.defaultDueDays * DAY_MS,
    periodStart,
    periodEnd: addDays(periodStart, 14),
    taxBasisPoints: profile.defaultTaxBasisPoints,
    currency,
    business: profile,
    billTo: { name: 'Acme Co', address: '1 Market Street\nSan Francisco, CA', email: 'billing@acme.example', taxID: '' },
    notes: template.notes,
    showsEntryDetails: template.showsEntryDetails,
    reference: 'PO-1042',
    template,
    logo,
    locale,
  });
}
