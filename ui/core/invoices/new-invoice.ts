// The New Invoice dialog: which client and period it starts with, what it fills in when
// the client changes, and the totals the new invoice will show.

import { addDays, customRange, periodRange, startOfDay, type PeriodPreset, type TimeRange } from '../calendar';
import { formatDateField } from '../dates';
import { currencyRoundingUnit, formatBasisPoints, parsePercent } from '../money';
import { sortedByName } from '../names';
import type { Client, Store } from '../document/store-types';
import { runningEntry } from '../timer';
import { clientDefaultTemplate } from './templates';
import { billableItems, computeTotals, unbilledEntries, type InvoiceLine } from './totals';

export interface NewInvoiceForm {
  clientId: string;
  preset: PeriodPreset;
  /** Date-field texts (YYYY-MM-DD) of a custom period. */
  from: string;
  through: string;
  taxText: string;
  templateId: string;
}

/** The presets tried in order when a client is chosen: the first holding unbilled time wins. */
const LIKELY_PRESETS = ['lastWeek', 'thisWeek', 'lastMonth', 'thisMonth'] as const;

function hasUnbilled(store: Store, clientId: string, range: TimeRange): boolean {
  return unbilledEntries(store, clientId, range.start, range.end).length > 0;
}

/** The given client, else the first by name with unbilled time, else the first by name. */
export function initialClientId(store: Store, given: string | undefined, now: number): string {
  if (given !== undefined && store.clients.some((client) => client.id === given)) return given;
  const clients = sortedByName(store.clients);
  const busy = clients.find((client) => hasUnbilled(store, client.id, { start: 0, end: now }));
  return (busy ?? clients[0])?.id ?? '';
}

/** A form on Last Week, with a custom period of the last 30 days ready. */
export function emptyForm(now: number): NewInvoiceForm {
  const today = startOfDay(now);
  return {
    clientId: '',
    preset: 'lastWeek',
    from: formatDateField(addDays(today, -30)),
    through: formatDateField(today),
    taxText: '',
    templateId: '',
  };
}

/**
 * Fills in what follows from the chosen client: its tax rate, its template and a period
 * that holds its unbilled time (a custom one from its oldest unbilled day when no preset
 * does, or at once when `straightToCustom`). A client without unbilled time keeps the period.
 */
export function chooseClient(store: Store, form: NewInvoiceForm, clientId: string, now: number, straightToCustom = false): void {
  const client = store.clients.find((candidate) => candidate.id === clientId);
  form.clientId = clientId;
  form.taxText = formatBasisPoints(client?.taxBasisPoints ?? store.profile.defaultTaxBasisPoints);
  form.templateId = clientDefaultTemplate(store, client).id;
  const unbilled = unbilledEntries(store, clientId, 0, now);
  if (unbilled.length === 0) return;
  const preset = straightToCustom
    ? undefined
    : LIKELY_PRESETS.find((candidate) => hasUnbilled(store, clientId, periodRange(candidate, now)!));
  if (preset) {
    form.preset = preset;
    return;
  }
  form.preset = 'custom';
  form.from = formatDateField(unbilled[0].start);
  form.through = formatDateField(now);
}

export function formRange(form: NewInvoiceForm, now: number): TimeRange {
  return form.preset === 'custom' ? customRange(form.from, form.through, now) : periodRange(form.preset, now)!;
}

export interface NewInvoicePreview {
  client?: Client;
  range: TimeRange;
  /** Undefined while the typed rate is unreadable. */
  taxBasisPoints?: number;
  lines: InvoiceLine[];
  totalCents: number;
  currency: string;
  /** Whether the timer runs on a project of the chosen client. */
  timerRunsForClient: boolean;
  canCreate: boolean;
}

/** Exactly the lines and total the new invoice will have, from the form as typed. */
export function newInvoicePreview(store: Store, form: NewInvoiceForm, now: number): NewInvoicePreview {
  const client = store.clients.find((candidate) => candidate.id === form.clientId);
  const range = formRange(form, now);
  const taxBasisPoints = form.taxText.trim() === '' ? 0 : parsePercent(form.taxText);
  const currency = client?.currencyCode ?? 'USD';
  const entries = client ? unbilledEntries(store, client.id, range.start, range.end) : [];
  const totals = computeTotals(billableItems(store, entries), {
    roundingMinutes: store.profile.roundingMinutes,
    taxBasisPoints: taxBasisPoints ?? 0,
    unit: currencyRoundingUnit(currency),
    exactHalfCents: true,
  });
  const running = runningEntry(store);
  const runningProject = running && store.projects.find((project) => project.id === running.projectId);
  return {
    client,
    range,
    taxBasisPoints,
    lines: totals.lines,
    totalCents: totals.totalCents,
    currency,
    timerRunsForClient: client !== undefined && runningProject?.clientId === client.id,
    canCreate: entries.length > 0 && taxBasisPoints !== undefined,
  };
}
