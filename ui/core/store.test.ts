import { describe, expect, it } from 'vitest';
import { defaultPaperSize } from './locale';
import { defaultStore, newId, normaliseStore } from './store';
import type { Store } from './store-types';
import { toStoredText } from './stored-text';

const now = Date.UTC(2026, 2, 14, 9, 30);

describe('newId', () => {
  it('is an upper-case version-4 UUID, different every time', () => {
    const ids = Array.from({ length: 1000 }, newId);
    for (const id of ids) expect(id).toMatch(/^[0-9A-F]{8}-[0-9A-F]{4}-4[0-9A-F]{3}-[89AB][0-9A-F]{3}-[0-9A-F]{12}$/);
    expect(new Set(ids).size).toBe(ids.length);
  });
});

describe('defaultStore', () => {
  it('holds the defaults, the built-in templates, no records and no timer', () => {
    const store = defaultStore();
    expect(store.templates.map((template) => template.id)).toEqual(['classic', 'modern', 'summary', 'formal']);
    expect(store.profile).toMatchObject({
      invoicePrefix: 'INV',
      nextInvoiceNumber: 1,
      paperSize: defaultPaperSize(),
      roundingMinutes: 6,
      defaultDueDays: 14,
      taxLabel: 'Tax',
    });
    expect(store.settings).toMatchObject({ idleThresholdMinutes: 10, endOfDayMinutes: 1080 });
    expect([store.clients, store.projects, store.entries, store.invoices]).toEqual([[], [], [], []]);
    expect('timer' in store).toBe(false);
  });
});

describe('normaliseStore', () => {
  it.each([undefined, null, 'text', 42, [], [{ version: 1 }]])('gives the default document for %j', (value) => {
    expect(normaliseStore(value, now)).toEqual(defaultStore());
  });

  it('gives the default document for {}', () => {
    expect(normaliseStore({}, now)).toEqual(defaultStore());
  });

  const invoices = [{ number: 'INV-2026-007' }, { number: 'INV-2026-012' }, { number: 'DRAFT' }];

  it.each<[string, unknown, (store: Store) => unknown, unknown]>([
    [
      'completes a client that has only id and name',
      { clients: [{ id: 'C', name: 'Acme' }] },
      (s) => s.clients,
      [{ id: 'C', name: 'Acme', email: '', address: '', currencyCode: 'USD', hourlyRateCents: 10000, createdAt: now }],
    ],
    [
      'keeps what a client has, known or not',
      { clients: [{ id: 'C', name: 'Acme', currencyCode: 'EUR', dueDays: 30, taxBasisPoints: 0, colour: ['x'] }] },
      (s) => s.clients[0],
      expect.objectContaining({ currencyCode: 'EUR', dueDays: 30, taxBasisPoints: 0, colour: ['x'], createdAt: now }),
    ],
    [
      'completes a project',
      { projects: [{ id: 'P', clientId: 'C', name: 'Site' }] },
      (s) => s.projects,
      [{ id: 'P', clientId: 'C', name: 'Site', colorHex: '#4F7CFF', isArchived: false }],
    ],
    [
      'completes an entry and leaves a running one running',
      { entries: [{ id: 'E', projectId: 'P', start: 5 }] },
      (s) => s.entries,
      [{ id: 'E', projectId: 'P', start: 5, notes: '' }],
    ],
    [
      'completes an invoice with its own empty list of extra lines',
      { invoices: [{ id: 'I', number: 'INV-1' }] },
      (s) => s.invoices[0],
      {
        id: 'I',
        number: 'INV-1',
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
      },
    ],
    [
      'treats a known field stored as null as absent and keeps an unknown null',
      { entries: [{ id: 'E', projectId: 'P', start: 5, end: null, notes: null, tag: null }] },
      (s) => s.entries,
      [{ id: 'E', projectId: 'P', start: 5, notes: '', tag: null }],
    ],
    [
      'keeps wrong values of fields it does not repair',
      { clients: [{ id: 7, name: 'Acme', hourlyRateCents: 'lots' }], settings: { weeklyGoalHours: -5 } },
      (s) => [s.clients[0].id, s.clients[0].hourlyRateCents, s.settings.weeklyGoalHours],
      [7, 'lots', -5],
    ],
    [
      'takes a list that is not a list as empty and drops elements that are not records',
      { clients: 'Acme', projects: { P: {} }, entries: [null, 3, [], { id: 'E', projectId: 'P', start: 1 }] },
      (s) => [s.clients.length, s.projects.length, s.entries.map((entry) => entry.id)],
      [0, 0, ['E']],
    ],
    [
      'lays the stored profile over the defaults',
      { profile: { name: 'Studio', taxLabel: 'VAT', paperSize: 'a4', extra: 1 } },
      (s) => s.profile,
      { ...defaultStore().profile, name: 'Studio', taxLabel: 'VAT', paperSize: 'a4', extra: 1 },
    ],
    [
      'lays the stored settings over the defaults',
      { settings: { appearance: 'dark', untrackedHidden: [1, 2], hideGettingStarted: null } },
      (s) => s.settings,
      { ...defaultStore().settings, appearance: 'dark', untrackedHidden: [1, 2] },
    ],
    ...[0, '7', 2.5, -1, null].map((bad): [string, unknown, (store: Store) => unknown, unknown] => [
      `repairs nextInvoiceNumber ${JSON.stringify(bad)} from the invoice numbers`,
      { profile: { nextInvoiceNumber: bad }, invoices },
      (s) => s.profile.nextInvoiceNumber,
      bad === null ? 1 : 13,
    ]),
    [
      'keeps a valid nextInvoiceNumber below the invoice numbers',
      { profile: { nextInvoiceNumber: 5 }, invoices },
      (s) => s.profile.nextInvoiceNumber,
      5,
    ],
    [
      'repairs nextInvoiceNumber to 1 without invoices',
      { profile: { nextInvoiceNumber: 0 } },
      (s) => s.profile.nextInvoiceNumber,
      1,
    ],
    ...[
      [-3, 14],
      [0, 0],
      [30, 30],
      [1.5, 14],
      ['7', 14],
    ].map(([stored, loaded]): [string, unknown, (store: Store) => unknown, unknown] => [
      `reads defaultDueDays ${JSON.stringify(stored)} as ${loaded}`,
      { profile: { defaultDueDays: stored } },
      (s) => s.profile.defaultDueDays,
      loaded,
    ]),
    [
      'keeps only the heartbeat and the ordered away intervals of the timer',
      {
        timer: {
          heartbeat: 90,
          away: [{ start: 5, end: 3 }, { start: 3, end: 3, note: 'x' }, { start: 3 }, { start: '1', end: '2' }, 7],
          paused: true,
        },
      },
      (s) => s.timer,
      { heartbeat: 90, away: [{ start: 3, end: 3 }] },
    ],
    ['gives a timer without away an empty list', { timer: {} }, (s) => s.timer, { away: [] }],
    ['has no timer when none is stored', { timer: null }, (s) => 'timer' in s, false],
    ['replaces an empty template list by the built-ins', { templates: [] }, (s) => s.templates, defaultStore().templates],
    [
      'completes a stored template from Classic',
      { templates: [{ id: 'T', name: 'Mine', accentHex: '#C0392B', ribbon: true }, { title: 'Bill' }] },
      (s) => s.templates,
      [
        { ...defaultStore().templates[0], id: 'T', name: 'Mine', accentHex: '#C0392B', ribbon: true },
        { ...defaultStore().templates[0], title: 'Bill' },
      ],
    ],
    [
      'drops top-level fields it does not know and sets version 1',
      { version: 0, extra: { a: 1 } },
      (s) => Object.keys(s),
      ['version', 'profile', 'templates', 'clients', 'projects', 'entries', 'invoices', 'settings'],
    ],
  ])('%s', (_, loaded, pick, expected) => {
    expect(pick(normaliseStore(loaded, now))).toEqual(expected);
  });

  it('keeps a record field named __proto__ as data', () => {
    const loaded = JSON.parse('{"clients":[{"id":"C","name":"Acme","__proto__":{"polluted":true}}]}');
    const client = normaliseStore(loaded, now).clients[0];
    expect(Object.getPrototypeOf(client)).toBe(Object.prototype);
    expect(Object.getOwnPropertyDescriptor(client, '__proto__')?.value).toEqual({ polluted: true });
    expect(toStoredText(normaliseStore(loaded, now))).toContain('"__proto__": {\n        "polluted": true\n      }');
  });

  describe('tells whether the stored text would change', () => {
    const complete = () => JSON.parse(toStoredText({ ...defaultStore(), timer: { heartbeat: now, away: [] } }));
    const changed = (edit: (value: Record<string, any>) => void) => {
      const value = complete();
      edit(value);
      const found = { changed: false };
      normaliseStore(value, now, found);
      return found.changed;
    };

    it.each<[string, (value: Record<string, any>) => void]>([
      ['nothing is missing', () => {}],
      ['records carry fields this build does not know', (v) => (v.profile.logoShape = 'round')],
      ['a client has its own terms', (v) => v.clients.push({ id: 'C', name: 'Acme', email: '', address: '', currencyCode: 'EUR', hourlyRateCents: 1, createdAt: 0, dueDays: 7, taxBasisPoints: 0 })],
    ])('unchanged when %s', (_, edit) => expect(changed(edit)).toBe(false));

    it.each<[string, (value: Record<string, any>) => void]>([
      ['the version is missing', (v) => delete v.version],
      ['a known field is missing', (v) => delete v.settings.trayStyle],
      ['a known field is null', (v) => (v.profile.taxID = null)],
      ['an entry has no notes', (v) => v.entries.push({ id: 'E', projectId: 'P', start: 0 })],
      ['a list holds something other than records', (v) => v.clients.push(null)],
      ['a list is missing', (v) => delete v.invoices],
      ['there are no templates', (v) => (v.templates = [])],
      ['a top-level field is unknown', (v) => (v.extra = 1)],
      ['the invoice number is repaired', (v) => (v.profile.nextInvoiceNumber = 0)],
      ['the timer holds something it does not keep', (v) => v.timer.away.push({ start: 2, end: 1 })],
      ['the timer is not a record', (v) => (v.timer = 'running')],
    ])('changed when %s', (_, edit) => expect(changed(edit)).toBe(true));
  });

  it('does not share the completed records with the loaded value', () => {
    const loaded = { invoices: [{ id: 'A' }, { id: 'B' }] };
    const store = normaliseStore(loaded, now);
    store.invoices[0].extraLines.push({ id: 'L', description: '', quantityHundredths: 100, unitPriceCents: 1 });
    expect(store.invoices[1].extraLines).toEqual([]);
    expect(loaded.invoices[0]).toEqual({ id: 'A' });
  });
});
