// The PDF of a stored invoice, with what it needs from the host: the business logo, read
// once and kept, and fonts of the computer for characters the typefaces lack.

import { hasHost, invoke } from '../platform/host';
import { fromByteArray } from '../core/host-commands';
import { facturXFile } from '../core/invoices/einvoice/invoice-page';
import { invoiceBusiness } from '../core/invoices/snapshots';
import { loadTypefaces } from '../core/invoices/templates';
import type { Invoice, Store } from '../core/document/store-types';
import { invoiceDocumentFor } from './document';
import { collectionFaceName } from './font-metrics';
import { renderInvoicePdf, type InstalledFont } from './render';

let logo: Promise<Uint8Array | undefined> | undefined;

/** The business logo, read from the host once and kept; nothing when there is none or outside the program. */
export function cachedLogo(): Promise<Uint8Array | undefined> {
  if (!logo) {
    const reading = hasHost() ? invoke('read_logo').then((bytes) => (bytes ? fromByteArray(bytes) : undefined)) : Promise.resolve(undefined);
    logo = reading;
    reading.catch(() => {
      if (logo === reading) logo = undefined;
    });
  }
  return logo;
}

/** Drops the kept logo, after it changed, so the next invoice reads it again. */
export function forgetLogo(): void {
  logo = undefined;
}

// Font files are large (a CJK font has 5 to 20 MB) and cross the channel slowly, so each
// crosses once: the host is told which files are held already. Answers are kept by the
// characters asked for, as invoices are rendered again and again.
const fontFiles = new Map<string, Uint8Array>();
const answers = new Map<string, Promise<InstalledFont | undefined>>();
let lastQuestion: Promise<unknown> = Promise.resolve();

// A font that cannot be found or read must not stop an invoice from being filed: it then
// prints as without the computer's fonts, and the characters are reported as missing.
async function askHost(characters: string): Promise<InstalledFont | undefined> {
  try {
    const found = await invoke('system_font_for', { text: characters, known: [...fontFiles.keys()] });
    if (!found) return undefined;
    if (found.bytes) fontFiles.set(found.path, fromByteArray(found.bytes));
    const bytes = fontFiles.get(found.path);
    return bytes && { bytes, postscriptName: collectionFaceName(bytes, found.index) };
  } catch (failure) {
    console.warn('No font of the computer for', characters, failure);
    return undefined;
  }
}

/** A font of the computer with some of the characters, as the host's font configuration finds it. */
export function installedFontFor(characters: string): Promise<InstalledFont | undefined> {
  let answer = answers.get(characters);
  if (!answer) {
    // One question at a time, so that a file still on its way is not asked for again.
    answer = lastQuestion.then(() => askHost(characters));
    lastQuestion = answer;
    answers.set(characters, answer);
  }
  return answer;
}

/**
 * The invoice's PDF as it is filed and exported: for an e-invoicing client a hybrid with its
 * XML, refused while the e-invoice lacks something. The preview leaves the XML out, so
 * that an incomplete invoice still shows; its pages are the same.
 */
export async function invoicePdfFor(store: Store, invoice: Invoice, { preview = false } = {}): Promise<Uint8Array> {
  const eInvoice = preview ? undefined : facturXFile(store, invoice);
  const document = invoiceDocumentFor(store, invoice, { logo: await cachedLogo() });
  const paper = invoiceBusiness(store, invoice).paperSize;
  return renderInvoicePdf(document, paper, await loadTypefaces(), hasHost() ? installedFontFor : undefined, eInvoice);
}
