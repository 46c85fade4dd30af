// A large document for the benchmarks, and the timing they share.

import { defaultStore, newId } from '../core/document/store';
import type { Store } from '../core/document/store-types';

const hour = 3_600_000;
const start = Date.UTC(2024, 0, 1);

export interface SyntheticOptions {
  /** How many finished entries; 25,000 by default. */
  entries?: number;
  /** Time from one entry's start to the next; each lasts half of it. Two hours by default. */
  step?: number;
  /** The last entry ends before this time; without it the first starts on 1 January 2024. */
  until?: number;
}

/**
 * 25,000 entries (or as many as asked), 200 projects of 40 clients, and 300 invoices,
 * half of them issued.
 */
export function syntheticStore(options: SyntheticOptions = {}): Store {
  const { entries = 25_000, step = 2 * hour } = options;
  const first = options.until === undefined ? start : options.until - entries * step;
  const store = defaultStore();
  for (let c = 0; c < 40; c++) {
    store.clients.push({
      id: newId(),
      name: `Client ${c}`,
      email: `billing${c}@example.com`,
      address: `${c} Main Street\nSpringfield`,
      currencyCode: c % 3 === 0 ? 'EUR' : 'USD',
      hourlyRateCents: 9000 + c * 100,
      createdAt: start,
    });
  }
  for (let p = 0; p < 200; p++) {
    const client = store.clients[p % store.clients.length];
    store.projects.push({ id: newId(), clientId: client.id, name: `Project ${p}`, colorHex: '#4F7CFF', isArchived: false });
  }
  for (let i = 0; i < 300; i++) {
    const client = store.clients[i % store.clients.length];
    const issued = i % 2 === 0;
    store.invoices.push({
      id: newId(),
      number: `INV-2024-${String(i + 1).padStart(3, '0')}`,
      clientId: client.id,
      issueDate: start + i * 24 * hour,
      dueDate: start + (i + 14) * 24 * hour,
      periodStart: start + (i - 30) * 24 * hour,
      periodEnd: start + i * 24 * hour,
      taxRateBasisPoints: 2000,
      status: issued ? 'sent' : 'draft',
      roundingMinutes: 6,
      notes: 'Thank you.',
      showsEntryDetails: true,
      currencyCode: '',
      roundsToCurrencyUnit: false,
      roundsHalfCentsExactly: false,
      wasIssued: issued,
      extraLines: [{ id: newId(), description: 'Hosting', quantityHundredths: 100, unitPriceCents: 2500 }],
      discountKind: 'none',
      discountValue: 0,
      reference: '',
      templateID: '',
      ...(issued && {
        businessSnapshot: { ...store.profile },
        billToSnapshot: { name: client.name, address: client.address, email: client.email, taxID: '' },
        templateSnapshot: { ...store.templates[0] },
      }),
    });
  }
  for (let e = 0; e < entries; e++) {
    const project = store.projects[e % store.projects.length];
    const invoice = e % 3 === 0 ? store.invoices[e % store.invoices.length] : undefined;
    store.entries.push({
      id: newId(),
      projectId: project.id,
      start: first + e * step,
      end: first + e * step + step / 2,
      notes: `Work item ${e}`,
      ...(invoice && { invoiceId: invoice.id, billedRateCents: 9500 }),
    });
  }
  return store;
}

/** A document with one client and one project and no entries. */
export function smallStore(now = Date.now()): Store {
  const store = defaultStore();
  const client = { id: newId(), name: 'Client', email: '', address: '', currencyCode: 'USD', hourlyRateCents: 9000, createdAt: now };
  store.clients.push(client);
  store.projects.push({ id: newId(), clientId: client.id, name: 'Project', colorHex: '#4F7CFF', isArchived: false });
  return store;
}

/**
 * Starts the timer on the first project 20 minutes before `now`, with a heartbeat at
 * `now`. The running entry comes last, as it does after the user starts the timer.
 */
export function addRunningEntry(store: Store, now = Date.now()): void {
  store.entries.push({ id: newId(), projectId: store.projects[0].id, start: now - 20 * 60_000, notes: 'Running' });
  store.timer = { heartbeat: now, away: [] };
}

/** The median time of `runs` runs of `task`. */
export function medianMilliseconds(task: () => void, runs: number): number {
  const times: number[] = [];
  for (let run = 0; run < runs; run++) {
    const began = performance.now();
    task();
    times.push(performance.now() - began);
  }
  times.sort((a, b) => a - b);
  return times[Math.floor(runs / 2)];
}
