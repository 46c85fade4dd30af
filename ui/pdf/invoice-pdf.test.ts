// @vitest-environment jsdom
import { readFileSync } from 'node:fs';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { at, entry, workStore } from '../core/fixtures/work-store';
import { toByteArray } from '../core/host-commands';
import { createInvoice } from '../core/invoices/lifecycle';
import { billedStore } from '../core/invoices/einvoice/test-invoices';
import { typefaces } from '../core/invoices/templates';
import { installFakeHost, uninstallFakeHost } from '../platform/fake-host';
import { testTypefaces } from './test-typefaces';

const droidPath = '/usr/share/fonts/truetype/droid/DroidSansFallbackFull.ttf';

/** The program's host: a logo, the computer's fonts as fontconfig would name them, and a record of the commands. */
function installHost(options: { logo?: Uint8Array | null; fonts?: Record<string, { path: string; index: number } | null> } = {}) {
  const host = installFakeHost({
    read_logo: () => (options.logo ? toByteArray(options.logo) : null),
    system_font_for: (args) => {
      const found = options.fonts?.[args.text];
      if (!found) return null;
      return { ...found, bytes: args.known.includes(found.path) ? null : toByteArray(readFileSync(found.path)) };
    },
  });
  return () => host.calls.map((call) => (call.command === 'system_font_for' ? `${call.command} ${call.args.text} ${call.args.known.join()}` : call.command));
}

let modules: typeof import('./invoice-pdf');

beforeEach(async () => {
  vi.resetModules();
  modules = await import('./invoice-pdf');
});

afterEach(() => {
  uninstallFakeHost();
  vi.unstubAllGlobals();
});

describe('cachedLogo', () => {
  it('reads the logo once until it is forgotten', async () => {
    const calls = installHost({ logo: new Uint8Array([137, 80]) });
    expect(await modules.cachedLogo()).toEqual(new Uint8Array([137, 80]));
    await modules.cachedLogo();
    modules.forgetLogo();
    await modules.cachedLogo();
    expect(calls()).toEqual(['read_logo', 'read_logo']);
  });

  it('is nothing without a logo, and outside the program', async () => {
    installHost({ logo: null });
    expect(await modules.cachedLogo()).toBeUndefined();
    uninstallFakeHost();
    modules.forgetLogo();
    expect(await modules.cachedLogo()).toBeUndefined();
  });
});

describe('installedFontFor', () => {
  it('takes each font file across once, and asks once for the same characters', async () => {
    const droid = { path: droidPath, index: 0 };
    const calls = installHost({ fonts: { 株: droid, 北京: droid } });
    const [first, , second] = await Promise.all(['株', '株', '北京'].map((characters) => modules.installedFontFor(characters)));
    expect([first!.bytes.length, first!.postscriptName]).toEqual([readFileSync(droidPath).length, undefined]);
    expect(second!.bytes).toBe(first!.bytes);
    expect(calls()).toEqual(['system_font_for 株 ', `system_font_for 北京 ${droidPath}`]);
    expect(await modules.installedFontFor('☯')).toBeUndefined();
  });

  it('answers nothing when the host fails, so that the invoice still renders', async () => {
    installHost({ fonts: { 株: { path: '/nonexistent/font.ttf', index: 0 } } });
    vi.spyOn(console, 'warn').mockImplementation(() => undefined);
    expect(await modules.installedFontFor('株')).toBeUndefined();
  });
});

/** The typeface files as the built program fetches them. */
function serveTypefaces(): void {
  const files = testTypefaces();
  vi.stubGlobal('fetch', async (path: string) => {
    const [, fileFamily, weight] = /\/fonts\/(\w+)-(\d+)\.ttf/.exec(path)!;
    const typeface = typefaces.find((candidate) => candidate.fileFamily === fileFamily)!.typeface;
    return new Response(files[typeface][Number(weight) as 400].slice());
  });
}

describe('invoicePdfFor', () => {
  it('prints a Japanese client from the computer’s font, with the profile’s paper', async () => {
    serveTypefaces();
    installHost({ fonts: { 株式会社テスト: { path: droidPath, index: 0 } } });
    const store = workStore();
    store.clients[0].name = '株式会社テスト';
    store.profile.paperSize = 'a4';
    store.entries = [entry('web', '2026-03-10T09:00', '2026-03-10T10:00')];
    const invoice = createInvoice(store, { clientId: 'acme', from: at('2026-03-01T00:00'), to: at('2026-04-01T00:00'), taxBasisPoints: 0 });
    const pdf = await modules.invoicePdfFor(store, invoice);
    const { missingCharacters } = await import('./render');
    expect(missingCharacters(pdf)).toBe('');
    const { PDFDocument } = await import('@cantoo/pdf-lib');
    expect((await PDFDocument.load(pdf)).getPage(0).getSize()).toEqual({ width: 595, height: 842 });
  }, 20_000);

  it('gives an e-invoicing client its XML inside the PDF, refused while something is missing; the preview shows without it', async () => {
    serveTypefaces();
    installHost();
    const store = billedStore();
    const invoice = store.invoices[0];
    const { PDFDocument } = await import('@cantoo/pdf-lib');
    const attachments = async (pdf: Uint8Array) => (await PDFDocument.load(pdf)).getAttachments().map((file) => file.name);
    expect(await attachments(await modules.invoicePdfFor(store, invoice))).toEqual(['factur-x.xml']);
    delete store.clients[0].country;
    await expect(modules.invoicePdfFor(store, invoice)).rejects.toThrow("Add the client's country to send an e-invoice.");
    expect(await attachments(await modules.invoicePdfFor(store, invoice, { preview: true }))).toEqual([]);
  }, 20_000);
});
