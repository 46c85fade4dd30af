import { afterEach, describe, expect, it, vi } from 'vitest';
import { defaultStore } from '../document/store';
import type { Client, Template } from '../document/store-types';
import {
  accentColors,
  builtInTemplates,
  clientDefaultTemplate,
  invoiceTitle,
  makeTemplate,
  selectTemplate,
  typefaceKey,
} from './templates';

describe('built-in templates', () => {
  it('are Classic, Modern, Summary and Formal, each differing from the defaults only as designed', () => {
    const defaults = makeTemplate('x', 'X');
    const differences = builtInTemplates().map((template) => {
      const changed = Object.entries(template).filter(([key, value]) => defaults[key as keyof Template] !== value);
      return Object.fromEntries(changed);
    });
    expect(differences).toEqual([
      { id: 'classic', name: 'Classic' },
      { id: 'modern', name: 'Modern', accentHex: '#6C5CE7', typeface: 'rounded', footer: 'Thank you for your business' },
      { id: 'summary', name: 'Summary', showsEntryDetails: false, accentHex: '#2F6FDB' },
      {
        id: 'formal',
        name: 'Formal',
        title: 'Tax Invoice',
        typeface: 'serif',
        terms: 'Payment is due by the date above. Please quote the invoice number with your payment.',
      },
    ]);
  });

  it('are new objects on every call', () => {
    const first = builtInTemplates();
    first[0].title = 'Changed';
    expect(builtInTemplates()[0].title).toBe('Invoice');
  });

  it('use the first accent colour, Ink, as the default accent', () => {
    expect(accentColors.map((color) => color.name)).toEqual([
      'Ink',
      'Violet',
      'Blue',
      'Teal',
      'Green',
      'Amber',
      'Red',
      'Pink',
    ]);
    expect(makeTemplate('x', 'X').accentHex).toBe(accentColors[0].hex);
  });
});

describe('selectTemplate', () => {
  const [classic, modern, summary] = builtInTemplates();
  const list = [modern, summary];

  it.each([
    ['a known id', 'summary', summary],
    ['an unknown id', 'deleted', modern],
    ['an empty id', '', modern],
    ['no id', undefined, modern],
  ])('resolves %s', (_, id, expected) => {
    expect(selectTemplate(list, id)).toBe(expected);
  });

  it('makes the next template the default once the first is deleted', () => {
    expect(selectTemplate(list.slice(1), '')).toBe(summary);
  });

  it('falls back to a new Classic for an empty list', () => {
    expect(selectTemplate([], 'modern')).toEqual(classic);
  });

  it("gives a client's named template, or the first when it names none or a deleted one", () => {
    const store = defaultStore();
    const client = (defaultTemplateID?: string): Client => ({
      id: 'C',
      name: 'Client',
      email: '',
      address: '',
      currencyCode: 'USD',
      hourlyRateCents: 10000,
      createdAt: 0,
      defaultTemplateID,
    });
    expect(clientDefaultTemplate(store, client('formal')).id).toBe('formal');
    expect(clientDefaultTemplate(store, client('deleted')).id).toBe('classic');
    expect(clientDefaultTemplate(store, client()).id).toBe('classic');
    expect(clientDefaultTemplate(store).id).toBe('classic');
  });
});

describe('invoiceTitle', () => {
  it.each([
    ['Invoice', 'INVOICE'],
    ['Tax Invoice', 'TAX INVOICE'],
    ['   ', 'INVOICE'],
    ['', 'INVOICE'],
    ['  Rechnung\n', 'RECHNUNG'],
    ['Rechnungsgrundstraße', 'RECHNUNGSGRUNDSTRASSE'],
    ['fatura istisnası', 'FATURA ISTISNASI'],
    ['Счёт', 'СЧЁТ'],
  ])('prints %j as %j', (title, printed) => {
    expect(invoiceTitle(makeTemplate('x', 'X', { title }))).toBe(printed);
  });
});

describe('typefaceKey', () => {
  it.each([
    ['mono', 'mono'],
    ['serif', 'serif'],
    ['cursive', 'system'],
    [undefined, 'system'],
  ])('reads %j as %j', (value, key) => {
    expect(typefaceKey(value)).toBe(key);
  });
});

describe('loadTypefaces', () => {
  // The one stand-in of these tests: fetch is replaced so that each font file's
  // "bytes" are the UTF-8 text of the path it was requested from.
  const bytesOf = (text: string) => new TextEncoder().encode(text);
  const serveFonts = (failing?: string) =>
    vi.fn(async (path: string) =>
      path === failing ? new Response(null, { status: 404 }) : new Response(bytesOf(path)),
    );

  afterEach(() => {
    vi.unstubAllGlobals();
  });

  /** A fresh copy of the module, so that no loaded typefaces are kept from an earlier test. */
  async function freshModule() {
    vi.resetModules();
    return import('./templates');
  }

  it('fetches the twelve files once, in parallel, and shares the result', async () => {
    const { loadTypefaces } = await freshModule();
    const fetch = serveFonts();
    vi.stubGlobal('fetch', fetch);

    const [first, second] = [loadTypefaces(), loadTypefaces()];
    expect(fetch).toHaveBeenCalledTimes(12);
    const files = await first;
    expect(await second).toBe(files);
    expect(await loadTypefaces()).toBe(files);
    expect(fetch).toHaveBeenCalledTimes(12);

    expect(files.system[400]).toEqual(bytesOf('/fonts/inter-400.ttf'));
    expect(files.serif[600]).toEqual(bytesOf('/fonts/serif-600.ttf'));
    expect(files.rounded[700]).toEqual(bytesOf('/fonts/rounded-700.ttf'));
    expect(files.mono[400]).toEqual(bytesOf('/fonts/mono-400.ttf'));
    const requested = fetch.mock.calls.map(([path]) => path).sort();
    expect(requested).toEqual(
      ['inter', 'mono', 'rounded', 'serif'].flatMap((family) => [400, 600, 700].map((w) => `/fonts/${family}-${w}.ttf`)),
    );
  });

  it('forgets a failed load so that the next call tries again', async () => {
    const { loadTypefaces } = await freshModule();
    vi.stubGlobal('fetch', serveFonts('/fonts/serif-700.ttf'));
    await expect(loadTypefaces()).rejects.toThrow('/fonts/serif-700.ttf could not be loaded (status 404)');

    const fetch = serveFonts();
    vi.stubGlobal('fetch', fetch);
    const files = await loadTypefaces();
    expect(files.serif[700]).toEqual(bytesOf('/fonts/serif-700.ttf'));
    expect(fetch).toHaveBeenCalledTimes(12);
  });
});
