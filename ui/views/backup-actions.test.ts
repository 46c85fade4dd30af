// @vitest-environment jsdom
import { afterEach, expect, it } from 'vitest';
import { backupText, makeBackup } from '../core/backup/backup';
import { workStore } from '../core/fixtures/work-store';
import { fromByteArray, toByteArray } from '../core/host-commands';
import { defaultStore } from '../core/document/store';
import { installFakeHost, uninstallFakeHost } from '../platform/fake-host';
import { exportBackup, restoreBackup } from './backup-actions';
import { openWindow, stored } from './test-window';

/**
 * The program's host, installed once the window has read its document (which stays in
 * browser storage): its dialogs choose `path`, and its files and logo live here.
 */
function installHost(path: string, files: Record<string, Uint8Array> = {}) {
  const host = installFakeHost({
    dialog_open: () => path,
    dialog_save: () => path,
    read_logo: () => 'iVBORw0KGgo=',
    read_file: (args) => toByteArray(files[args.path]),
    write_file: (args) => ((files[args.path] = fromByteArray(args.bytes)), null),
    save_logo: () => null,
  });
  return { calls: host.calls, files };
}

afterEach(() => {
  uninstallFakeHost();
  localStorage.clear();
});

it('exports the window’s library with the logo through the save dialog', async () => {
  const ui = await openWindow(workStore());
  const host = installHost('/home/me/backup.json');
  expect(await exportBackup(ui)).toBe('Backup exported.');
  expect(host.calls[1]).toMatchObject({ command: 'dialog_save', args: { title: 'Export Backup', filters: [{ name: 'Ombravel backup', extensions: ['json'] }] } });
  const written = JSON.parse(new TextDecoder().decode(host.files['/home/me/backup.json']));
  expect(written.clients.map((client: { name: string }) => client.name)).toEqual(['Acme', 'Beta']);
  expect(written.logo).toBe('iVBORw0KGgo=');
});

it('restores a backup file into the window’s empty library and saves it, with its logo', async () => {
  const ui = await openWindow(defaultStore());
  const file = new TextEncoder().encode(backupText(makeBackup(workStore(), Date.now(), 'iVBORw0KGgo=')));
  const host = installHost('/home/me/backup.json', { '/home/me/backup.json': file });
  expect(await restoreBackup(ui)).toBe('Restored 2 clients and 0 invoices.');
  expect(stored().clients.map((client) => client.name)).toEqual(['Acme', 'Beta']);
  expect(host.calls.map((call) => call.command)).toEqual(['dialog_open', 'read_file', 'save_logo']);
  expect(host.calls[2].args).toEqual({ bytes: 'iVBORw0KGgo=' });
});
