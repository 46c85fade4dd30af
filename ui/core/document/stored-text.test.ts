import fc from 'fast-check';
import { describe, expect, it } from 'vitest';
import expectedText from '../fixtures/stored-store.json?raw';
import { defaultStore, normaliseStore } from './store';
import { clientFields, type Store } from './store-types';
import { canonicalJson, sameValue, toStoredText, withTimer } from './stored-text';

/** A document with every kind of record, its fields deliberately out of order. */
const scrambled = {
  timer: { away: [{ end: 1773480600000, start: 1773480000000 }], heartbeat: 1773482400000, paused: true },
  settings: {
    endOfDayLastSent: 1773421200000,
    untrackedHidden: [1773400000000],
    appearance: 'dark',
    hideGettingStarted: true,
  },
  invoices: [
    {
      templateSnapshot: { footer: 'Danke', id: 'formal', name: 'Formal', title: 'Rechnung', typeface: 'serif' },
      vatExemptionText: 'Steuerschuldnerschaft des Leistungsempfängers',
      vatTreatment: 'AE',
      billToSnapshot: { country: 'AT', city: 'Wien', postcode: '1010', street: 'Ring 1', taxID: 'ATU1', email: 'ap@acme.example', address: 'Ring 1\n1010 Wien', name: 'Acme GmbH' },
      businessSnapshot: { taxID: 'DE123', name: 'Studio Süd', paperSize: 'a4' },
      extraLines: [{ unitPriceCents: 4500, quantityHundredths: 150, description: 'Licence "Pro"', id: 'L1', sku: 'X' }],
      paidAt: 1773500000000,
      status: 'paid',
      wasIssued: true,
      periodEnd: 1772323200000,
      periodStart: 1769904000000,
      dueDate: 1773619200000,
      issueDate: 1772409600000,
      clientId: 'C1',
      number: 'INV-2026-004',
      id: 'I1',
      approvedBy: 'Ana',
    },
  ],
  entries: [
    { notes: 'Running', start: 1773480000000, projectId: 'P1', id: 'E2' },
    {
      billedProjectName: 'Website',
      billedRateCents: 9000,
      invoiceId: 'I1',
      end: 1770001800000,
      start: 1770000000000,
      projectId: 'P1',
      id: 'E1',
    },
  ],
  projects: [{ budgetHours: 40, rateOverrideCents: 9000, name: 'Website', clientId: 'C1', id: 'P1' }],
  clients: [
    {
      eInvoicing: true,
      electronicAddress: 'ap@acme.example',
      taxID: 'ATU1',
      street: 'Ring 1',
      city: 'Wien',
      postcode: '1010',
      country: 'AT',
      defaultTemplateID: 'formal',
      taxBasisPoints: 2000,
      dueDays: 30,
      name: 'Acme GmbH',
      id: 'C1',
      zeta: { b: 1, a: [null] },
      currencyCode: 'EUR',
    },
  ],
  templates: [{ accentHex: '#11866F', name: 'Mine', id: 'T1' }],
  profile: { electronicAddress: '0204:991-1', phone: '+49 89 1', street: 'Weg 2', city: 'München', postcode: '80331', country: 'DE', numberingYear: 2026, paperSize: 'a4', name: 'Studio Süd', address: 'Weg 2\n80331 München' },
  version: 1,
  unknownTopLevel: true,
};

describe('toStoredText', () => {
  const created = Date.UTC(2026, 0, 5);

  it('writes known fields in their fixed order, then unknown ones, indented by two spaces', () => {
    expect(toStoredText(normaliseStore(scrambled, created))).toBe(expectedText.trimEnd());
  });

  it('reads back to the same text', () => {
    expect(toStoredText(normaliseStore(JSON.parse(expectedText), 0))).toBe(expectedText.trimEnd());
  });

  it('leaves out optional fields without value and the unknown fields of the timer', () => {
    const store = defaultStore();
    store.entries.push({ id: 'E', projectId: 'P', start: 1, end: undefined, notes: '' });
    store.timer = { away: [] };
    Object.assign(store.timer, { paused: true });
    const text = toStoredText(store);
    expect(text).not.toContain('"end"');
    expect(text).not.toContain('paused');
    expect(text).toContain('"timer": {\n    "away": []\n  }');
  });

  it('replaces half an emoji so strict JSON readers accept the text', () => {
    const store = defaultStore();
    store.entries.push({ id: 'E', projectId: 'P', start: 1, end: 2, notes: 'cut \uD83D|\uDE00 here, 😀 whole, \\ud800 typed' });
    const text = toStoredText(store);
    expect(text).not.toMatch(/(^|[^\\])(\\\\)*\\ud[89a-f]/);
    expect(JSON.parse(text).entries[0].notes).toBe('cut \uFFFD|\uFFFD here, 😀 whole, \\ud800 typed');
  });

  it('keeps unknown record fields of any name and value through a save and load', () => {
    const completed = { id: 'C', name: 'Acme', email: '', address: '', currencyCode: 'USD', hourlyRateCents: 10000, createdAt: 1 };
    const extras = fc.dictionary(
      fc.string().filter((key) => !clientFields.includes(key)),
      fc.jsonValue(),
    );
    fc.assert(
      fc.property(extras, (fields) => {
        const loaded = { clients: [{ ...fields, id: 'C', name: 'Acme' }] };
        const client = normaliseStore(JSON.parse(toStoredText(normaliseStore(loaded, 1))), 2).clients[0];
        expect(sameValue(client, { ...fields, ...completed })).toBe(true);
      }),
    );
  });
});

describe('canonicalJson', () => {
  it('sorts fields at every depth by UTF-16 code units and keeps list order', () => {
    const value = { b: [{ z: 1, y: 2 }, 3], 9: true, 10: false, a: { é: 1, B: 2, e: 3 }, skip: undefined };
    expect(canonicalJson(value)).toBe('{"10":false,"9":true,"a":{"B":2,"e":3,"é":1},"b":[{"y":2,"z":1},3]}');
  });

  it('writes the same data as JSON does, for any JSON value', () => {
    fc.assert(
      fc.property(fc.jsonValue(), (value) => {
        expect(JSON.parse(canonicalJson(value))).toEqual(JSON.parse(JSON.stringify(value)));
      }),
    );
  });
});

describe('sameValue', () => {
  it.each<[string, unknown, unknown, boolean]>([
    ['the same fields in another order', { a: 1, b: { c: [1, 2], d: 'x' } }, { b: { d: 'x', c: [1, 2] }, a: 1 }, true],
    ['a field left undefined and one left out', { a: 1, b: undefined }, { a: 1 }, true],
    ['empty text and an absent field', { a: 1, notes: '' }, { a: 1 }, false],
    ['lists in another order', [1, 2], [2, 1], false],
    ['null and an absent field', { a: null }, {}, false],
    ['two absent values', undefined, undefined, true],
    ['an absent value and null', undefined, null, false],
  ])('compares %s', (_, a, b, same) => {
    expect(sameValue(a, b)).toBe(same);
  });

  it('ignores the order of fields in any JSON value', () => {
    const reversed = (value: unknown): unknown => {
      if (Array.isArray(value)) return value.map(reversed);
      if (typeof value !== 'object' || value === null) return value;
      return Object.fromEntries(Object.entries(value).reverse().map(([key, field]) => [key, reversed(field)]));
    };
    fc.assert(fc.property(fc.jsonValue(), (value) => sameValue(value, reversed(value))));
  });
});

describe('withTimer', () => {
  it('rewrites the timer as toStoredText does, and only in a text that ends with it', () => {
    const store: Store = { ...defaultStore(), timer: { heartbeat: 1, away: [] } };
    const timer = { heartbeat: 2, away: [{ start: 1, end: 2 }] };
    expect(withTimer(toStoredText(store), timer)).toBe(toStoredText({ ...store, timer }));
    expect(withTimer(JSON.stringify({ timer: store.timer, ...defaultStore() }, null, 2), timer)).toBeUndefined();
    expect(withTimer(toStoredText(defaultStore()), timer)).toBeUndefined();
  });
});
