// Invoices for the e-invoice tests, and a reader for the XML they give.

import { at, entry } from '../../fixtures/work-store';
import { defaultStore } from '../../document/store';
import type { Invoice, Store } from '../../document/store-types';

/**
 * A German studio billing Beta GmbH in Berlin for "Logo" (120.00/h) and "Website"
 * (90.00/h), with everything an XRechnung needs. The draft "inv" holds no entries.
 */
export function eInvoiceStore(): Store {
  const store = defaultStore();
  Object.assign(store.profile, {
    name: 'Studio Süd',
    address: 'Weg 2\n80331 München',
    taxID: 'DE 123 456 789',
    email: 'mail@studio.example',
    phone: '+49 89 123456',
    country: 'DE',
    postcode: '80331',
    city: 'München',
    street: 'Weg 2',
    electronicAddress: 'rechnung@studio.example',
    paymentInstructions: 'Please transfer to IBAN de89 3704 0044 0532 0130 00, BIC COBADEFFXXX.',
  });
  store.clients = [
    {
      id: 'beta',
      name: 'Beta GmbH',
      email: 'ap@beta.example',
      address: 'Hauptstr. 1\n10115 Berlin',
      currencyCode: 'EUR',
      hourlyRateCents: 12000,
      createdAt: 0,
      country: 'DE',
      postcode: '10115',
      city: 'Berlin',
      street: 'Hauptstr. 1',
      taxID: 'DE 987 654 321',
      electronicAddress: '0204:991-12345-67',
      eInvoicing: true,
    },
  ];
  store.projects = [
    { id: 'logo', clientId: 'beta', name: 'Logo', colorHex: '#8B7CFF', isArchived: false },
    { id: 'web', clientId: 'beta', name: 'Website', colorHex: '#4F7CFF', isArchived: false, rateOverrideCents: 9000 },
  ];
  store.invoices = [
    {
      id: 'inv',
      number: 'RE-2026-001',
      clientId: 'beta',
      issueDate: at('2026-03-02T00:00'),
      dueDate: at('2026-03-16T00:00'),
      periodStart: at('2026-02-01T00:00'),
      periodEnd: at('2026-03-01T00:00'),
      taxRateBasisPoints: 1900,
      status: 'draft',
      roundingMinutes: 1,
      notes: '',
      showsEntryDetails: true,
      currencyCode: '',
      roundsToCurrencyUnit: false,
      roundsHalfCentsExactly: true,
      wasIssued: false,
      extraLines: [],
      discountKind: 'none',
      discountValue: 0,
      reference: '',
      templateID: '',
    },
  ];
  return store;
}

/** The store with entries on "inv": 1.5 h of Logo and 20 minutes of Website; `changes` go onto the invoice. */
export function billedStore(changes: Partial<Invoice> = {}): Store {
  const store = eInvoiceStore();
  store.entries = [
    entry('logo', '2026-02-03T09:00', '2026-02-03T10:30', { invoiceId: 'inv' }),
    entry('web', '2026-02-04T09:00', '2026-02-04T09:20', { invoiceId: 'inv' }),
  ];
  Object.assign(store.invoices[0], changes);
  return store;
}

export const RAM = 'urn:un:unece:uncefact:data:standard:ReusableAggregateBusinessInformationEntity:100';

/** The XML read by the DOM's own parser; the tests that call it run in jsdom. */
export function parseXml(xml: string): Document {
  const document = new DOMParser().parseFromString(xml, 'application/xml');
  const error = document.getElementsByTagName('parsererror')[0];
  if (error) throw new Error(`Not well-formed: ${error.textContent}`);
  return document;
}

/** The texts of every ram element of the name, in document order. */
export function texts(within: Document | Element, name: string): string[] {
  return [...within.getElementsByTagNameNS(RAM, name)].map((node) => node.textContent ?? '');
}

/** The text of the one ram element of the name inside `within`. */
export function text(within: Document | Element, name: string): string {
  const found = texts(within, name);
  if (found.length !== 1) throw new Error(`${found.length} ${name} elements`);
  return found[0];
}

/** An amount of the XML in cents; it must have at most two decimals. */
export function cents(amount: string): number {
  const match = /^(-?)(\d+)(?:\.(\d{1,2}))?$/.exec(amount);
  if (!match) throw new Error(`Not an amount: ${amount}`);
  const value = Number(match[2]) * 100 + Number((match[3] ?? '').padEnd(2, '0'));
  return match[1] ? -value : value;
}
