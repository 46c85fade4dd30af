import { describe, expect, it } from 'vitest';
import { defaultStore } from '../document/store';
import type { Invoice, Store } from '../document/store-types';
import { FolderSync, type FolderHost } from './folder-sync';
import type { Library } from './library';
import type { DoubleBilling } from './repairs';

const now = Date.UTC(2027, 0, 4, 9);
const hour = 3_600_000;

/**
 * The sync folder as the host keeps it for one computer: the files shared by every computer
 * (in clear here; the host's own tests cover the encryption), this computer's base and the
 * status it was told. A file another computer rewrote is read again; an unchanged one is not.
 */
class Computer implements FolderHost {
  library: Library = { store: defaultStore() };
  base: string | null = null;
  /** What the last merge told the host. */
  told: { peers: { device: string; name: string; lastChange: number | null }[]; problem: string | null } | undefined;
  syncing = true;
  /** What the last merge told the window about entries billed twice. */
  billedTwice: DoubleBilling[] = [];
  readonly #read = new Map<string, string>();

  constructor(
    readonly device: string,
    readonly folder: Map<string, string>,
  ) {}

  async status() {
    return this.syncing ? { folder: '/Sync', device: this.device, name: `Computer ${this.device}` } : { folder: null, device: null, name: null };
  }
  async readOwn() {
    return this.folder.get(this.device) ?? null;
  }
  async readBase() {
    return this.base;
  }
  async read(all: boolean) {
    const changed = [...this.folder].filter(([device, text]) => device !== this.device && (all || this.#read.get(device) !== text));
    for (const [device, text] of changed) this.#read.set(device, text);
    return changed.map(([device, text]) => ({ device, text: text === 'unreadable' ? null : text }));
  }
  async write(text: string) {
    this.folder.set(this.device, text);
  }
  async writeBase(text: string) {
    this.base = text;
  }
  async merged(peers: { device: string; name: string; lastChange: number | null }[], problem: string | null) {
    this.told = { peers, problem };
  }

  /** The program on this computer, as it starts: its main window's side of the folder. */
  start(at = () => now): FolderSync {
    return new FolderSync(this, {
      read: async () => JSON.parse(JSON.stringify(this.library)) as Library,
      replace: async (library) => void (this.library = JSON.parse(JSON.stringify(library)) as Library),
      billedTwice: (billings) => void (this.billedTwice = billings),
    }, at);
  }
}

function addWork(store: Store): void {
  store.clients.push({ id: 'c', name: 'Acme', email: '', address: '', currencyCode: 'EUR', hourlyRateCents: 9000, createdAt: now });
  store.projects.push({ id: 'p', clientId: 'c', name: 'Site', colorHex: '#4F7CFF', isArchived: false });
  store.entries.push({ id: 'e', projectId: 'p', start: now - 2 * hour, end: now - hour, notes: 'Design review' });
}

const invoiceFields: Invoice = {
  id: '', number: '', clientId: 'c', issueDate: now, dueDate: now, periodStart: 0, periodEnd: now, taxRateBasisPoints: 0, status: 'sent', roundingMinutes: 6,
  notes: '', showsEntryDetails: true, currencyCode: '', roundsToCurrencyUnit: false, roundsHalfCentsExactly: false, wasIssued: true, extraLines: [],
  discountKind: 'none', discountValue: 0, reference: '', templateID: '',
};

function twoComputers() {
  const folder = new Map<string, string>();
  const desk = new Computer('aa', folder);
  const laptop = new Computer('bb', folder);
  return { folder, desk, laptop, deskSync: desk.start(), laptopSync: laptop.start() };
}

describe('the main window and the sync folder', () => {
  it('brings a library made on one computer to another, and each one\'s edits to the other', async () => {
    const { desk, laptop, deskSync, laptopSync } = twoComputers();
    addWork(desk.library.store);
    await deskSync.sync();
    await laptopSync.sync();
    expect(laptop.library.store.entries).toEqual(desk.library.store.entries);
    expect(laptop.told?.peers).toEqual([{ device: 'aa', name: 'Computer aa', lastChange: now }]);

    laptop.library.store.entries[0].notes = 'Design review, second round';
    await laptopSync.sync();
    await deskSync.sync();
    expect(desk.library.store.entries[0].notes).toBe('Design review, second round');
    expect(desk.library.store).toEqual(laptop.library.store);
    expect(desk.told?.problem).toBeNull();
  });

  it('brings the logo with the profile, and its removal', async () => {
    const { desk, laptop, deskSync, laptopSync } = twoComputers();
    desk.library.logo = 'iVBORw0KGgoAAAANSUhEUg==';
    await deskSync.sync();
    await laptopSync.sync();
    expect(laptop.library.logo).toBe('iVBORw0KGgoAAAANSUhEUg==');

    delete desk.library.logo;
    await deskSync.sync();
    await laptopSync.sync();
    expect(laptop.library.logo).toBeUndefined();
  });

  it('starts again where it left off: nothing it merged before counts as its own change', async () => {
    const { folder, desk, laptop, deskSync, laptopSync } = twoComputers();
    addWork(desk.library.store);
    await deskSync.sync();
    await laptopSync.sync();

    // The laptop's program starts again, an hour later, and the desk edits meanwhile.
    desk.library.store.entries[0].notes = 'Edited on the desk';
    await deskSync.sync();
    await laptop.start(() => now + hour).sync();
    expect(laptop.library.store.entries[0].notes).toBe('Edited on the desk');
    const { snapshot, log } = JSON.parse(folder.get('bb')!) as { snapshot: unknown[]; log: unknown[] };
    expect([snapshot, log]).toEqual([[], []]);
  });

  it('leaves the document as it is when a file cannot be read, and says so', async () => {
    const { folder, desk, laptop, deskSync, laptopSync } = twoComputers();
    addWork(desk.library.store);
    await deskSync.sync();
    await laptopSync.sync();
    const before = JSON.stringify(laptop.library);

    for (const damaged of ['{"format":"ombravel sync folder","version":1', 'unreadable']) {
      folder.set('aa', damaged);
      await laptopSync.sync();
      expect(JSON.stringify(laptop.library)).toBe(before);
    }
    folder.set('aa', '{"format":"ombravel sync folder","version":1');
    await laptopSync.sync();
    expect(laptop.told?.problem).toBe("A file from Computer aa in the sync folder couldn't be read; its changes are not applied.");
  });

  it('tells both computers of an entry each put on its own invoice at once', async () => {
    const { desk, laptop, deskSync, laptopSync } = twoComputers();
    addWork(desk.library.store);
    await deskSync.sync();
    await laptopSync.sync();
    const bill = (store: Store, id: string, number: string) => {
      store.invoices.push({ ...invoiceFields, id, number });
      store.entries[0].invoiceId = id;
    };
    bill(desk.library.store, 'first', 'INV-7');
    await deskSync.sync();
    bill(laptop.library.store, 'second', 'INV-8');
    await laptopSync.sync();
    await deskSync.sync();
    expect(desk.library.store).toEqual(laptop.library.store);
    for (const computer of [desk, laptop]) {
      expect(computer.told?.problem).toMatch(/^The Site entry of .* was put on invoices INV-8 and INV-7 on two computers at once/);
      expect(computer.billedTwice).toEqual([{ entryId: 'e', invoiceIds: ['second', 'first'] }]);
    }
  });

  it('leaves the document as it is when a file holds a value that would damage it, and says so', async () => {
    const { folder, desk, laptop, deskSync, laptopSync } = twoComputers();
    addWork(desk.library.store);
    await deskSync.sync();
    await laptopSync.sync();
    const before = JSON.stringify(laptop.library);
    // The desk's file as a build that got the rate wrong writes it.
    const file = JSON.parse(folder.get('aa')!) as { clock: [number, number]; log: unknown[] };
    file.clock = [now + hour, 0];
    file.log.push({ kind: 'client', id: 'c', at: file.clock, field: 'hourlyRateCents', value: 'lots' });
    folder.set('aa', JSON.stringify(file));
    await laptopSync.sync();
    expect(JSON.stringify(laptop.library)).toBe(before);
    expect(laptop.told?.problem).toBe("A file from Computer aa in the sync folder couldn't be read; its changes are not applied.");
  });

  it('leaves out only the computer whose file would damage the library, and takes in its next good file', async () => {
    const { folder, desk, laptop, deskSync, laptopSync } = twoComputers();
    const third = new Computer('cc', folder);
    const thirdSync = third.start();
    addWork(desk.library.store);
    for (const sync of [deskSync, laptopSync, thirdSync, deskSync]) await sync.sync();
    // The third computer's file as a build that got the rate wrong writes it.
    const file = JSON.parse(folder.get('cc')!) as { clock: [number, number]; log: unknown[] };
    file.clock = [now + hour, 0];
    file.log.push({ kind: 'client', id: 'c', at: file.clock, field: 'hourlyRateCents', value: 'lots' });
    folder.set('cc', JSON.stringify(file));

    desk.library.store.entries[0].notes = 'Design review, second round';
    await deskSync.sync();
    await laptopSync.sync();
    expect(laptop.library.store.entries[0].notes).toBe('Design review, second round');
    expect(laptop.library.store.clients[0].hourlyRateCents).toBe(9000);
    laptop.library.store.clients[0].name = 'Acme Ltd';
    await laptopSync.sync();
    await deskSync.sync();
    expect(desk.library.store).toEqual(laptop.library.store);
    for (const computer of [desk, laptop]) expect(computer.told?.problem).toBe("A file from Computer cc in the sync folder couldn't be read; its changes are not applied.");

    third.library.store.projects[0].name = 'Shop';
    await thirdSync.sync();
    await deskSync.sync();
    await laptopSync.sync();
    for (const computer of [desk, laptop]) {
      expect(computer.library.store.projects[0].name).toBe('Shop');
      expect(computer.library.store.clients[0].name).toBe('Acme Ltd');
      expect(computer.told?.problem).toBeNull();
    }
  });

  it('neither reads nor writes once this computer stops syncing', async () => {
    const { folder, desk, deskSync } = twoComputers();
    desk.syncing = false;
    addWork(desk.library.store);
    await deskSync.sync();
    expect(folder.size).toBe(0);
    expect(desk.told).toBeUndefined();
  });
});
