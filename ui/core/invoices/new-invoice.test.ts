import { describe, expect, it } from 'vitest';
import { at, entry, workStore } from '../fixtures/work-store';
import type { Store } from '../document/store-types';
import { chooseClient, emptyForm, initialClientId, newInvoicePreview, type NewInvoiceForm } from './new-invoice';
import { makeTemplate } from './templates';

// Wednesday 11 March 2026; in the tests' locale weeks start on Monday or Sunday, so the
// fixtures stay clear of week boundaries: last week holds 3 March, this week 10 March.
const now = at('2026-03-11T10:00');

function formFor(store: Store, clientId: string, straightToCustom = false): NewInvoiceForm {
  const form = emptyForm(now);
  chooseClient(store, form, clientId, now, straightToCustom);
  return form;
}

describe('the New Invoice dialog', () => {
  it('starts with the given client, else the first by name with unbilled time, else the first by name', () => {
    const store = workStore();
    expect(initialClientId(store, undefined, now)).toBe('acme');
    store.entries = [entry('logo', '2026-03-03T09:00', '2026-03-03T10:00')];
    expect(initialClientId(store, undefined, now)).toBe('beta');
    expect(initialClientId(store, 'acme', now)).toBe('acme');
    store.clients = [];
    expect(initialClientId(store, undefined, now)).toBe('');
  });

  it('picks the first preset holding unbilled time, else a custom range from the oldest unbilled day to today', () => {
    const cases: [string, string, NewInvoiceForm['preset'], string?][] = [
      ['last week', '2026-03-04T09:00', 'lastWeek'],
      ['this week', '2026-03-10T09:00', 'thisWeek'],
      ['last month', '2026-02-10T09:00', 'lastMonth'],
      ['three months ago', '2025-12-10T09:00', 'custom', '2025-12-10'],
    ];
    for (const [name, start, preset, from] of cases) {
      const store = workStore();
      store.entries = [entry('web', start, start.replace('09:00', '10:00')), entry('web', '2026-03-11T09:00')];
      const form = formFor(store, 'acme');
      expect(form.preset, name).toBe(preset);
      if (from) expect([form.from, form.through], name).toEqual([from, '2026-03-11']);
    }
  });

  it('goes straight to the custom range for a client it was opened with, and keeps the period for a client without unbilled time', () => {
    const store = workStore();
    store.entries = [entry('web', '2026-03-04T09:00', '2026-03-04T10:00')];
    const form = formFor(store, 'acme', true);
    expect([form.preset, form.from, form.through]).toEqual(['custom', '2026-03-04', '2026-03-11']);
    form.preset = 'thisYear';
    chooseClient(store, form, 'beta', now);
    expect(form.preset).toBe('thisYear');
  });

  it('fills in the client’s tax rate (else the profile’s) and the client’s template', () => {
    const store = workStore();
    store.profile.defaultTaxBasisPoints = 825;
    store.templates.push(makeTemplate('mine', 'Mine'));
    store.clients[1].taxBasisPoints = 1900;
    store.clients[1].defaultTemplateID = 'mine';
    expect(formFor(store, 'acme')).toMatchObject({ taxText: '8.25', templateId: 'classic' });
    expect(formFor(store, 'beta')).toMatchObject({ taxText: '19', templateId: 'mine' });
  });

  it('previews exactly the lines and total the invoice gets, and refuses an unreadable rate or no time', () => {
    const store = workStore();
    store.profile.roundingMinutes = 15;
    store.entries = [
      entry('web', '2026-03-03T09:00', '2026-03-03T10:05'),
      entry('old', '2026-03-04T09:00', '2026-03-04T09:30'),
      entry('web', '2026-03-04T11:00', '2026-03-04T12:00', { invoiceId: 'other' }),
    ];
    const form = formFor(store, 'acme');
    form.taxText = '10';
    const preview = newInvoicePreview(store, form, now);
    expect(preview.lines.map((line) => [line.projectName, line.seconds, line.amountCents])).toEqual([
      ['Old site', 1800, 5000],
      ['Website', 4500, 12500],
    ]);
    expect([preview.totalCents, preview.taxBasisPoints, preview.canCreate]).toEqual([19250, 1000, true]);

    form.taxText = '';
    expect(newInvoicePreview(store, form, now)).toMatchObject({ taxBasisPoints: 0, totalCents: 17500, canCreate: true });
    form.taxText = '100.01';
    expect(newInvoicePreview(store, form, now)).toMatchObject({ taxBasisPoints: undefined, canCreate: false });
    form.taxText = '0';
    form.preset = 'thisWeek';
    expect(newInvoicePreview(store, form, now)).toMatchObject({ lines: [], canCreate: false });
    expect(newInvoicePreview(workStore(), { ...form, clientId: '' }, now)).toMatchObject({ client: undefined, canCreate: false });
  });

  it('tells when the running timer belongs to the chosen client', () => {
    const store = workStore();
    store.entries = [entry('logo', '2026-03-11T09:00')];
    const form = formFor(store, 'beta');
    expect(newInvoicePreview(store, form, now).timerRunsForClient).toBe(true);
    expect(newInvoicePreview(store, { ...form, clientId: 'acme' }, now).timerRunsForClient).toBe(false);
  });
});
