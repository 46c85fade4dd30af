import fc from 'fast-check';
import { describe, expect, it } from 'vitest';
import { BackupError, backupText, makeBackup, readBackup } from './backup';
import { defaultStore } from './store';
import type { Store } from './store-types';
import { canonicalJson, toStoredText } from './stored-text';
import { makeTemplate } from './invoices/templates';

const exportedAt = Date.parse('2026-01-03T09:00:00.000Z');
const now = Date.parse('2026-02-01T12:00:00.000Z');
const iso = (time: string) => Date.parse(time);

/** A library with a bit of everything a backup carries. */
function library(): Store {
  const store = defaultStore();
  store.profile = { ...store.profile, name: 'Studio Nord', address: 'Kai 1\n20457 Hamburg', nextInvoiceNumber: 3, numberingYear: 2025 };
  store.templates = [...store.templates, makeTemplate('T-OWN', 'Mine', { title: 'Rechnung', terms: 'Net 14' })];
  store.clients = [
    { id: 'C1', name: 'Globex', email: 'ap@globex.test', address: 'Main St 1', currencyCode: 'EUR', hourlyRateCents: 9000, createdAt: 1, dueDays: 30, taxBasisPoints: 1900, defaultTemplateID: 'T-OWN' },
    { id: 'C2', name: 'Acme Co', email: '', address: '', currencyCode: 'USD', hourlyRateCents: 12000, createdAt: 2 },
  ];
  store.projects = [
    { id: 'P1', clientId: 'C1', name: 'Portal', colorHex: '#2EC4B6', isArchived: false, rateOverrideCents: 9500, budgetHours: 40 },
    { id: 'P2', clientId: 'C1', name: 'Archive', colorHex: '#FFB400', isArchived: true },
    { id: 'P3', clientId: 'C2', name: 'Site', colorHex: '#7C6CFF', isArchived: false },
  ];
  store.entries = [
    { id: 'E2', projectId: 'P1', start: iso('2025-12-02T09:00:00Z'), end: iso('2025-12-02T10:30:00Z'), notes: 'Straße & café', invoiceId: 'I1', billedRateCents: 9500, billedProjectName: 'Portal' },
    { id: 'E1', projectId: 'P1', start: iso('2025-12-01T09:00:00Z'), end: iso('2025-12-01T11:00:00Z'), notes: '', invoiceId: 'I1', billedRateCents: 9500, billedProjectName: 'Portal' },
    { id: 'E3', projectId: 'P3', start: iso('2025-12-20T13:00:00Z'), end: iso('2025-12-20T14:00:00Z'), notes: 'Hero', invoiceId: 'I2', billedRateCents: 12000 },
    { id: 'E4', projectId: 'P2', start: iso('2025-12-21T13:00:00Z'), end: iso('2025-12-21T13:45:00Z'), notes: '' },
  ];
  store.invoices = [
    {
      id: 'I2', number: 'INV-2025-002', clientId: 'C2', issueDate: iso('2025-12-31T10:00:00Z'), dueDate: iso('2026-01-14T10:00:00Z'),
      periodStart: iso('2025-12-01T00:00:00Z'), periodEnd: iso('2026-01-01T00:00:00Z'), taxRateBasisPoints: 825, status: 'draft',
      roundingMinutes: 15, notes: 'Thanks', showsEntryDetails: false, currencyCode: '', roundsToCurrencyUnit: true, roundsHalfCentsExactly: true,
      wasIssued: false, extraLines: [{ id: 'X1', description: 'Stock photo', quantityHundredths: 150, unitPriceCents: 4000 }],
      discountKind: 'percent', discountValue: 1000, reference: 'PO-7', templateID: 'modern',
    },
    {
      id: 'I1', number: 'INV-2025-001', clientId: 'C1', issueDate: iso('2025-12-05T10:00:00Z'), dueDate: iso('2026-01-04T10:00:00Z'),
      periodStart: iso('2025-12-01T00:00:00Z'), periodEnd: iso('2025-12-05T00:00:00Z'), taxRateBasisPoints: 1900, status: 'paid',
      roundingMinutes: 6, notes: '', showsEntryDetails: true, currencyCode: 'EUR', roundsToCurrencyUnit: false, roundsHalfCentsExactly: true,
      wasIssued: true, extraLines: [], discountKind: 'none', discountValue: 0, reference: '', templateID: 'T-OWN',
      paidAt: iso('2025-12-20T12:00:00Z'), businessSnapshot: { ...store.profile }, billToSnapshot: { name: 'Globex', address: 'Main St 1', email: 'ap@globex.test', taxID: 'DE123', invoiceLanguage: 'de' },
      templateSnapshot: makeTemplate('T-OWN', 'Mine', { title: 'Rechnung' }),
    },
  ];
  return store;
}

/** The library with identifiers replaced by what they point to, in a fixed order, to compare a restored one with. */
function withoutIds(store: Store) {
  const clientName = new Map(store.clients.map((client) => [client.id, client.name]));
  const clientCurrency = new Map(store.clients.map((client) => [client.id, client.currencyCode]));
  const projectName = new Map(store.projects.map((project) => [project.id, `${clientName.get(project.clientId)}/${project.name}`]));
  const invoiceNumber = new Map(store.invoices.map((invoice) => [invoice.id, invoice.number]));
  const sorted = <T>(records: T[]) => records.sort((a, b) => (canonicalJson(a) < canonicalJson(b) ? -1 : 1));
  return {
    profile: store.profile,
    templates: store.templates,
    clients: sorted(store.clients.map(({ id: _id, createdAt: _createdAt, ...client }) => client)),
    projects: sorted(store.projects.map(({ id: _id, clientId, ...project }) => ({ ...project, client: clientName.get(clientId) }))),
    entries: sorted(
      store.entries.map(({ id: _id, projectId, invoiceId, ...entry }) => ({ ...entry, project: projectName.get(projectId), invoice: invoiceId && invoiceNumber.get(invoiceId) })),
    ),
    invoices: sorted(
      store.invoices.map(({ id: _id, clientId, extraLines, ...invoice }) => ({
        ...invoice,
        client: clientName.get(clientId),
        // A backup names the currency an invoice is in, even when it is its client's.
        currencyCode: invoice.currencyCode || clientCurrency.get(clientId),
        extraLines: extraLines.map(({ id: _lineId, ...line }) => line),
      })),
    ),
  };
}

/** The backup text of a document, as restore reads it. */
function backupOf(store: Store, logo?: string): string {
  return backupText(makeBackup(store, exportedAt, logo));
}

/** A backup file written by hand: the given clients and invoices, nothing else. */
function handMade(fields: Record<string, unknown>): string {
  return JSON.stringify({ version: 1, exportedAt: '2026-01-03T09:00:00.000Z', clients: [], invoices: [], ...fields });
}

describe('makeBackup', () => {
  it('writes the file with two-space indentation, fields in order, UTC times with milliseconds and no absent fields', () => {
    const store = library();
    store.entries.push({ id: 'RUN', projectId: 'P3', start: iso('2026-01-03T08:00:00Z'), notes: 'Running' });
    const text = backupOf(store, 'iVBORw0KGgo=');
    expect(text.startsWith('{\n  "version": 1,\n  "exportedAt": "2026-01-03T09:00:00.000Z",\n  "profile": {\n    "name": "Studio Nord",')).toBe(true);

    const backup = JSON.parse(text);
    expect(Object.keys(backup)).toEqual(['version', 'exportedAt', 'profile', 'clients', 'invoices', 'logo', 'templates']);
    expect(backup.logo).toBe('iVBORw0KGgo=');
    expect(backup.clients.map((client: { name: string }) => client.name)).toEqual(['Acme Co', 'Globex']);
    const [acme, globex] = backup.clients;
    expect(Object.keys(acme)).toEqual(['name', 'email', 'address', 'currencyCode', 'hourlyRateCents', 'projects']);
    expect(Object.keys(globex)).toEqual(['name', 'email', 'address', 'currencyCode', 'hourlyRateCents', 'dueDays', 'taxBasisPoints', 'defaultTemplateID', 'projects']);
    expect(globex.projects.map((project: { name: string }) => project.name)).toEqual(['Archive', 'Portal']);
    expect(Object.keys(globex.projects[1])).toEqual(['name', 'colorHex', 'rateOverrideCents', 'isArchived', 'budgetHours', 'entries']);
    expect(globex.projects[1].entries).toEqual([
      { start: '2025-12-01T09:00:00.000Z', end: '2025-12-01T11:00:00.000Z', notes: '', invoiceNumber: 'INV-2025-001', billedRateCents: 9500, billedProjectName: 'Portal' },
      { start: '2025-12-02T09:00:00.000Z', end: '2025-12-02T10:30:00.000Z', notes: 'Straße & café', invoiceNumber: 'INV-2025-001', billedRateCents: 9500, billedProjectName: 'Portal' },
    ]);
    expect(acme.projects[0].entries[1]).toEqual({ start: '2026-01-03T08:00:00.000Z', notes: 'Running' });

    const [draft, paid] = [backup.invoices[1], backup.invoices[0]];
    expect(Object.keys(paid)).toEqual([
      'number', 'client', 'status', 'currencyCode', 'notes', 'issueDate', 'dueDate', 'periodStart', 'periodEnd', 'taxRateBasisPoints',
      'roundingMinutes', 'paidAt', 'showsEntryDetails', 'business', 'clientIndex', 'roundsToCurrencyUnit', 'wasIssued',
      'roundsHalfCentsExactly', 'billTo', 'discountKind', 'discountValue', 'reference', 'templateID', 'template',
    ]);
    expect(paid).toMatchObject({ number: 'INV-2025-001', client: 'Globex', clientIndex: 1, paidAt: '2025-12-20T12:00:00.000Z' });
    // The draft names its client's currency, and lists its extra lines.
    expect(draft).toMatchObject({ number: 'INV-2025-002', client: 'Acme Co', clientIndex: 0, currencyCode: 'USD', extraLines: [{ description: 'Stock photo' }] });
    expect(draft).not.toHaveProperty('business');
  });

  it('orders by character codes, not by language', () => {
    const store = defaultStore();
    store.clients = ['émile', 'acme', 'Zeta'].map((name, index) => ({ id: `C${index}`, name, email: '', address: '', currencyCode: 'USD', hourlyRateCents: 0, createdAt: 0 }));
    store.invoices = ['INV-9', 'INV-10', 'inv-1'].map((number) => ({ ...library().invoices[0], id: number, number, clientId: 'C1' }));
    const backup = makeBackup(store, exportedAt);
    expect(backup.clients.map((client) => client.name)).toEqual(['Zeta', 'acme', 'émile']);
    expect(backup.invoices.map((invoice) => invoice.number)).toEqual(['INV-10', 'INV-9', 'inv-1']);
    // The client's position is its place in the sorted list.
    expect(backup.invoices[0]).toMatchObject({ client: 'acme', clientIndex: 1 });
  });
});

describe('readBackup', () => {
  it('restores the library it was made from, identifiers aside', () => {
    const store = library();
    const restored = readBackup(backupOf(store, 'iVBORw0KGgo='), now);
    expect(withoutIds(restored.store)).toEqual(withoutIds(store));
    expect(restored).toMatchObject({ logo: 'iVBORw0KGgo=', unlinked: 0, invoiceCount: 2 });
    expect(restored.store.clients.every((client) => client.createdAt === now)).toBe(true);
    expect(restored.store.timer).toBeUndefined();
    // Fresh identifiers, and every billed entry points at a restored invoice.
    const invoiceIds = new Set(restored.store.invoices.map((invoice) => invoice.id));
    expect(restored.store.entries.filter((entry) => entry.invoiceId).every((entry) => invoiceIds.has(entry.invoiceId!))).toBe(true);
    expect(restored.store.clients.map((client) => client.id)).not.toContain('C1');
  });

  it('finishes a running entry when the backup was made, or a second after its start when that is later', () => {
    const entries = (start: string) => [{ name: 'Acme', projects: [{ name: 'Site', entries: [{ start, notes: 'Running' }] }] }];
    const early = readBackup(handMade({ clients: entries('2026-01-03T08:00:00.000Z') }), now).store.entries[0];
    expect(early).toMatchObject({ start: iso('2026-01-03T08:00:00Z'), end: exportedAt });
    const late = readBackup(handMade({ clients: entries('2026-01-03T10:00:00.000Z') }), now).store.entries[0];
    expect(late.end).toBe(iso('2026-01-03T10:00:01Z'));
    // Without `exportedAt` the running entry ends now.
    const undated = readBackup(JSON.stringify({ clients: entries('2026-01-03T08:00:00.000Z'), invoices: [] }), now).store.entries[0];
    expect(undated.end).toBe(now);
  });

  describe('attaches invoices to their clients', () => {
    const twins = [
      { name: 'Twin', email: 'first@test', projects: [] },
      { name: 'Twin', email: 'second@test', projects: [] },
    ];
    const invoice = (number: string, extra: Record<string, unknown>) => ({
      number, issueDate: '2026-01-01T00:00:00.000Z', dueDate: '2026-01-15T00:00:00.000Z',
      periodStart: '2025-12-01T00:00:00.000Z', periodEnd: '2026-01-01T00:00:00.000Z', ...extra,
    });
    const emailOfClient = (store: Store, number: string) => {
      const clientId = store.invoices.find((candidate) => candidate.number === number)?.clientId;
      return store.clients.find((client) => client.id === clientId)?.email;
    };

    it.each([
      { case: 'by position when the names are the same', extra: { client: 'Twin', clientIndex: 1 }, email: 'second@test' },
      { case: 'by name, to the first of that name, without a position', extra: { client: 'Twin' }, email: 'first@test' },
      { case: 'by name when the position points nowhere', extra: { client: 'Twin', clientIndex: 7 }, email: 'first@test' },
    ])('$case', ({ extra, email }) => {
      const { store } = readBackup(handMade({ clients: twins, invoices: [invoice('A-1', extra)] }), now);
      expect(emailOfClient(store, 'A-1')).toBe(email);
    });

    it('leaves out an invoice whose client was deleted, and its entries come back unbilled', () => {
      const clients = [{ name: 'Acme', projects: [{ name: 'Site', entries: [{ start: '2025-12-01T09:00:00.000Z', end: '2025-12-01T10:00:00.000Z', invoiceNumber: 'GONE-1', billedRateCents: 5000 }] }] }];
      const restored = readBackup(handMade({ clients, invoices: [invoice('GONE-1', { client: '' })] }), now);
      expect(restored.store.invoices).toEqual([]);
      expect(restored.store.entries[0]).not.toHaveProperty('invoiceId');
      expect(restored.store.entries[0]).not.toHaveProperty('billedRateCents');
      expect(restored).toMatchObject({ unlinked: 1, invoiceCount: 0 });
    });

    it('keeps one invoice of each number, the later one, and bills its entries on it', () => {
      const clients = [{ name: 'Acme', projects: [{ name: 'Site', entries: [{ start: '2025-12-01T09:00:00.000Z', end: '2025-12-01T10:00:00.000Z', invoiceNumber: 'A-1' }] }] }];
      const restored = readBackup(handMade({ clients, invoices: [invoice('A-1', { client: 'Acme', notes: 'first' }), invoice('A-1', { client: 'Acme', notes: 'second' })] }), now);
      expect(restored.store.invoices.map((kept) => kept.notes)).toEqual(['second']);
      expect(restored.invoiceCount).toBe(1);
      // A billed entry without a frozen rate takes its project's rate (the client's 0 here).
      expect(restored.store.entries[0]).toMatchObject({ invoiceId: restored.store.invoices[0].id, billedRateCents: 0 });
    });
  });

  it.each([
    { status: undefined, wasIssued: undefined, expected: { status: 'draft', wasIssued: false } },
    { status: 'sent', wasIssued: undefined, expected: { status: 'sent', wasIssued: true } },
    { status: 'paid', wasIssued: undefined, expected: { status: 'paid', wasIssued: true } },
    { status: 'draft', wasIssued: true, expected: { status: 'draft', wasIssued: true } },
  ])('an invoice with status $status and wasIssued $wasIssued comes back as $expected.status', ({ status, wasIssued, expected }) => {
    const invoice = { number: 'A-1', client: 'Acme', status, wasIssued, issueDate: '2026-01-01T00:00:00Z', dueDate: '2026-01-02T00:00:00Z', periodStart: '2025-12-01T00:00:00Z', periodEnd: '2026-01-01T00:00:00Z' };
    const { store } = readBackup(handMade({ clients: [{ name: 'Acme' }], invoices: [invoice] }), now);
    expect(store.invoices[0]).toMatchObject(expected);
  });

  it('gives fields a backup leaves out their defaults, and fields of the wrong type that carry no amount too', () => {
    const backup = handMade({
      profile: { name: 'Me', nextInvoiceNumber: 'seven', invoicePrefix: {}, roundingMinutes: -5, paperSize: 'banana' },
      templates: [{ id: 'T', name: 'Plain', title: [] }],
      clients: [{ name: 'Acme', projects: [{ name: 'Site', isArchived: 'no', entries: [{ start: '2025-12-01T09:00:00Z', end: '2025-12-01T10:00:00Z', billedRateCents: 100 }] }] }],
      invoices: [
        {
          number: 'INV-2025-004', client: 'Acme', status: 'sent', issueDate: '2026-01-01T00:00:00Z', dueDate: '2026-01-02T00:00:00Z', periodStart: '2025-12-01T00:00:00Z', periodEnd: '2026-01-01T00:00:00Z',
          billTo: { name: 'Acme', address: 'Road 1', email: 5 },
          business: { name: 'Me then', invoicePrefix: {}, roundingMinutes: -5, paperSize: 'banana' },
          template: { title: [] },
        },
      ],
    });
    const { store } = readBackup(backup, now);
    const profile = defaultStore().profile;
    expect(store.profile).toEqual({ ...profile, name: 'Me', nextInvoiceNumber: 5 });
    expect(store.templates).toEqual([makeTemplate('T', 'Plain')]);
    expect(store.clients[0]).toMatchObject({ email: '', address: '', currencyCode: 'USD', hourlyRateCents: 0, createdAt: now });
    expect(store.projects[0]).toMatchObject({ colorHex: '#4F7CFF', isArchived: false });
    // An entry on no invoice has no frozen rate.
    expect(store.entries[0]).toEqual({ id: store.entries[0].id, projectId: store.projects[0].id, start: iso('2025-12-01T09:00:00Z'), end: iso('2025-12-01T10:00:00Z'), notes: '' });
    expect(store.invoices[0]).toMatchObject({
      taxRateBasisPoints: 0, roundingMinutes: 6, notes: '', showsEntryDetails: true, currencyCode: '', roundsToCurrencyUnit: false,
      roundsHalfCentsExactly: false, extraLines: [], discountKind: 'none', discountValue: 0, reference: '', templateID: '',
      billToSnapshot: { name: 'Acme', address: 'Road 1', email: '', taxID: '' },
      businessSnapshot: { ...profile, name: 'Me then' },
      templateSnapshot: makeTemplate('classic', 'Classic'),
    });
    expect(store.invoices[0]).not.toHaveProperty('paidAt');
    // The restored document is written like any other.
    expect(() => toStoredText(store)).not.toThrow();
  });

  it('falls back to the built-in templates when the backup has none', () => {
    expect(readBackup(handMade({ templates: [] }), now).store.templates.map((template) => template.id)).toEqual(['classic', 'modern', 'summary', 'formal']);
  });

  const dated = { issueDate: '2026-01-01T00:00:00Z', dueDate: '2026-01-02T00:00:00Z', periodStart: '2025-12-01T00:00:00Z', periodEnd: '2026-01-01T00:00:00Z' };
  const withInvoice = (fields: Record<string, unknown>) => handMade({ clients: [{ name: 'Acme' }], invoices: [{ number: 'A-7', client: 'Acme', ...dated, ...fields }] });
  const withEntry = (entry: Record<string, unknown>) => handMade({ clients: [{ name: 'Acme', projects: [{ name: 'Site', entries: [entry] }] }] });
  const notBackup = "This file isn't an Ombravel backup.";
  const wrongValue = (detail: string) => `This backup has a value Ombravel can't read (${detail}), so nothing was restored.`;

  it.each([
    { case: 'text that is not JSON', text: 'hello', message: notBackup },
    { case: 'a list', text: '[]', message: notBackup },
    { case: 'null', text: 'null', message: notBackup },
    { case: 'no clients', text: '{"invoices": []}', message: notBackup },
    { case: 'clients that are not a list', text: '{"clients": {}, "invoices": []}', message: notBackup },
    { case: 'no invoices', text: '{"clients": []}', message: notBackup },
    { case: 'version 2', text: handMade({ version: 2 }), message: 'This backup was made by a newer version of Ombravel. Update Ombravel, then restore it.' },
    { case: 'an unreadable date', text: handMade({ exportedAt: 'yesterday' }), message: "This backup has a date Ombravel can't read: yesterday" },
    { case: 'a date that is not text', text: withInvoice({ paidAt: 12 }), message: "This backup has a date Ombravel can't read: 12" },
    { case: 'an entry without a start', text: withEntry({ end: '2026-01-01T00:00:00Z' }), message: 'This backup is incomplete (an entry without a start), so nothing was restored.' },
    { case: 'an invoice without an issue date', text: withInvoice({ issueDate: undefined }), message: 'This backup is incomplete (invoice A-7 without an issue date), so nothing was restored.' },
    { case: 'an invoice without a due date', text: withInvoice({ dueDate: undefined }), message: 'This backup is incomplete (invoice A-7 without a due date), so nothing was restored.' },
    { case: 'an invoice without a period end', text: withInvoice({ periodEnd: undefined }), message: 'This backup is incomplete (invoice A-7 without a period), so nothing was restored.' },
    { case: 'an invoice without a number', text: withInvoice({ number: undefined }), message: 'This backup is incomplete (an invoice without a number), so nothing was restored.' },
    { case: 'a client without a name', text: handMade({ clients: [{ name: ' ' }] }), message: 'This backup is incomplete (a client without a name), so nothing was restored.' },
    { case: 'a project without a name', text: handMade({ clients: [{ name: 'Acme', projects: [{}] }] }), message: 'This backup is incomplete (a project without a name), so nothing was restored.' },
    { case: 'a logo that is not Base64', text: handMade({ logo: 'not base64!' }), message: "This backup is incomplete (a logo Ombravel can't read), so nothing was restored." },
    { case: 'a client rate that is text', text: handMade({ clients: [{ name: 'Acme', hourlyRateCents: '120' }] }), message: wrongValue('client "Acme": the hourly rate is not a whole number of cents') },
    { case: 'an extra line price with a fraction', text: withInvoice({ extraLines: [{ description: 'Licence', quantityHundredths: 100, unitPriceCents: 12.5 }] }), message: wrongValue('invoice "A-7", extra line 1: the unit price is not a whole number of cents') },
    { case: 'a status out of its set', text: withInvoice({ status: 'void' }), message: wrongValue('invoice "A-7": the status is not "draft", "sent" or "paid"') },
    { case: 'a tax rate that is text', text: withInvoice({ taxRateBasisPoints: '19%' }), message: wrongValue('invoice "A-7": the tax rate is not a whole number of basis points') },
    {
      case: 'a billed rate that is text',
      text: handMade({ clients: [{ name: 'Acme', projects: [{ name: 'Site', entries: [{ start: '2025-12-01T09:00:00.000Z', end: '2025-12-01T10:00:00.000Z', invoiceNumber: 'A-7', billedRateCents: 'ninety' }] }] }], invoices: [{ number: 'A-7', client: 'Acme', ...dated }] }),
      message: wrongValue('entry starting 2025-12-01T09:00:00.000Z: the billed rate is not a whole number of cents'),
    },
  ])('refuses $case', ({ text, message }) => {
    expect(() => readBackup(text, now)).toThrow(new BackupError(message));
  });

  it('never fails with anything but a BackupError', () => {
    const expectOnlyBackupErrors = (text: string) => {
      try {
        const { store } = readBackup(text, now);
        toStoredText(store);
      } catch (failure) {
        if (!(failure instanceof BackupError)) throw failure;
      }
    };
    const anyValue = fc.jsonValue();
    const entryLike = fc.dictionary(fc.constantFrom('start', 'end', 'notes', 'invoiceNumber', 'billedRateCents', 'billedProjectName'), anyValue);
    const projectLike = fc.record({ name: fc.oneof(fc.string(), anyValue), entries: fc.oneof(fc.array(entryLike), anyValue) }, { requiredKeys: [] });
    const clientLike = fc.record({ name: fc.oneof(fc.string(), anyValue), hourlyRateCents: anyValue, projects: fc.oneof(fc.array(projectLike), anyValue) }, { requiredKeys: [] });
    const invoiceLike = fc.dictionary(
      fc.constantFrom('number', 'client', 'clientIndex', 'status', 'issueDate', 'dueDate', 'periodStart', 'periodEnd', 'paidAt', 'billTo', 'extraLines', 'business', 'template'),
      fc.oneof(anyValue, fc.constant('2026-01-01T00:00:00Z'), fc.nat({ max: 3 })),
    );
    const backupLike = fc.record(
      { version: anyValue, exportedAt: anyValue, profile: anyValue, templates: anyValue, logo: anyValue, clients: fc.array(fc.oneof(clientLike, anyValue)), invoices: fc.array(fc.oneof(invoiceLike, anyValue)) },
      { requiredKeys: ['clients', 'invoices'] },
    );
    fc.assert(fc.property(fc.string(), expectOnlyBackupErrors));
    fc.assert(fc.property(anyValue, (value) => expectOnlyBackupErrors(JSON.stringify(value))));
    fc.assert(fc.property(backupLike, (value) => expectOnlyBackupErrors(JSON.stringify(value))));
  });
});
