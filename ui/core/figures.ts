// The figures and lists of the Clients and Projects sections.

import { startOfDay } from './calendar';
import { entryRate, projectRate } from './clients';
import { formatHoursMinutes } from './durations';
import { userLocale } from './locale';
import { sortedByName } from './names';
import type { Client, Invoice, Project, Store } from './document/store-types';
import { hourlyAmount } from './invoices/totals';

export interface UnbilledFigures {
  seconds: number;
  cents: number;
  count: number;
}

/** Finished, unbilled time of the client's projects, and its value at each entry's rate. */
export function clientUnbilled(store: Store, clientId: string): UnbilledFigures {
  const projectIds = new Set(store.projects.filter((project) => project.clientId === clientId).map((project) => project.id));
  const figures: UnbilledFigures = { seconds: 0, cents: 0, count: 0 };
  for (const entry of store.entries) {
    if (entry.end === undefined || entry.invoiceId !== undefined || !projectIds.has(entry.projectId)) continue;
    const seconds = (entry.end - entry.start) / 1000;
    figures.seconds += seconds;
    figures.cents += hourlyAmount(seconds, entryRate(store, entry));
    figures.count++;
  }
  return figures;
}

/**
 * `clientUnbilled` for every client at once: one pass over the entries, so the Clients
 * section stays quick with tens of thousands of them. Clients without such time are absent.
 */
export function unbilledByClient(store: Store): Map<string, UnbilledFigures> {
  const projects = new Map(store.projects.map((project) => [project.id, { clientId: project.clientId, rate: projectRate(store, project) }]));
  const byClient = new Map<string, UnbilledFigures>();
  for (const entry of store.entries) {
    const project = projects.get(entry.projectId);
    if (entry.end === undefined || entry.invoiceId !== undefined || !project) continue;
    let figures = byClient.get(project.clientId);
    if (!figures) byClient.set(project.clientId, (figures = { seconds: 0, cents: 0, count: 0 }));
    const seconds = (entry.end - entry.start) / 1000;
    figures.seconds += seconds;
    figures.cents += hourlyAmount(seconds, entry.billedRateCents ?? project.rate);
    figures.count++;
  }
  return byClient;
}

/** The client's invoice with the latest issue date. */
export function latestInvoice(store: Store, clientId: string): Invoice | undefined {
  let latest: Invoice | undefined;
  for (const invoice of store.invoices) {
    if (invoice.clientId === clientId && (!latest || invoice.issueDate > latest.issueDate)) latest = invoice;
  }
  return latest;
}

/** Clients whose name or email contains the search (trimmed, any case), by name. */
export function matchingClients(store: Store, search: string, locale = userLocale()): Client[] {
  const needle = search.trim().toLowerCase();
  const matches = store.clients.filter(
    (client) => client.name.toLowerCase().includes(needle) || client.email.toLowerCase().includes(needle),
  );
  return sortedByName(matches, locale);
}

/** All time of the project, billed or not, including the running entry up to now. */
export function trackedSeconds(store: Store, projectId: string, now: number): number {
  let total = 0;
  for (const entry of store.entries) {
    if (entry.projectId === projectId) total += Math.max(0, (entry.end ?? now) - entry.start) / 1000;
  }
  return total;
}

/**
 * Finished time per project, billed or not, in one pass over the entries. The running
 * entry is left out: the view adds it from its clock, so a tick costs nothing here.
 */
export function finishedSecondsByProject(store: Store): Map<string, number> {
  const totals = new Map<string, number>();
  for (const entry of store.entries) {
    if (entry.end === undefined) continue;
    totals.set(entry.projectId, (totals.get(entry.projectId) ?? 0) + Math.max(0, entry.end - entry.start) / 1000);
  }
  return totals;
}

/** A sent invoice is overdue from the day after its due date; drafts and paid ones never are. */
export function isOverdue(invoice: Invoice, now: number): boolean {
  return invoice.status === 'sent' && startOfDay(invoice.dueDate) < startOfDay(now);
}

export interface BudgetBar {
  /** Width of the bar, 0 to 1. */
  fraction: number;
  /** Beyond the budget the bar takes the danger colour. */
  isOver: boolean;
  title: string;
}

export function budgetBar(trackedSeconds: number, budgetHours: number): BudgetBar {
  const ratio = trackedSeconds / (budgetHours * 3600);
  return {
    fraction: Math.min(1, ratio),
    isOver: ratio > 1,
    title: `${formatHoursMinutes(trackedSeconds)} of ${budgetHours} h`,
  };
}

export interface ProjectGroup {
  client: Client;
  projects: Project[];
}

/**
 * Clients by name with their projects by name: archived ones only when asked for, and
 * only those whose own or client's name contains the search. Clients left without
 * projects are left out.
 */
export function projectGroups(store: Store, search: string, showArchived: boolean, locale = userLocale()): ProjectGroup[] {
  const needle = search.toLowerCase();
  const groups: ProjectGroup[] = [];
  for (const client of sortedByName(store.clients, locale)) {
    const clientMatches = client.name.toLowerCase().includes(needle);
    const projects = store.projects.filter(
      (project) =>
        project.clientId === client.id &&
        (showArchived || !project.isArchived) &&
        (clientMatches || project.name.toLowerCase().includes(needle)),
    );
    if (projects.length > 0) groups.push({ client, projects: sortedByName(projects, locale) });
  }
  return groups;
}
