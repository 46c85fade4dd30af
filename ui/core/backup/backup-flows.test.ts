import { describe, expect, it, vi } from 'vitest';
import { backupText, makeBackup } from './backup';
import { exportBackupFlow, restoreBackupFlow, type ExportContext, type RestoreContext } from './backup-flows';
import { workStore } from '../fixtures/work-store';
import { defaultStore } from '../document/store';
import type { Store } from '../document/store-types';

const now = Date.parse('2026-01-03T23:30:00.000Z');
const encode = (text: string) => new TextEncoder().encode(text);

/** A library with an issued invoice that has no bill-to copy, and an invoice of a deleted client with an entry on it. */
function backedUpLibrary(): Store {
  const store = workStore();
  store.entries = [
    { id: 'E1', projectId: 'web', start: now - 7_200_000, end: now - 3_600_000, notes: '', invoiceId: 'I1', billedRateCents: 10000 },
    { id: 'E2', projectId: 'logo', start: now - 7_200_000, end: now - 3_600_000, notes: '', invoiceId: 'I2', billedRateCents: 12000 },
  ];
  store.invoices = [
    {
      id: 'I1', number: 'INV-2026-001', clientId: 'acme', issueDate: now, dueDate: now, periodStart: 0, periodEnd: now, taxRateBasisPoints: 0,
      status: 'sent', roundingMinutes: 6, notes: '', showsEntryDetails: true, currencyCode: 'USD', roundsToCurrencyUnit: false,
      roundsHalfCentsExactly: false, wasIssued: true, extraLines: [], discountKind: 'none', discountValue: 0, reference: '', templateID: '',
    },
  ];
  store.invoices.push({ ...store.invoices[0], id: 'I2', number: 'INV-2026-002', clientId: 'deleted' });
  return store;
}

function restoreContext(current: Store, file: Uint8Array | null) {
  const context = {
    document: current,
    store: (): Store => context.document,
    now: () => now,
    pickAndReadFile: vi.fn(async () => file),
    replace: vi.fn(async (store: Store) => void (context.document = store)),
    saveLogo: vi.fn(async (_base64: string) => undefined),
  } satisfies RestoreContext & { document: Store };
  return context;
}

describe('exportBackupFlow', () => {
  function exportContext(overrides: Partial<ExportContext> = {}) {
    const written = new Map<string, string>();
    const context: ExportContext = {
      store: () => workStore(),
      now: () => now,
      readLogo: async () => 'iVBORw0KGgo=',
      pickSaveFile: vi.fn(async (_name: string) => '/home/me/backup.json'),
      writeFile: async (path, bytes) => void written.set(path, new TextDecoder().decode(bytes)),
      ...overrides,
    };
    return { context, written };
  }

  it('offers a file named by the day in UTC and writes the backup with the logo there', async () => {
    const { context, written } = exportContext();
    expect(await exportBackupFlow(context)).toBe('Backup exported.');
    expect(context.pickSaveFile).toHaveBeenCalledWith('Ombravel Backup 2026-01-03.json');
    expect(written.get('/home/me/backup.json')).toBe(backupText(makeBackup(workStore(), now, 'iVBORw0KGgo=')));
  });

  it('writes nothing and says nothing when the dialog is cancelled', async () => {
    const { context, written } = exportContext({ pickSaveFile: async () => null });
    expect(await exportBackupFlow(context)).toBeNull();
    expect(written.size).toBe(0);
  });

  it.each([
    { case: 'the file cannot be written', overrides: { writeFile: async () => Promise.reject(new Error('Permission denied')) } },
    { case: 'the logo cannot be read', overrides: { readLogo: async () => Promise.reject(new Error('Permission denied')) } },
  ])('reports the reason when $case', async ({ overrides }) => {
    expect(await exportBackupFlow(exportContext(overrides).context)).toBe("Couldn't export the backup: Permission denied");
  });
});

describe('restoreBackupFlow', () => {
  const file = encode(backupText(makeBackup(backedUpLibrary(), now, 'iVBORw0KGgo=')));

  it('restores into an empty library, keeping its settings, filling bill-to copies and storing the logo', async () => {
    const current = defaultStore();
    current.settings = { ...current.settings, appearance: 'light', nudgeEnabled: false, didOnboard: true };
    const context = restoreContext(current, file);
    expect(await restoreBackupFlow(context)).toBe('Restored 2 clients and 1 invoice. 1 entry came back unbilled.');

    const restored = context.document;
    expect(restored.settings).toEqual(current.settings);
    expect(restored.settings).not.toBe(current.settings);
    expect(restored.clients.map((client) => client.name)).toEqual(['Acme', 'Beta']);
    expect(restored.invoices[0].billToSnapshot).toEqual({ name: 'Acme', address: '', email: 'billing@acme.test', taxID: '' });
    expect(restored.entries.find((entry) => entry.invoiceId)?.billedProjectName).toBe('Website');
    expect(context.saveLogo).toHaveBeenCalledWith('iVBORw0KGgo=');
  });

  it('replaces a library that has only invoices and templates', async () => {
    const current = defaultStore();
    current.invoices = backedUpLibrary().invoices.slice(0, 1);
    current.templates = current.templates.slice(0, 1);
    const context = restoreContext(current, file);
    await restoreBackupFlow(context);
    expect(context.document.invoices.map((invoice) => invoice.number)).toEqual(['INV-2026-001']);
    expect(context.document.templates).toHaveLength(4);
  });

  it.each([
    { case: 'a client', change: (store: Store) => void (store.clients = workStore().clients) },
    { case: 'an entry', change: (store: Store) => void store.entries.push({ id: 'E', projectId: 'P', start: 0, end: 1, notes: '' }) },
  ])('refuses a library with $case before asking for a file', async ({ change }) => {
    const current = defaultStore();
    change(current);
    const context = restoreContext(current, file);
    expect(await restoreBackupFlow(context)).toBe('Restoring needs an empty library. Delete your clients first, or restore on a fresh install.');
    expect(context.pickAndReadFile).not.toHaveBeenCalled();
  });

  it('refuses when another window added a client while the file was chosen', async () => {
    const context = restoreContext(defaultStore(), null);
    context.pickAndReadFile.mockImplementation(async () => {
      context.document = workStore();
      return file;
    });
    expect(await restoreBackupFlow(context)).toBe('Restoring needs an empty library. Delete your clients first, or restore on a fresh install.');
    expect(context.replace).not.toHaveBeenCalled();
  });

  it.each([
    { case: 'the dialog is cancelled', file: null, message: null },
    { case: 'the file is no backup', file: encode('{"clients": 3}'), message: "This file isn't an Ombravel backup." },
    { case: 'the file is not UTF-8', file: new Uint8Array([0x7b, 0xff, 0xfe, 0x7d]), message: "This file isn't an Ombravel backup." },
    { case: 'the backup is newer', file: encode('{"version": 2, "clients": [], "invoices": []}'), message: 'This backup was made by a newer version of Ombravel. Update Ombravel, then restore it.' },
  ])('changes nothing when $case', async ({ file, message }) => {
    const context = restoreContext(defaultStore(), file);
    expect(await restoreBackupFlow(context)).toBe(message);
    expect(context.replace).not.toHaveBeenCalled();
    expect(context.saveLogo).not.toHaveBeenCalled();
  });

  it('reports a file that cannot be read', async () => {
    const context = restoreContext(defaultStore(), null);
    context.pickAndReadFile.mockRejectedValue(new Error('No such file or directory'));
    expect(await restoreBackupFlow(context)).toBe("Couldn't restore that backup: No such file or directory");
  });

  it('keeps the restored document when saving it fails, and says so', async () => {
    const context = restoreContext(defaultStore(), file);
    context.replace.mockImplementation(async (store: Store) => {
      context.document = store;
      throw new Error("Couldn't save: No space left on device");
    });
    expect(await restoreBackupFlow(context)).toBe(
      'Restored 2 clients and 1 invoice. 1 entry came back unbilled. It isn\'t saved yet (No space left on device); keep Ombravel open until the Not saved notice goes away.',
    );
    // The logo is stored all the same.
    expect(context.saveLogo).toHaveBeenCalled();
  });

  it('says the library is restored when only the logo could not be stored', async () => {
    const context = restoreContext(defaultStore(), file);
    context.saveLogo.mockRejectedValue(new Error('Permission denied'));
    expect(await restoreBackupFlow(context)).toBe("Restored 2 clients and 1 invoice. 1 entry came back unbilled. The logo couldn't be restored (Permission denied).");
    expect(context.document.clients).toHaveLength(2);
  });
});
