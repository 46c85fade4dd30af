// @vitest-environment jsdom
import { afterEach, beforeEach, describe, expect, it } from 'vitest';
import { csvBytes } from '../core/csv/csv';
import { exportCsvFile, importCsvFile } from './csv-actions';
import { at, entry, workStore } from '../core/fixtures/work-store';
import { fromByteArray, toByteArray } from '../core/host-commands';
import type { Store } from '../core/document/store-types';
import { installFakeHost, uninstallFakeHost } from '../platform/fake-host';

/** The program's host with its file dialogs: each dialog answers `chosen`, and files live in `files`. */
function installHost(chosen: string | null, files: Record<string, string | Uint8Array> = {}) {
  const written = new Map<string, Uint8Array>();
  const host = installFakeHost({
    dialog_open: () => chosen,
    dialog_save: () => chosen,
    write_file: (args) => (written.set(args.path, fromByteArray(args.bytes)), null),
    read_file: (args) => {
      const file = files[args.path];
      if (file === undefined) throw new Error('No such file or directory');
      return toByteArray(typeof file === 'string' ? csvBytes(file) : file);
    },
  });
  return { calls: host.calls, written };
}

afterEach(() => {
  uninstallFakeHost();
});

describe('exportCsvFile', () => {
  const store = workStore();
  store.entries = [entry('web', '2026-03-03T09:00', '2026-03-03T10:00', { notes: 'Review' })];

  it('proposes the file name and type, and writes the CSV where the user chose', async () => {
    const host = installHost('/home/me/March.csv');
    expect(await exportCsvFile(store, store.entries)).toBe(true);
    expect(host.calls[0]).toEqual({
      command: 'dialog_save',
      args: { title: 'Export CSV', filters: [{ name: 'CSV', extensions: ['csv'] }], proposedName: 'Ombravel Timesheet.csv' },
    });
    const text = new TextDecoder('utf-8', { ignoreBOM: true }).decode(host.written.get('/home/me/March.csv'));
    expect(text.split('\r\n')[0]).toBe('\uFEFFDate,Start,End,Client,Project,Notes,Hours,Rate,Amount,Currency,Invoice');
  });

  it('writes nothing when the dialog is cancelled', async () => {
    const host = installHost(null);
    expect(await exportCsvFile(store, store.entries)).toBe(false);
    expect(host.calls.map((call) => call.command)).toEqual(['dialog_save']);
  });
});

describe('importCsvFile', () => {
  const report = 'Start date,Start time,End date,End time,Project\r\n2026-03-03,09:00,2026-03-03,10:00,Website\r\n';
  let store: Store;
  let saves: number;
  const context = { store: () => store, now: () => at('2026-03-10T12:00'), save: () => saves++ };

  beforeEach(() => {
    store = workStore();
    saves = 0;
  });

  it.each<[string, string | null, Record<string, string | Uint8Array>, string | undefined, number]>([
    ['imports the file and saves', '/in.csv', { '/in.csv': report }, 'Imported 1 entry. New clients: Imported — set their rates in Clients.', 1],
    ['does nothing when the dialog is cancelled', null, {}, undefined, 0],
    ['shows why the file is not a known format', '/in.csv', { '/in.csv': 'Date,Hours\r\n' }, "This CSV isn't in a format Ombravel knows. Use an Ombravel export or a Toggl Track detailed report.", 0],
    ["shows the host's reason when the file can't be read", '/gone.csv', {}, "Couldn't read that file: No such file or directory", 0],
  ])('%s', async (_, chosen, files, message, expectedSaves) => {
    const host = installHost(chosen, files);
    expect(await importCsvFile(context)).toBe(message);
    expect(saves).toBe(expectedSaves);
    expect(host.calls[0]).toEqual({ command: 'dialog_open', args: { title: 'Import CSV', filters: [{ name: 'CSV', extensions: ['csv', 'txt'] }] } });
  });
});
