import { describe, expect, it } from 'vitest';
import {
  budgetBar,
  clientUnbilled,
  finishedSecondsByProject,
  isOverdue,
  latestInvoice,
  matchingClients,
  projectGroups,
  trackedSeconds,
  unbilledByClient,
} from './figures';
import { at, billed, entry, HOUR, workStore } from './fixtures/work-store';
import type { Invoice } from './document/store-types';

describe('clientUnbilled', () => {
  it('counts finished, unbilled time of the client’s projects at each entry’s rate', () => {
    const store = workStore();
    store.projects[2].rateOverrideCents = 1290;
    store.entries = [
      entry('web', '2026-03-09T09:00', '2026-03-09T10:30'),
      entry('old', '2026-03-09T11:00', '2026-03-09T11:11'),
      billed('web', '2026-03-08T09:00', '2026-03-08T10:00'),
      entry('web', '2026-03-10T09:00'),
      entry('logo', '2026-03-09T09:00', '2026-03-09T10:00'),
    ];
    // 1.5 h at 100.00, and 11 minutes at 12.90: 236.5 cents, rounded half away from zero.
    expect(clientUnbilled(store, 'acme')).toEqual({ seconds: 5400 + 660, cents: 15000 + 237, count: 2 });
    expect(clientUnbilled(store, 'beta')).toEqual({ seconds: 3600, cents: 12000, count: 1 });
  });
});

describe('unbilledByClient', () => {
  it('gives every client the figures clientUnbilled gives it', () => {
    const store = workStore();
    store.projects[2].rateOverrideCents = 1290;
    store.entries = [
      entry('web', '2026-03-09T09:00', '2026-03-09T10:30'),
      entry('old', '2026-03-09T11:00', '2026-03-09T11:11'),
      billed('web', '2026-03-08T09:00', '2026-03-08T10:00'),
      entry('web', '2026-03-10T09:00'),
      entry('logo', '2026-03-09T09:00', '2026-03-09T10:00', { billedRateCents: 5000 }),
      entry('gone', '2026-03-09T09:00', '2026-03-09T10:00'),
    ];
    const figures = unbilledByClient(store);
    expect(figures.get('acme')).toEqual(clientUnbilled(store, 'acme'));
    expect(figures.get('beta')).toEqual(clientUnbilled(store, 'beta'));
    expect([...figures.keys()].sort()).toEqual(['acme', 'beta']);
  });
});

describe('latestInvoice', () => {
  it('is the client’s invoice issued last', () => {
    const store = workStore();
    const invoice = (id: string, clientId: string, issueDate: number) => ({ id, clientId, issueDate }) as Invoice;
    store.invoices = [invoice('a', 'acme', 2), invoice('b', 'acme', 5), invoice('c', 'beta', 9), invoice('d', 'acme', 3)];
    expect(latestInvoice(store, 'acme')?.id).toBe('b');
    expect(latestInvoice(store, 'none')).toBeUndefined();
  });
});

describe('matchingClients', () => {
  it.each([
    ['', ['Acme', 'Beta']],
    ['  BILLING ', ['Acme']],
    ['et', ['Beta']],
    ['zzz', []],
  ])('for %j lists %j', (search, names) => {
    expect(matchingClients(workStore(), search, 'en-US').map((client) => client.name)).toEqual(names);
  });
});

describe('trackedSeconds', () => {
  it('adds all finished time, billed or not, and the running entry up to now', () => {
    const store = workStore();
    store.entries = [
      billed('web', '2026-03-08T09:00', '2026-03-08T10:00'),
      entry('web', '2026-03-09T09:00', '2026-03-09T09:30'),
      entry('web', '2026-03-10T09:00'),
      entry('logo', '2026-03-09T09:00', '2026-03-09T10:00'),
    ];
    expect(trackedSeconds(store, 'web', at('2026-03-10T09:15'))).toBe(3600 + 1800 + 900);
  });
});

describe('finishedSecondsByProject', () => {
  it('adds finished time, billed or not, and leaves the running entry to the clock', () => {
    const store = workStore();
    store.entries = [
      billed('web', '2026-03-08T09:00', '2026-03-08T10:00'),
      entry('web', '2026-03-09T09:00', '2026-03-09T09:30'),
      entry('web', '2026-03-10T09:00'),
      entry('logo', '2026-03-09T09:00', '2026-03-09T10:00'),
    ];
    expect(finishedSecondsByProject(store)).toEqual(new Map([['web', 5400], ['logo', 3600]]));
  });
});

describe('isOverdue', () => {
  it.each<[Invoice['status'], string, boolean]>([
    ['sent', '2026-03-09T23:59', true],
    ['sent', '2026-03-10T00:00', false],
    ['sent', '2026-03-10T23:59', false],
    ['draft', '2026-03-01T12:00', false],
    ['paid', '2026-03-01T12:00', false],
  ])('a %s invoice due %s is overdue on 10 March: %s', (status, due, overdue) => {
    const invoice = { status, dueDate: at(due) } as Invoice;
    expect(isOverdue(invoice, at('2026-03-10T08:00'))).toBe(overdue);
  });
});

describe('budgetBar', () => {
  it.each([
    [0, 10, { fraction: 0, isOver: false, title: '0:00 of 10 h' }],
    [5 * HOUR / 1000 + 90, 10, { fraction: 0.5025, isOver: false, title: '5:01 of 10 h' }],
    [10 * 3600, 10, { fraction: 1, isOver: false, title: '10:00 of 10 h' }],
    [12 * 3600, 10, { fraction: 1, isOver: true, title: '12:00 of 10 h' }],
  ])('for %d seconds of a %d hour budget is %j', (seconds, budget, bar) => {
    expect(budgetBar(seconds, budget)).toEqual(bar);
  });
});

describe('projectGroups', () => {
  const groups = (search: string, showArchived: boolean) =>
    projectGroups(workStore(), search, showArchived, 'en-US').map(({ client, projects }) => [client.name, projects.map((project) => project.name)]);

  it.each<[string, boolean, (string | string[])[][]]>([
    ['', false, [['Acme', ['Website']], ['Beta', ['Logo']]]],
    ['', true, [['Acme', ['Old site', 'Website']], ['Beta', ['Logo']]]],
    ['SITE', true, [['Acme', ['Old site', 'Website']]]],
    ['old', false, []],
    ['bet', false, [['Beta', ['Logo']]]],
  ])('for %j with archived %s are %j', (search, showArchived, expected) => {
    expect(groups(search, showArchived)).toEqual(expected);
  });
});
