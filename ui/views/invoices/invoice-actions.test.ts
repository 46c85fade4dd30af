// @vitest-environment jsdom
import { afterEach, beforeEach, expect, it, vi } from 'vitest';
import { at, entry, workStore } from '../../core/fixtures/work-store';
import { fromByteArray } from '../../core/host';
import { createInvoice } from '../../core/invoices/lifecycle';
import type { Store } from '../../core/store-types';
import * as testWindow from '../test-window';
import { stored } from '../test-window';

// Fonts are fetched from the program's own assets, which tests do not serve: a render here
// gives the invoice's number and status as its bytes.
vi.mock('../../pdf/invoice-pdf', () => ({
  cachedLogo: async () => undefined,
  invoicePdfFor: async (_store: Store, invoice: { number: string; status: string }) =>
    new TextEncoder().encode(`${invoice.number} ${invoice.status}`),
}));

const FOLDER = '/home/me/.local/share/com.tolvanderik.ombravel/Invoices';

/** The program around the actions: a folder of filed PDFs, the commands it got, and failures to give by command. */
function installHost() {
  const host = {
    files: new Map<string, string>(),
    calls: [] as [string, Record<string, unknown>][],
    failures: {} as Record<string, string>,
    savePath: '/home/me/Documents/out.pdf' as string | null,
  };
  window.__ombravel = { label: 'main' };
  window.webkit = {
    messageHandlers: {
      ombravel: {
        postMessage: async (message: string) => {
          const { command, args } = JSON.parse(message);
          host.calls.push([command, args]);
          if (host.failures[command]) throw new Error(host.failures[command]);
          switch (command) {
            case 'file_invoice': {
              const path = `${FOLDER}/${args.name}.pdf`;
              if (args.overwrite || !host.files.has(path)) host.files.set(path, args.bytes);
              return path;
            }
            case 'read_file':
              return host.files.get(args.path);
            case 'dialog_save':
              return host.savePath;
            default:
              return null;
          }
        },
      },
    },
  };
  return host;
}

async function openWindow(changes: (store: Store) => void = () => {}) {
  const store = workStore();
  store.profile.name = 'Studio Nord';
  changes(store);
  store.entries = [entry('web', '2026-03-02T09:00', '2026-03-02T10:00')];
  createInvoice(store, { clientId: 'acme', from: 0, to: at('2026-04-01T00:00'), taxBasisPoints: 0, now: at('2026-03-10T09:00') });
  // The document stays in browser storage; only the invoice commands go to the program.
  const ui = await testWindow.openWindow(store);
  const host = installHost();
  const actions = await import('./invoice-actions');
  return { ui, host, actions, invoice: () => ui.store.invoices[0] };
}

const text = (bytes: unknown) => new TextDecoder().decode(fromByteArray(bytes as string));
const callsOf = (host: ReturnType<typeof installHost>, command: string) => host.calls.filter(([name]) => name === command).map(([, args]) => args);

beforeEach(() => {
  vi.useFakeTimers({ now: at('2026-03-10T11:00') });
});

afterEach(() => {
  vi.useRealTimers();
  localStorage.clear();
  delete window.webkit;
  delete window.__ombravel;
});

it('issuing files the PDF under the number, overwriting, and saves the sent invoice', async () => {
  const { host, actions, invoice } = await openWindow();
  await actions.changeStatus(invoice(), 'sent');
  expect(callsOf(host, 'file_invoice').map((args) => [args.name, text(args.bytes), args.overwrite])).toEqual([['INV-2026-001', 'INV-2026-001 draft', true]]);
  await vi.advanceTimersByTimeAsync(0);
  expect(stored().invoices[0]).toMatchObject({ status: 'sent', wasIssued: true });
});

it('a failed filing leaves the invoice a draft and says why', async () => {
  const { host, actions, invoice } = await openWindow();
  host.failures.file_invoice = 'Permission denied';
  await expect(actions.changeStatus(invoice(), 'paid')).rejects.toThrow("Couldn't file the PDF, so the invoice stays a draft: Permission denied");
  await vi.advanceTimersByTimeAsync(0);
  expect(stored().invoices[0]).toMatchObject({ status: 'draft', wasIssued: false });
  expect(stored().invoices[0].templateSnapshot).toBeUndefined();
});

it('exports a sent invoice as the copy filed at issue, under the number and the client name', async () => {
  const { host, actions, invoice } = await openWindow();
  await actions.changeStatus(invoice(), 'sent');
  host.calls = [];
  await actions.exportPdf(invoice());
  expect(host.calls.map(([command]) => command)).toEqual(['file_invoice', 'read_file', 'dialog_save', 'write_file']);
  expect(callsOf(host, 'file_invoice')[0].overwrite).toBe(false);
  expect(callsOf(host, 'dialog_save')[0]).toEqual({ title: 'Export PDF', filters: [{ name: 'PDF', extensions: ['pdf'] }], proposedName: 'INV-2026-001 Acme.pdf' });
  // A fresh render would say "sent": the bytes are those filed at issue.
  expect(callsOf(host, 'write_file').map((args) => [args.path, text(args.bytes)])).toEqual([['/home/me/Documents/out.pdf', 'INV-2026-001 draft']]);

  host.savePath = null;
  host.calls = [];
  await actions.exportPdf(invoice());
  expect(callsOf(host, 'write_file')).toEqual([]);
});

it('e-mails through the mail program, shows the filed PDF to attach, and says so', async () => {
  const { ui, host, actions, invoice } = await openWindow();
  await actions.emailInvoice(invoice());
  const [{ address }] = callsOf(host, 'open_address') as { address: string }[];
  const url = new URL(address);
  expect(url.protocol).toBe('mailto:');
  expect(decodeURIComponent(url.pathname)).toBe('billing@acme.test');
  expect(url.searchParams.get('subject')).toBe('Invoice INV-2026-001 from Studio Nord');
  expect(url.searchParams.get('body')).toMatch(/^Hi Acme,\n\nPlease find attached invoice INV-2026-001 for \$100\.00, due .*\n\nThank you!\nStudio Nord$/s);
  expect(callsOf(host, 'reveal_file')).toEqual([{ path: `${FOLDER}/INV-2026-001.pdf` }]);
  expect(ui.toast).toBe('Attach the PDF from the folder that opened');

  host.failures.open_address = 'No mail program';
  await expect(actions.emailInvoice(invoice())).rejects.toThrow('No mail program');
});

it('e-mails a German client in German, as issued, and copies the same text', async () => {
  const { ui, host, actions, invoice } = await openWindow((store) => {
    Object.assign(store.clients[0], { invoiceLanguage: 'de', currencyCode: 'EUR' });
  });
  await actions.changeStatus(invoice(), 'sent');
  ui.store.clients[0].invoiceLanguage = 'fr';
  const writeText = vi.fn(async () => {});
  vi.stubGlobal('navigator', { clipboard: { writeText } });
  await actions.emailInvoice(invoice());
  await actions.copyEmailText(invoice());
  vi.unstubAllGlobals();
  const url = new URL((callsOf(host, 'open_address') as { address: string }[])[0].address);
  expect(url.searchParams.get('subject')).toBe('Rechnung INV-2026-001 von Studio Nord');
  const body = url.searchParams.get('body');
  expect(body).toMatch(/^Hallo Acme,\n\nanbei erhalten Sie die Rechnung INV-2026-001 über 100,00\u00A0€, fällig am \d+\. \S+ 2026\.\nLeistungszeitraum: .*\n\nVielen Dank!\nStudio Nord$/su);
  expect(writeText).toHaveBeenCalledWith(body);
});
