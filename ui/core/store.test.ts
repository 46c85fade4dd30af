import { describe, expect, it } from 'vitest';
import { defaultPaperSize } from './locale';
import { DamagedStoreError, defaultStore, newId, normaliseStore } from './store';
import type { Store } from './store-types';
import { toStoredText } from './stored-text';

const now = Date.UTC(2026, 2, 14, 9, 30);
const HOUR = 3_600_000;
/** One past the last time a date can have. */
const pastDates = 8.64e15 + 1;

/** An invoice with the fields it can't do without. */
const invoiceWith = (fields: Record<string, unknown> = {}) => ({
  id: 'I',
  number: 'INV-1',
  clientId: 'C',
  issueDate: now,
  dueDate: now + 14 * 24 * HOUR,
  periodStart: now - 30 * 24 * HOUR,
  periodEnd: now,
  ...fields,
});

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

  const invoices = ['INV-2026-007', 'INV-2026-012', 'DRAFT'].map((number, index) => invoiceWith({ id: `I${index}`, number }));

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
      { invoices: [invoiceWith()] },
      (s) => s.invoices[0],
      {
        ...invoiceWith(),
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
      'keeps values out of the usual ranges that are of the right kind',
      { clients: [{ id: 'C', name: 'Acme', hourlyRateCents: -5 }], settings: { weeklyGoalHours: -5 } },
      (s) => [s.clients[0].hourlyRateCents, s.settings.weeklyGoalHours],
      [-5, -5],
    ],
    [
      'takes a missing list as empty and drops entries that are not records',
      { entries: [null, 3, [], { id: 'E', projectId: 'P', start: 1 }] },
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
      'shows the payment QR code on templates and copies stored before it, unless switched off',
      { templates: [{ id: 'T', name: 'Mine' }, { id: 'U', name: 'Off', showsPaymentQr: false }], invoices: [invoiceWith({ templateSnapshot: { title: 'Bill' } })] },
      (s) => [s.templates[0].showsPaymentQr, s.templates[1].showsPaymentQr, s.invoices[0].templateSnapshot?.showsPaymentQr],
      [true, false, true],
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
      ['a list holds something other than records', (v) => v.entries.push(null)],
      ['a wrong value takes its default', (v) => (v.settings.appearance = 'neon')],
      ['a wrong value of an optional field is left out', (v) => (v.settings.endOfDayLastSent = 'yesterday')],
      ['an entry that is unusable is dropped', (v) => v.entries.push({ id: 'E', projectId: 'P', start: 'today', notes: '' })],
      ['a list of times holds something else', (v) => (v.settings.untrackedHidden = [1, 'x'])],
      ['a copy on an invoice lacks fields', (v) => v.invoices.push({ ...normaliseStore({ invoices: [invoiceWith()] }, now).invoices[0], templateSnapshot: { title: 'Bill' } })],
      ['a list is missing', (v) => delete v.invoices],
      ['there are no templates', (v) => (v.templates = [])],
      ['a top-level field is unknown', (v) => (v.extra = 1)],
      ['the invoice number is repaired', (v) => (v.profile.nextInvoiceNumber = 0)],
      ['the timer holds something it does not keep', (v) => v.timer.away.push({ start: 2, end: 1 })],
      ['the timer is not a record', (v) => (v.timer = 'running')],
    ])('changed when %s', (_, edit) => expect(changed(edit)).toBe(true));
  });

  it('does not share the completed records with the loaded value', () => {
    const loaded = { invoices: [invoiceWith({ id: 'A' }), invoiceWith({ id: 'B' })] };
    const store = normaliseStore(loaded, now);
    store.invoices[0].extraLines.push({ id: 'L', description: '', quantityHundredths: 100, unitPriceCents: 1 });
    expect(store.invoices[1].extraLines).toEqual([]);
    expect(loaded.invoices[0]).toEqual(invoiceWith({ id: 'A' }));
  });

  describe('wrong values', () => {
    const acme = { id: 'C', name: 'Acme' };
    const site = { id: 'P', clientId: 'C', name: 'Site' };
    const worked = { id: 'E', projectId: 'P', start: now - HOUR, end: now };
    const billed = { ...worked, invoiceId: 'I', billedRateCents: 9000 };
    const classic = defaultStore().templates[0];
    const profile = defaultStore().profile;

    it.each<[string, unknown, (store: Store) => unknown, unknown]>([
      ['a paper size out of its set', { profile: { paperSize: 'banana' } }, (s) => s.profile.paperSize, profile.paperSize],
      ['a profile rounding below 1 minute', { profile: { roundingMinutes: -5 } }, (s) => s.profile.roundingMinutes, 6],
      ['an invoice prefix that is an object', { profile: { invoicePrefix: {} } }, (s) => s.profile.invoicePrefix, 'INV'],
      ['a fraction of a basis point', { profile: { defaultTaxBasisPoints: 1.5 } }, (s) => s.profile.defaultTaxBasisPoints, 0],
      ['a profile text that is a number', { profile: { street: 5 } }, (s) => 'street' in s.profile, false],
      ['an appearance out of its set', { settings: { appearance: 'neon' } }, (s) => s.settings.appearance, 'system'],
      ['a goal that is not finite', { settings: { weeklyGoalHours: Infinity } }, (s) => s.settings.weeklyGoalHours, 0],
      ['an idle threshold out of its set', { settings: { idleThresholdMinutes: 7 } }, (s) => s.settings.idleThresholdMinutes, 10],
      ['an end of day after the last minute', { settings: { endOfDayMinutes: 1440 } }, (s) => s.settings.endOfDayMinutes, 1080],
      ['an end of day before midnight', { settings: { endOfDayMinutes: -1 } }, (s) => s.settings.endOfDayMinutes, 1080],
      ['a flag that is text', { settings: { hideGettingStarted: 'yes', hotkeyEnabled: 'no' } }, (s) => [s.settings.hideGettingStarted, s.settings.hotkeyEnabled], [undefined, true]],
      ['a time outside the dates', { settings: { endOfDayLastSent: pastDates } }, (s) => 'endOfDayLastSent' in s.settings, false],
      ['dismissed times among other values', { settings: { untrackedHidden: [1, 'x', -pastDates, 2] } }, (s) => s.settings.untrackedHidden, [1, 2]],
      ['a template title that is a list', { templates: [{ title: [] }] }, (s) => s.templates, [classic]],
      ['a typeface out of its set', { templates: [{ typeface: 'comic' }] }, (s) => s.templates[0].typeface, 'system'],
      ['a QR code switch that is text', { templates: [{ showsPaymentQr: 'no' }] }, (s) => s.templates[0].showsPaymentQr, true],
      ['a client text that is a number', { clients: [{ ...acme, email: 5, taxID: 5 }] }, (s) => [s.clients[0].email, 'taxID' in s.clients[0]], ['', false]],
      ['invoice languages this build has no texts for', { clients: [{ ...acme, invoiceLanguage: 'tlh' }, { ...acme, id: 'D', name: 'Dora', invoiceLanguage: 'DE' }, { ...acme, id: 'G', name: 'Gert', invoiceLanguage: 'de' }] }, (s) => s.clients.map((client) => client.invoiceLanguage), [undefined, undefined, 'de']],
      ['a creation time outside the dates', { clients: [{ ...acme, createdAt: pastDates }] }, (s) => s.clients[0].createdAt, now],
      ['custom terms that are not whole numbers', { clients: [{ ...acme, dueDays: 1.5, taxBasisPoints: '19' }] }, (s) => ['dueDays' in s.clients[0], 'taxBasisPoints' in s.clients[0]], [false, false]],
      ['a project colour and archive flag of other types', { projects: [{ ...site, colorHex: 5, isArchived: 'no' }] }, (s) => [s.projects[0].colorHex, s.projects[0].isArchived], ['#4F7CFF', false]],
      ['a project rate that is not finite', { projects: [{ ...site, rateOverrideCents: Infinity, budgetHours: 'ten' }] }, (s) => ['rateOverrideCents' in s.projects[0], 'budgetHours' in s.projects[0]], [false, false]],
      ['entry notes that are a number', { entries: [{ ...worked, notes: 5 }] }, (s) => s.entries[0].notes, ''],
      ['a rate on an entry on no invoice', { entries: [{ ...worked, billedRateCents: 'x' }] }, (s) => 'billedRateCents' in s.entries[0], false],
      ['a paid time outside the dates', { invoices: [invoiceWith({ paidAt: 1e300 })] }, (s) => 'paidAt' in s.invoices[0], false],
      ['invoice texts and flags that change no amount', { invoices: [invoiceWith({ notes: [], reference: 5, showsEntryDetails: 'x', wasIssued: 1 })] }, (s) => [s.invoices[0].notes, s.invoices[0].reference, s.invoices[0].showsEntryDetails, s.invoices[0].wasIssued], ['', '', true, false]],
      ['a copy that is not an object', { invoices: [invoiceWith({ businessSnapshot: 'x', templateSnapshot: [] })] }, (s) => ['businessSnapshot' in s.invoices[0], 'templateSnapshot' in s.invoices[0]], [false, false]],
      [
        'wrong values in a copy of the business',
        { invoices: [invoiceWith({ businessSnapshot: { name: 'Studio', invoicePrefix: {}, roundingMinutes: -5, paperSize: 'banana' } })] },
        (s) => s.invoices[0].businessSnapshot,
        { ...profile, name: 'Studio' },
      ],
      ['a copy of the template with a title that is a list', { invoices: [invoiceWith({ templateSnapshot: { title: [] } })] }, (s) => s.invoices[0].templateSnapshot, classic],
      ['a copy of the client block of other types', { invoices: [invoiceWith({ billToSnapshot: { name: 5, city: 7, invoiceLanguage: 'xx' } })] }, (s) => s.invoices[0].billToSnapshot, { name: '', address: '', email: '', taxID: '' }],
      ['a heartbeat outside the dates', { timer: { heartbeat: pastDates, away: [{ start: 0, end: pastDates }, { start: 0, end: 1 }] } }, (s) => s.timer, { away: [{ start: 0, end: 1 }] }],
    ])('count as no value: %s', (_, loaded, pick, expected) => {
      expect(pick(normaliseStore(loaded, now))).toEqual(expected);
    });

    it.each<[string, Record<string, unknown>]>([
      ['an id that is a number', { id: 5 }],
      ['no project', { projectId: undefined }],
      ['a start that is text', { start: '2026-03-14T08:00' }],
      ['a start after the last date', { start: pastDates }],
      ['a start before the first date', { start: -pastDates }],
      ['an end of 1e300', { end: 1e300 }],
      ['an end after the last date', { end: pastDates }],
      ['an end that is not finite', { end: Infinity }],
    ])('drop an entry on no invoice with %s', (_, fields) => {
      const loaded = { entries: [{ ...worked, id: 'kept' }, { ...worked, ...fields }] };
      expect(normaliseStore(loaded, now).entries.map((entry) => entry.id)).toEqual(['kept']);
    });

    it('keep an entry that ends at the last date', () => {
      expect(normaliseStore({ entries: [{ ...worked, end: 8.64e15 }] }, now).entries).toHaveLength(1);
    });

    const line = { id: 'L', description: 'Licence', quantityHundredths: 100, unitPriceCents: 4500 };
    const entryStart = new Date(worked.start).toISOString();

    it.each<[string, unknown, string]>([
      ['clients that are not a list', { clients: 'Acme' }, 'the clients are not a list'],
      ['entries that are not a list', { entries: {} }, 'the entries are not a list'],
      ['a client that is not an object', { clients: [acme, null] }, 'client at position 2 is not an object'],
      ['a client without an id', { clients: [{ name: 'Acme' }] }, 'client "Acme": the id is missing'],
      ['a client name that is a number', { clients: [{ id: 'C', name: 5 }] }, 'client with id "C": the name is not a text'],
      ['a client rate of 1e309', { clients: [{ ...acme, hourlyRateCents: Infinity }] }, 'client "Acme": the hourly rate is not a whole number of cents'],
      ['a client rate with a fraction of a cent', { clients: [{ ...acme, hourlyRateCents: 12.5 }] }, 'client "Acme": the hourly rate is not a whole number of cents'],
      ['a client rate that is text', { clients: [{ ...acme, hourlyRateCents: '100' }] }, 'client "Acme": the hourly rate is not a whole number of cents'],
      ['a client currency that is a number', { clients: [{ ...acme, currencyCode: 978 }] }, 'client "Acme": the currency is not a text'],
      ['a project client that is a number', { projects: [{ ...site, clientId: 5 }] }, 'project "Site": the client id is not a text'],
      ['an invoice without a number or an id', { invoices: [invoiceWith(), invoiceWith({ id: undefined, number: undefined })] }, 'invoice at position 2: the id is missing'],
      ['an issue date of 1e300', { invoices: [invoiceWith({ issueDate: 1e300 })] }, 'invoice "INV-1": the issue date is not a valid time'],
      ['a tax rate with a fraction', { invoices: [invoiceWith({ taxRateBasisPoints: 19.5 })] }, 'invoice "INV-1": the tax rate is not a whole number of basis points'],
      ['a status out of its set', { invoices: [invoiceWith({ status: 'void' })] }, 'invoice "INV-1": the status is not "draft", "sent" or "paid"'],
      ['an invoice rounding of 0', { invoices: [invoiceWith({ roundingMinutes: 0 })] }, 'invoice "INV-1": the rounding is not a whole number of minutes, 1 or more'],
      ['a currency that is a number', { invoices: [invoiceWith({ currencyCode: 978 })] }, 'invoice "INV-1": the currency is not a text'],
      ['a rounding flag that is text', { invoices: [invoiceWith({ roundsToCurrencyUnit: 'yes' })] }, 'invoice "INV-1": the rounding to the currency unit is not true or false'],
      ['a discount kind out of its set', { invoices: [invoiceWith({ discountKind: 'half' })] }, 'invoice "INV-1": the discount kind is not "none", "percent" or "amount"'],
      ['a discount that is not finite', { invoices: [invoiceWith({ discountValue: -Infinity })] }, 'invoice "INV-1": the discount is not a whole number'],
      ['a VAT treatment out of its set', { invoices: [invoiceWith({ vatTreatment: 'X' })] }, 'invoice "INV-1": the VAT treatment is not "S", "AE", "E" or "O"'],
      ['extra lines that are not a list', { invoices: [invoiceWith({ extraLines: 'none' })] }, 'invoice "INV-1": the extra lines are not a list'],
      ['an extra line that is not an object', { invoices: [invoiceWith({ extraLines: [line, 5] })] }, 'invoice "INV-1": extra line 2 is not an object'],
      ['an extra line price of 1e309', { invoices: [invoiceWith({ extraLines: [{ ...line, unitPriceCents: Infinity }] })] }, 'invoice "INV-1", extra line 1: the unit price is not a whole number of cents'],
      ['an extra line without a quantity', { invoices: [invoiceWith({ extraLines: [{ ...line, quantityHundredths: null }] })] }, 'invoice "INV-1", extra line 1: the quantity is missing'],
      ['a billed entry ending at 1e300', { entries: [{ ...billed, end: 1e300 }] }, `entry starting ${entryStart}: the end is not a valid time`],
      ['a billed entry starting with text', { entries: [{ ...billed, start: 'today' }] }, 'entry "E": the start is not a valid time'],
      ['a billed entry whose rate is text', { entries: [{ ...billed, billedRateCents: '90' }] }, `entry starting ${entryStart}: the billed rate is not a whole number of cents`],
      ['an invoice of an entry that is a number', { entries: [{ ...billed, invoiceId: 5 }] }, `entry starting ${entryStart}: the invoice id is not a text`],
    ])('refuse the document for %s', (_, loaded, detail) => {
      expect(() => normaliseStore(loaded, now)).toThrow(new DamagedStoreError(detail));
    });

    it('refuse in the words of a damaged file', () => {
      expect(() => normaliseStore({ clients: [{ ...acme, hourlyRateCents: 1.5 }] }, now)).toThrow(
        'The data file is damaged (client "Acme": the hourly rate is not a whole number of cents). Replace it with a copy from the Backups folder, then try again.',
      );
    });
  });
});
