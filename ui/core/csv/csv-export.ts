// The timesheet as CSV: one line per finished entry, which the import reads back.

import { entryRate } from '../clients';
import { csvField } from './csv';
import { formatDateField } from '../dates';
import { formatDecimalHours } from '../durations';
import type { Entry, Store } from '../document/store-types';
import { hourlyAmount, invoiceCurrency } from '../invoices/totals';

const TIMESHEET_COLUMNS = ['Date', 'Start', 'End', 'Client', 'Project', 'Notes', 'Hours', 'Rate', 'Amount', 'Currency', 'Invoice'];

function pad2(value: number): string {
  return String(value).padStart(2, '0');
}

/** Local time as YYYY-MM-DDTHH:MM:SS with its UTC offset, "Z" when there is none. */
function localTimestamp(time: number): string {
  const date = new Date(time);
  const clock = `${pad2(date.getHours())}:${pad2(date.getMinutes())}:${pad2(date.getSeconds())}`;
  const offset = -date.getTimezoneOffset();
  const size = Math.abs(offset);
  const zone = offset === 0 ? 'Z' : `${offset < 0 ? '-' : '+'}${pad2(Math.floor(size / 60))}:${pad2(size % 60)}`;
  return `${formatDateField(time)}T${clock}${zone}`;
}

/** Cents as major units with two decimals and a point, no grouping: 12050 gives "120.50". */
function majorUnits(cents: number): string {
  const size = Math.abs(Math.round(cents));
  return `${cents < 0 && size > 0 ? '-' : ''}${Math.floor(size / 100)}.${pad2(size % 100)}`;
}

/** The CSV text of the finished entries, by start; every line ends with CR LF. */
export function timesheetCsv(store: Store, entries: readonly Entry[]): string {
  const projects = new Map(store.projects.map((project) => [project.id, project]));
  const clients = new Map(store.clients.map((client) => [client.id, client]));
  const invoices = new Map(store.invoices.map((invoice) => [invoice.id, invoice]));
  const finished = entries.filter((entry) => entry.end !== undefined).sort((a, b) => a.start - b.start);
  const lines = finished.map((entry) => {
    const project = projects.get(entry.projectId);
    const client = project && clients.get(project.clientId);
    const invoice = entry.invoiceId === undefined ? undefined : invoices.get(entry.invoiceId);
    const seconds = (entry.end! - entry.start) / 1000;
    const rate = entryRate(store, entry);
    const fields = [
      formatDateField(entry.start),
      localTimestamp(entry.start),
      localTimestamp(entry.end!),
      client?.name ?? '',
      project?.name ?? '',
      entry.notes,
      formatDecimalHours(seconds),
      majorUnits(rate),
      majorUnits(hourlyAmount(seconds, rate)),
      invoice ? invoiceCurrency(store, invoice) : (client?.currencyCode ?? ''),
      invoice?.number ?? '',
    ];
    return fields.map(csvField).join(',');
  });
  return [TIMESHEET_COLUMNS.join(','), ...lines].map((line) => `${line}\r\n`).join('');
}
