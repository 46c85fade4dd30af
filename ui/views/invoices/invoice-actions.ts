// The invoice views' actions: each runs its flow on this window's document and saves.
// Inside the program the PDF is filed in the data folder; in a plain browser nothing is
// filed, and exports are downloads. The PDF writer is loaded the first time a PDF is
// made, so that the window's start does not wait for it.

import { pickSaveFile, writePickedFile } from '../../core/dialogs';
import { fromByteArray, hasHost, invoke, toByteArray } from '../../core/host';
import { applyStatusFlow, filedPdf, type FilingContext } from '../../core/invoices/editor';
import { deleteInvoice, renumberInvoice, createInvoice } from '../../core/invoices/lifecycle';
import { XRECHNUNG_FILE_NAME, xRechnungFile } from '../../core/invoices/einvoice/invoice-page';
import { emailSubject, emailText, exportFileName, mailtoAddress } from '../../core/invoices/sharing';
import { selectTemplate } from '../../core/invoices/templates';
import type { NewInvoicePreview } from '../../core/invoices/new-invoice';
import type { Invoice, InvoiceStatus } from '../../core/store-types';
import { ui } from '../ui-state.svelte';

export const filingContext: FilingContext = {
  store: () => ui.store,
  now: () => Date.now(),
  render: async (store, invoice) => (await import('../../pdf/invoice-pdf')).invoicePdfFor(store, invoice),
  file: async (name, bytes, overwrite) =>
    hasHost() ? invoke('file_invoice', { name, bytes: toByteArray(bytes), overwrite }) : undefined,
  readFiled: async (path) => fromByteArray(await invoke('read_file', { path })),
};

/** Creates the draft the dialog shows, then shows it in the Invoices section. */
export function createFromDialog(preview: NewInvoicePreview, templateId: string): void {
  const invoice = createInvoice(ui.store, {
    clientId: preview.client?.id ?? '',
    from: preview.range.start,
    to: preview.range.end,
    taxBasisPoints: preview.taxBasisPoints ?? 0,
    template: selectTemplate(ui.store.templates, templateId),
  });
  ui.save(true);
  ui.section = 'invoices';
  ui.selectedInvoiceId = invoice.id;
}

/** Moves the invoice to the status; issuing files its PDF first. Saved either way, since a failed issue restores what it froze. */
export async function changeStatus(invoice: Invoice, status: InvoiceStatus, useToday = false): Promise<void> {
  ui.touch();
  try {
    await applyStatusFlow(filingContext, invoice, status, useToday);
  } finally {
    ui.save(true);
  }
}

function clientName(invoice: Invoice): string {
  return ui.store.clients.find((client) => client.id === invoice.clientId)?.name ?? '';
}

export async function exportPdf(invoice: Invoice): Promise<void> {
  const { bytes } = await filedPdf(filingContext, invoice);
  const path = await pickSaveFile(exportFileName(invoice.number, clientName(invoice)), { name: 'PDF', extensions: ['pdf'] }, 'Export PDF');
  if (path !== null) await writePickedFile(path, bytes);
}

/** Refused, before any dialog, with the sentences naming what the XRechnung still lacks. */
export async function exportXRechnung(invoice: Invoice): Promise<void> {
  const bytes = xRechnungFile(ui.store, invoice);
  const path = await pickSaveFile(XRECHNUNG_FILE_NAME, { name: 'XML', extensions: ['xml'] }, 'Export XRechnung');
  if (path !== null) await writePickedFile(path, bytes);
}

async function emailDocument(invoice: Invoice) {
  const [{ invoiceDocumentFor }, { cachedLogo }] = await Promise.all([import('../../pdf/document'), import('../../pdf/invoice-pdf')]);
  return invoiceDocumentFor(ui.store, invoice, { logo: await cachedLogo() });
}

/** Opens a prepared e-mail, in the invoice's language, in the mail program and the folder of the filed PDF to attach it from. */
export async function emailInvoice(invoice: Invoice): Promise<void> {
  const { path } = await filedPdf(filingContext, invoice);
  const recipient = ui.store.clients.find((client) => client.id === invoice.clientId)?.email ?? '';
  const document = await emailDocument(invoice);
  const subject = emailSubject(invoice.number, ui.store.profile.name, document.language);
  await invoke('open_address', { address: mailtoAddress(recipient, subject, emailText(document, clientName(invoice))) });
  if (path !== undefined) await invoke('reveal_file', { path });
  ui.flash('Attach the PDF from the folder that opened');
}

export async function copyEmailText(invoice: Invoice): Promise<void> {
  try {
    await navigator.clipboard.writeText(emailText(await emailDocument(invoice), clientName(invoice)));
  } catch (failure) {
    throw new Error(`Couldn't copy the email text: ${failure instanceof Error ? failure.message : String(failure)}`);
  }
  ui.flash('Email text copied');
}

export async function showInFolder(invoice: Invoice): Promise<void> {
  const { path } = await filedPdf(filingContext, invoice);
  if (path !== undefined) await invoke('reveal_file', { path });
}

export function renumber(invoice: Invoice, text: string): void {
  renumberInvoice(ui.store, invoice, text);
  ui.save(true);
}

/** Deletes the invoice; its entries are unbilled again and the list shows its first invoice. */
export function removeInvoice(invoice: Invoice): void {
  deleteInvoice(ui.store, invoice);
  ui.selectedInvoiceId = undefined;
  ui.save(true);
}
