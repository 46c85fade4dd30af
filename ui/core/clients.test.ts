import { afterEach, describe, expect, it, vi } from 'vitest';
import {
  canDeleteClient,
  checkClientForm,
  clientForm,
  currencyChoices,
  currencyLabeller,
  defaultTermsText,
  deleteClient,
  deleteOrArchiveProject,
  entryRate,
  projectRate,
  saveClient,
  type ClientForm,
} from './clients';
import { UserError } from './errors';
import { billed, entry, workStore } from './fixtures/work-store';
import type { Invoice, Store } from './store-types';

const now = Date.UTC(2026, 2, 10, 9);

function invoiceFor(clientId: string): Invoice {
  return {
    id: 'inv', number: 'INV-1', clientId, issueDate: now, dueDate: now, periodStart: now, periodEnd: now,
    taxRateBasisPoints: 0, status: 'draft', roundingMinutes: 6, notes: '', showsEntryDetails: true, currencyCode: '',
    roundsToCurrencyUnit: true, roundsHalfCentsExactly: true, wasIssued: false, extraLines: [], discountKind: 'none',
    discountValue: 0, reference: '', templateID: '',
  };
}

describe('projectRate and entryRate', () => {
  it.each([
    ['an override of 0', { rateOverrideCents: 0 }, 0],
    ['an override', { rateOverrideCents: 15000 }, 15000],
    ['no override', {}, 10000],
    ['a missing client', { clientId: 'gone' }, 0],
  ])('a project with %s bills at %d', (_, fields, rate) => {
    const store = workStore();
    const project = { ...store.projects[0], ...fields };
    expect(projectRate(store, project)).toBe(rate);
  });

  it('is 0 without a project', () => {
    expect(projectRate(workStore(), undefined)).toBe(0);
    expect(entryRate(workStore(), entry('gone', '2026-03-10T09:00', '2026-03-10T10:00'))).toBe(0);
  });

  it('follows the project until the rate is frozen on an invoice', () => {
    const store = workStore();
    const web = store.projects[0];
    const open = entry('web', '2026-03-10T09:00', '2026-03-10T10:00');
    web.rateOverrideCents = 0;
    expect(entryRate(store, open)).toBe(0);
    delete web.rateOverrideCents;
    expect(entryRate(store, open)).toBe(10000);
    expect(entryRate(store, billed('web', '2026-03-10T09:00', '2026-03-10T10:00'))).toBe(9000);
  });
});

describe('deleteOrArchiveProject', () => {
  it('deletes a project without invoiced time together with its entries', () => {
    const store = workStore();
    store.entries = [
      entry('web', '2026-03-09T09:00', '2026-03-09T10:00'),
      entry('web', '2026-03-09T11:00', '2026-03-09T12:00'),
      entry('logo', '2026-03-09T12:00', '2026-03-09T13:00', { id: 'other' }),
      entry('web', '2026-03-10T09:00'),
    ];
    store.timer = { away: [] };
    expect(deleteOrArchiveProject(store, store.projects[0])).toBe(false);
    expect(store.projects.map((project) => project.id)).toEqual(['logo', 'old']);
    expect(store.entries.map((kept) => kept.id)).toEqual(['other']);
    expect(store.timer).toBeUndefined();
  });

  it('archives a project with invoiced time and keeps every entry', () => {
    const store = workStore();
    store.entries = [billed('web', '2026-03-09T09:00', '2026-03-09T10:00'), entry('web', '2026-03-09T11:00', '2026-03-09T12:00')];
    const entries = structuredClone(store.entries);
    expect(deleteOrArchiveProject(store, store.projects[0])).toBe(true);
    expect(store.projects[0].isArchived).toBe(true);
    expect(store.entries).toEqual(entries);
  });
});

describe('deleteClient', () => {
  it('removes the client, its projects and their entries, and the timer of its running entry', () => {
    const store = workStore();
    store.entries = [entry('web', '2026-03-09T09:00', '2026-03-09T10:00'), entry('old', '2026-03-10T09:00'), entry('logo', '2026-03-09T11:00', '2026-03-09T12:00', { id: 'kept' })];
    store.timer = { heartbeat: now, away: [] };
    deleteClient(store, store.clients[0]);
    expect(store.clients.map((client) => client.id)).toEqual(['beta']);
    expect(store.projects.map((project) => project.id)).toEqual(['logo']);
    expect(store.entries.map((kept) => kept.id)).toEqual(['kept']);
    expect(store.timer).toBeUndefined();
  });

  it.each<[string, (store: Store) => void]>([
    ['an invoice', (store) => store.invoices.push(invoiceFor('acme'))],
    ['invoiced time', (store) => store.entries.push(billed('old', '2026-03-09T09:00', '2026-03-09T10:00'))],
  ])('is refused while the client has %s, changing nothing', (_, arrange) => {
    const store = workStore();
    arrange(store);
    const before = structuredClone(store);
    expect(canDeleteClient(store, store.clients[0])).toBe(false);
    expect(() => deleteClient(store, store.clients[0])).toThrow(new UserError('Acme has invoices. Delete its invoices first.'));
    expect(store).toEqual(before);
  });

  it('is possible again once the only invoice is deleted and has released its entries', () => {
    const store = workStore();
    store.invoices.push(invoiceFor('acme'));
    store.entries.push(billed('web', '2026-03-09T09:00', '2026-03-09T10:00'));
    store.invoices = [];
    delete store.entries[0].invoiceId;
    delete store.entries[0].billedRateCents;
    deleteClient(store, store.clients[0]);
    expect(store.clients.map((client) => client.id)).toEqual(['beta']);
    expect(store.entries).toEqual([]);
  });
});

describe('currencyChoices', () => {
  afterEach(() => vi.restoreAllMocks());

  it('lists what Intl supports and keeps a stored code it does not know', () => {
    expect(currencyChoices()).toEqual(expect.arrayContaining(['EUR', 'JPY', 'USD']));
    expect(currencyChoices('XYZ1')).toContain('XYZ1');
    expect(currencyChoices('EUR')).toEqual(currencyChoices());
  });

  it('falls back to three codes when Intl cannot list them', () => {
    vi.spyOn(Intl, 'supportedValuesOf').mockImplementation(() => {
      throw new RangeError('unsupported');
    });
    expect(currencyChoices()).toEqual(['USD', 'EUR', 'GBP']);
  });
});

describe('currencyLabeller', () => {
  it.each([
    ['a known code with its name', 'EUR', 'EUR — Euro'],
    ['a well-formed code without a name alone', 'XYZ', 'XYZ'],
    ['a code Intl rejects alone', 'XYZ1', 'XYZ1'],
    ['an empty code alone', '', ''],
  ])('shows %s', (_, code, label) => {
    expect(currencyLabeller('en-US')(code)).toBe(label);
  });
});

describe('client dialog', () => {
  const form = (fields: Partial<ClientForm> = {}): ClientForm => ({ ...clientForm(workStore(), undefined, 'US'), name: 'Gamma', ...fields });

  it('starts a new client from the region and the profile', () => {
    const store = workStore();
    expect(clientForm(store, undefined, 'DE')).toEqual({
      name: '', email: '', address: '', currencyCode: 'EUR', rate: '100', customTerms: false, dueDays: '14', tax: '0',
      templateId: 'classic', invoiceLanguage: 'en', eInvoicing: false, country: '', postcode: '', city: '', street: '', taxID: '', electronicAddress: '',
    });
    Object.assign(store.clients[1], { dueDays: 30, taxBasisPoints: 1900, defaultTemplateID: 'modern', hourlyRateCents: 12050, invoiceLanguage: 'fr' });
    expect(clientForm(store, store.clients[1])).toMatchObject({
      name: 'Beta', currencyCode: 'EUR', rate: '120.50', customTerms: true, dueDays: '30', tax: '19', templateId: 'modern', invoiceLanguage: 'fr',
    });
  });

  it('shows the profile terms while custom terms are off', () => {
    const { profile } = workStore();
    Object.assign(profile, { defaultDueDays: 30, taxLabel: 'VAT', defaultTaxBasisPoints: 825 });
    expect(defaultTermsText(profile)).toBe('Defaults: due in 30 days · VAT 8.25%');
    profile.defaultDueDays = 1;
    expect(defaultTermsText(profile)).toBe('Defaults: due in 1 day · VAT 8.25%');
  });

  it.each([
    ['acme', 'its own name in another case', undefined],
    ['  Beta ', "another client's name with spaces", 'A client with this name already exists.'],
    ['BETA', "another client's name in capitals", 'A client with this name already exists.'],
    ['Acme Ltd', 'a new name', undefined],
  ])('renaming Acme to %j (%s) shows %j', (name, _, error) => {
    const check = checkClientForm(workStore(), 'acme', form({ name }));
    expect(check.errors.name).toBe(error);
    expect(check.values?.name).toBe(error ? undefined : name.trim());
  });

  it('refuses a new client named like an existing one', () => {
    expect(checkClientForm(workStore(), undefined, form({ name: 'acme' })).errors.name).toBe('A client with this name already exists.');
  });

  it.each<[Partial<ClientForm>, Record<string, string>, boolean]>([
    [{ name: '  ' }, {}, false],
    [{ rate: '120,50' }, {}, true],
    [{ rate: '' }, { rate: 'Enter a number like 120 or 120.50' }, false],
    [{ rate: '-5' }, { rate: 'Enter a number like 120 or 120.50' }, false],
    [{ customTerms: true, dueDays: '0', tax: '' }, {}, true],
    [{ customTerms: true, dueDays: '120' }, {}, true],
    [{ customTerms: true, dueDays: '121' }, { dueDays: 'Enter a whole number of days, 0 to 120' }, false],
    [{ customTerms: true, dueDays: '1.5' }, { dueDays: 'Enter a whole number of days, 0 to 120' }, false],
    [{ customTerms: true, tax: '101' }, {}, false],
    [{ customTerms: false, dueDays: 'x', tax: 'x' }, {}, true],
    [{ eInvoicing: true, country: ' fr ', electronicAddress: '0204:991-12345-67' }, {}, true],
    [{ eInvoicing: true, country: 'France' }, { country: 'Enter a two-letter country code such as FR' }, false],
    [{ eInvoicing: true, country: 'EU' }, { country: 'Enter a two-letter country code such as FR' }, false],
    [
      { eInvoicing: true, electronicAddress: 'acme.test' },
      { electronicAddress: 'Enter an e-mail address, or a scheme code and an identifier such as 0204:991-12345-67' },
      false,
    ],
    [{ eInvoicing: false, country: 'France', electronicAddress: 'x' }, {}, true],
  ])('with %j shows %j and can save: %s', (fields, errors, canSave) => {
    const check = checkClientForm(workStore(), undefined, form(fields));
    expect(check.errors).toEqual(errors);
    expect(check.values !== undefined).toBe(canSave);
  });

  it('writes terms, template and invoice language only where they differ from the defaults', () => {
    const store = workStore();
    const client = store.clients[0] as (typeof store.clients)[0] & { tag?: string };
    Object.assign(client, { dueDays: 30, taxBasisPoints: 1900, defaultTemplateID: 'modern', invoiceLanguage: 'de', tag: 'kept' });
    const { values } = checkClientForm(store, 'acme', { ...clientForm(store, client), name: ' Acme Inc ', customTerms: false, templateId: 'classic', invoiceLanguage: 'en' });
    expect(saveClient(store, 'acme', values!, now)).toEqual({
      id: 'acme', name: 'Acme Inc', email: 'billing@acme.test', address: '', currencyCode: 'USD', hourlyRateCents: 10000,
      createdAt: 0, tag: 'kept',
    });
  });

  it('gives a new client an id, the creation time, its own terms and its language', () => {
    const store = workStore();
    const { values } = checkClientForm(store, undefined, form({ customTerms: true, dueDays: '7', tax: '8,5', templateId: 'formal', currencyCode: 'XYZ1', invoiceLanguage: 'pt' }));
    const client = saveClient(store, undefined, values!, now);
    expect(client).toEqual({
      id: expect.stringMatching(/^[0-9A-F-]{36}$/), name: 'Gamma', email: '', address: '', currencyCode: 'XYZ1',
      hourlyRateCents: 10000, createdAt: now, dueDays: 7, taxBasisPoints: 850, defaultTemplateID: 'formal', invoiceLanguage: 'pt',
    });
    expect(store.clients).toHaveLength(3);
  });

  it('writes the e-invoice details while e-invoicing is on and keeps them untouched while it is off', () => {
    const store = workStore();
    const client = store.clients[0];
    Object.assign(client, { city: 'Lyon', postcode: '69001' });
    const details = { country: ' fr', postcode: '', city: ' Paris ', street: '1 rue de la Paix', taxID: 'FR 12 345678901', electronicAddress: 'ap@acme.test' };
    const on = checkClientForm(store, 'acme', { ...clientForm(store, client), eInvoicing: true, ...details }).values!;
    expect(saveClient(store, 'acme', on, now)).toMatchObject({
      eInvoicing: true, country: 'FR', city: 'Paris', street: '1 rue de la Paix', taxID: 'FR 12 345678901', electronicAddress: 'ap@acme.test',
    });
    expect(client).not.toHaveProperty('postcode');

    const off = checkClientForm(store, 'acme', { ...clientForm(store, client), eInvoicing: false, city: 'Nice' }).values!;
    saveClient(store, 'acme', off, now);
    expect(client).not.toHaveProperty('eInvoicing');
    expect(client).toMatchObject({ country: 'FR', city: 'Paris' });
  });

  it('saves nothing for a client deleted meanwhile', () => {
    const store = workStore();
    const { values } = checkClientForm(store, 'gone', form());
    expect(saveClient(store, 'gone', values!, now)).toBeUndefined();
    expect(store).toEqual(workStore());
  });
});
