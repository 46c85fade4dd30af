// Exporting the timesheet to a CSV file and importing one, through the file dialogs.

import { messageOf } from '../core/errors';
import { csvBytes } from '../core/csv/csv';
import { timesheetCsv } from '../core/csv/csv-export';
import { CsvFormatError, importCsv } from '../core/csv/csv-import';
import { pickOpenFile, pickSaveFile, readPickedFile, writePickedFile } from '../platform/dialogs';
import type { Entry, Store } from '../core/document/store-types';

const EXPORT_TYPE = { name: 'CSV', extensions: ['csv'] };
const IMPORT_TYPE = { name: 'CSV', extensions: ['csv', 'txt'] };

/** Asks where to save the entries as CSV and writes them there; answers false when the user cancelled. */
export async function exportCsvFile(store: Store, entries: readonly Entry[]): Promise<boolean> {
  const bytes = csvBytes(timesheetCsv(store, entries));
  const path = await pickSaveFile('Ombravel Timesheet.csv', EXPORT_TYPE, 'Export CSV');
  if (path === null) return false;
  await writePickedFile(path, bytes);
  return true;
}

export interface ImportContext {
  /** The window's document when the file has been read; it may have been reloaded meanwhile. */
  store(): Store;
  now(): number;
  /** Saves the changed document at once. */
  save(): void;
}

/** Asks for a CSV file and imports it. Answers the text to show, or nothing when the user cancelled. */
export async function importCsvFile(context: ImportContext): Promise<string | undefined> {
  try {
    const path = await pickOpenFile(IMPORT_TYPE, 'Import CSV');
    if (path === null) return undefined;
    const bytes = await readPickedFile(path);
    const message = importCsv(context.store(), bytes, context.now());
    context.save();
    return message;
  } catch (failure) {
    if (failure instanceof CsvFormatError) return failure.message;
    return `Couldn't read that file: ${messageOf(failure)}`;
  }
}
