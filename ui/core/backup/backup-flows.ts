// Exporting the library to a backup file and restoring one into an empty library. Each
// flow answers the line to show under the Backups buttons, or null when the user
// cancelled the file dialog.

import { BackupError, backupText, makeBackup, readBackup } from './backup';
import { messageOf } from '../errors';
import { backfillBillTo } from '../invoices/snapshots';
import { plural } from '../plural';
import type { Store } from '../document/store-types';

export const backupFileType = { name: 'Ombravel backup', extensions: ['json'] };

export interface ExportContext {
  store(): Store;
  now(): number;
  /** The logo's Base64 text; null without a logo. */
  readLogo(): Promise<string | null>;
  /** Asks where to save, proposing the file name; null when the user cancels. */
  pickSaveFile(proposedName: string): Promise<string | null>;
  writeFile(path: string, bytes: Uint8Array): Promise<void>;
}

/** "Ombravel Backup 2026-01-03.json", dated by the day in UTC, as the times inside are. */
export function backupFileName(now: number): string {
  return `Ombravel Backup ${new Date(now).toISOString().slice(0, 10)}.json`;
}

export async function exportBackupFlow(context: ExportContext): Promise<string | null> {
  try {
    const now = context.now();
    const logo = await context.readLogo();
    const bytes = new TextEncoder().encode(backupText(makeBackup(context.store(), now, logo ?? undefined)));
    const path = await context.pickSaveFile(backupFileName(now));
    if (path === null) return null;
    await context.writeFile(path, bytes);
    return 'Backup exported.';
  } catch (failure) {
    return `Couldn't export the backup: ${messageOf(failure)}`;
  }
}

export interface RestoreContext {
  store(): Store;
  now(): number;
  /** Asks for a backup file and reads it; null when the user cancels. */
  pickAndReadFile(): Promise<Uint8Array | null>;
  /** Makes the document the current one and writes it over what is stored; fails when the write does. */
  replace(store: Store): Promise<void>;
  /** Stores the logo's bytes, given as Base64 text, and drops any copy kept of the old one. */
  saveLogo(base64: string): Promise<void>;
}

const needsEmptyLibrary = 'Restoring needs an empty library. Delete your clients first, or restore on a fresh install.';

/** The save failure's reason, without the "Couldn't save: " it is reported with elsewhere. */
function saveReason(failure: unknown): string {
  return messageOf(failure).replace(/^Couldn't save: /, '');
}

function decode(bytes: Uint8Array): string {
  try {
    return new TextDecoder('utf-8', { fatal: true }).decode(bytes);
  } catch {
    throw new BackupError("This file isn't an Ombravel backup.");
  }
}

function isEmptyLibrary(store: Store): boolean {
  return store.clients.length === 0 && store.entries.length === 0;
}

export async function restoreBackupFlow(context: RestoreContext): Promise<string | null> {
  if (!isEmptyLibrary(context.store())) return needsEmptyLibrary;
  try {
    const bytes = await context.pickAndReadFile();
    if (bytes === null) return null;
    const restored = readBackup(decode(bytes), context.now());
    // Another window may have added to the library while the dialog was open.
    if (!isEmptyLibrary(context.store())) return needsEmptyLibrary;
    backfillBillTo(restored.store);
    restored.store.settings = JSON.parse(JSON.stringify(context.store().settings)) as Store['settings'];

    let notSaved: string | undefined;
    await context.replace(restored.store).catch((failure: unknown) => (notSaved = saveReason(failure)));
    let logoFailure: string | undefined;
    if (restored.logo !== undefined) await context.saveLogo(restored.logo).catch((failure: unknown) => (logoFailure = messageOf(failure)));

    let message = `Restored ${plural(restored.store.clients.length, 'client', 'clients')} and ${plural(restored.invoiceCount, 'invoice', 'invoices')}.`;
    if (restored.unlinked > 0) message += ` ${plural(restored.unlinked, 'entry', 'entries')} came back unbilled.`;
    if (notSaved !== undefined) message += ` It isn't saved yet (${notSaved}); keep Ombravel open until the Not saved notice goes away.`;
    if (logoFailure !== undefined) message += ` The logo couldn't be restored (${logoFailure}).`;
    return message;
  } catch (failure) {
    if (failure instanceof BackupError) return failure.message;
    return `Couldn't restore that backup: ${messageOf(failure)}`;
  }
}
