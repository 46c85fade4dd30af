import fc from 'fast-check';
import { describe, expect, it } from 'vitest';
import { defaultStore } from '../document/store';
import type { Entry, Invoice, Store } from '../document/store-types';
import { MAX_CLOCK_AHEAD_MS } from './clock';
import { isDeletion, type Change } from './changes';
import type { Library } from './library';
import { materialise, applyChange, type Registers } from './registers';
import { conflictSentence, doubleBillingSentence } from './repairs';
import { SyncReplica, type DeviceFile } from './replica';
import { awayIntervals, heartbeat, startTimer, stopTimer } from '../timer';

const now = Date.UTC(2027, 0, 4, 9);
const hour = 3_600_000;

function library(): Library {
  const store = defaultStore();
  store.clients.push({ id: 'c', name: 'Acme', email: '', address: '', currencyCode: 'EUR', hourlyRateCents: 9000, createdAt: now });
  store.projects.push({ id: 'p', clientId: 'c', name: 'Site', colorHex: '#4F7CFF', isArchived: false });
  store.entries.push({ id: 'e', projectId: 'p', start: now - 2 * hour, end: now - hour, notes: 'Design' });
  return { store };
}

function invoice(id: string, number: string, issueDate: number): Invoice {
  return {
    id, number, clientId: 'c', issueDate, dueDate: issueDate, periodStart: 0, periodEnd: issueDate, taxRateBasisPoints: 0, status: 'sent', roundingMinutes: 6,
    notes: '', showsEntryDetails: true, currencyCode: '', roundsToCurrencyUnit: false, roundsHalfCentsExactly: false, wasIssued: true, extraLines: [],
    discountKind: 'none', discountValue: 0, reference: '', templateID: '',
  };
}

/** Two computers that share `library()`: A made it, B joined. */
function pair() {
  const a = { replica: new SyncReplica({ device: 'A', name: 'Desk' }), library: library() };
  a.replica.record(a.library, now);
  const b = { replica: new SyncReplica({ device: 'B', name: 'Laptop' }), library: { store: defaultStore() } as Library };
  b.library = b.replica.merge(b.library, [a.replica.file()], now).library;
  a.library = a.replica.merge(a.library, [b.replica.file()], now).library;
  return { a, b };
}

type Side = ReturnType<typeof pair>['a'];

/** Each edits its own copy at its time; then each merges the other's file. */
function concurrently(a: Side, b: Side, editA: (store: Store) => void, atA: number, editB: (store: Store) => void, atB: number) {
  editA(a.library.store);
  a.replica.record(a.library, atA);
  editB(b.library.store);
  b.replica.record(b.library, atB);
  const later = Math.max(atA, atB);
  const fromA = b.replica.merge(b.library, [a.replica.file()], later);
  const fromB = a.replica.merge(a.library, [b.replica.file()], later);
  // The timer record is each computer's own.
  const shared = ({ store: { timer: _, ...store }, ...rest }: Library) => ({ ...rest, store });
  expect(shared(fromA.library)).toEqual(shared(fromB.library));
  return fromA;
}

const entry = (store: Store, id = 'e'): Entry | undefined => store.entries.find((candidate) => candidate.id === id);
const removeEntry = (id: string) => (store: Store) => {
  store.entries = store.entries.filter((candidate) => candidate.id !== id);
};

describe('a deletion and an edit of the same record', () => {
  it.each<[string, number, number, boolean]>([
    ['an edit made after the deletion brings the record back', now + 1000, now + 2000, true],
    ['an edit made before the deletion is lost with it', now + 2000, now + 1000, false],
  ])('%s', (_, deletedAt, editedAt, kept) => {
    const { a, b } = pair();
    const merged = concurrently(a, b, removeEntry('e'), deletedAt, (store) => (entry(store)!.notes = 'Design review'), editedAt);
    expect(entry(merged.library.store)?.notes).toBe(kept ? 'Design review' : undefined);
  });

  it('keeps an entry billed on one computer while another deleted it unbilled, later', () => {
    const { a, b } = pair();
    const bill = (store: Store) => {
      store.invoices.push(invoice('i', 'INV-1', now));
      Object.assign(entry(store)!, { invoiceId: 'i', billedRateCents: 9000 });
    };
    const merged = concurrently(a, b, bill, now + 1000, removeEntry('e'), now + 2000);
    expect(entry(merged.library.store)).toMatchObject({ invoiceId: 'i', notes: 'Design' });
  });

  it('keeps a project deleted on one computer while another tracked time on it', () => {
    const { a, b } = pair();
    const deleteProject = (store: Store) => {
      store.projects = [];
      store.entries = [];
    };
    const track = (store: Store) => store.entries.push({ id: 'f', projectId: 'p', start: now - hour, end: now, notes: '' });
    const merged = concurrently(a, b, track, now + 1000, deleteProject, now + 2000);
    expect(merged.library.store.projects.map((project) => project.id)).toEqual(['p']);
    expect(merged.library.store.entries.map((kept) => kept.id)).toEqual(['f']);
  });

  it('unbills an entry put on an invoice another computer deleted', () => {
    const { a, b } = pair();
    a.library.store.invoices.push({ ...invoice('i', 'INV-1', now), status: 'draft', wasIssued: false });
    a.library = a.replica.merge(a.library, [], now).library;
    b.library = b.replica.merge(b.library, [a.replica.file()], now).library;
    const addToDraft = (store: Store) => Object.assign(entry(store)!, { invoiceId: 'i', billedRateCents: 9000 });
    const deleteDraft = (store: Store) => (store.invoices = []);
    const merged = concurrently(a, b, addToDraft, now + 2000, deleteDraft, now + 1000);
    expect(merged.library.store.invoices).toEqual([]);
    expect(entry(merged.library.store)).not.toHaveProperty('invoiceId');
    expect(entry(merged.library.store)).not.toHaveProperty('billedRateCents');
    expect(merged.changes.map((change) => !isDeletion(change) && change.field)).toEqual(['invoiceId', 'billedRateCents']);
  });
});

describe('timers started on two computers', () => {
  it('keeps the one started later running and stops the other when it started', () => {
    const { a, b } = pair();
    const start = (id: string, at: number) => (store: Store) => store.entries.push({ id, projectId: 'p', start: at, notes: '' });
    const merged = concurrently(a, b, start('early', now), now, start('late', now + 600_000), now + 600_000);
    expect(entry(merged.library.store, 'early')?.end).toBe(now + 600_000);
    expect(entry(merged.library.store, 'late')?.end).toBeUndefined();
  });

  it("drops this computer's timer record when another computer's timer replaced its running entry", () => {
    const { a, b } = pair();
    a.library.store.entries.push({ id: 'mine', projectId: 'p', start: now, notes: '' });
    a.library.store.timer = { heartbeat: now, away: [] };
    a.replica.record(a.library, now);
    b.library.store.entries.push({ id: 'theirs', projectId: 'p', start: now + 1000, notes: '' });
    b.replica.record(b.library, now + 1000);
    const merged = a.replica.merge(a.library, [b.replica.file()], now + 2000);
    expect(merged.library.store.timer).toEqual({ away: [], startedElsewhere: true });
    const unchanged = a.replica.merge(merged.library, [], now + 3000);
    expect(unchanged.changes).toEqual([]);
  });

  it('never finds away time in a timer another computer runs, however long this one slept', () => {
    const { a, b } = pair();
    b.library.store.entries.push({ id: 'theirs', projectId: 'p', start: now, notes: '' });
    b.replica.record(b.library, now);
    const merged = a.replica.merge(a.library, [b.replica.file()], now + 1000).library;
    heartbeat(merged.store, now + 2000);
    expect(heartbeat(merged.store, now + 3 * hour)).toBe(false);
    expect(awayIntervals(merged.store)).toEqual([]);
    stopTimer(merged.store, now + 3 * hour);
    startTimer(merged.store, 'p', now + 3 * hour);
    heartbeat(merged.store, now + 3 * hour);
    heartbeat(merged.store, now + 4 * hour);
    expect(awayIntervals(merged.store)).toEqual([{ start: now + 3 * hour, end: now + 4 * hour }]);
  });
});

describe('an entry billed on two computers at once', () => {
  const bill = (id: string, number: string) => (store: Store) => {
    store.invoices.push(invoice(id, number, now));
    entry(store)!.invoiceId = id;
    entry(store)!.billedRateCents = 9000;
  };

  it('stays on one invoice, the same on both, and both computers name the two invoices', () => {
    const { a, b } = pair();
    bill('first', 'INV-7')(a.library.store);
    a.replica.record(a.library, now);
    bill('second', 'INV-8')(b.library.store);
    b.replica.record(b.library, now + 1000);
    const onB = b.replica.merge(b.library, [a.replica.file()], now + 2000);
    const onA = a.replica.merge(a.library, [b.replica.file()], now + 2000);
    expect(onA.library).toEqual(onB.library);
    expect(onA.library.store.entries.map((billed) => billed.invoiceId)).toEqual(['second']);
    for (const merged of [onA, onB]) {
      expect(merged.doubleBilled).toEqual([{ entryId: 'e', invoiceIds: ['second', 'first'] }]);
      expect(doubleBillingSentence(merged.library.store, merged.doubleBilled[0], 'en-US')).toBe(
        'The Site entry of Jan 4, 2027 was put on invoices INV-8 and INV-7 on two computers at once. It stays on INV-8 only; check the amounts of INV-7.',
      );
    }
    expect(a.replica.merge(onA.library, [b.replica.file()], now + 3000).doubleBilled).toEqual(onA.doubleBilled);
  });

  it('is no longer reported once the invoice that lost the entry is deleted', () => {
    const { a, b } = pair();
    const merged = concurrently(a, b, bill('first', 'INV-7'), now, bill('second', 'INV-8'), now + 1000);
    expect(merged.doubleBilled).toHaveLength(1);
    const deleteFirst = (store: Store) => void (store.invoices = store.invoices.filter((kept) => kept.id !== 'first'));
    expect(concurrently(a, b, deleteFirst, now + 5000, () => {}, now + 5000).doubleBilled).toEqual([]);
  });
});

describe("values from another computer's file", () => {
  /** B's file with one field of one record written by a build that got it wrong. */
  function fileWith(kind: 'entry' | 'client', id: string, field: string, value: unknown): DeviceFile {
    const { b } = pair();
    const file = b.replica.file();
    const stamp = { wall: now + 1000, counter: 0, device: 'B' };
    return { ...file, clock: stamp, log: [...file.log, { kind, id, field, value, stamp }] };
  }

  it.each([
    ['notes that are no text', 'entry', 'e', 'notes', 42, (store: Store) => expect(entry(store)?.notes).toBe('')],
    ['an unbilled entry without a usable project is left out', 'entry', 'e', 'projectId', { id: 'p' }, (store: Store) => expect(entry(store)).toBeUndefined()],
  ] as const)('are read as the stored document is: %s', (_, kind, id, field, value, check) => {
    const a = { replica: new SyncReplica({ device: 'A', name: 'Desk' }), library: library() };
    a.replica.record(a.library, now);
    const merged = a.replica.merge(a.library, [fileWith(kind, id, field, value)], now + 2000);
    check(merged.library.store);
  });

  it.each([
    ['a rate that is no number', 'hourlyRateCents', 'lots'],
    ['a name that is a list', 'name', ['Acme']],
  ])('that would damage the library change nothing here, and say so: %s', (_, field, value) => {
    const a = { replica: new SyncReplica({ device: 'A', name: 'Desk' }), library: library() };
    a.replica.record(a.library, now);
    const merged = a.replica.merge(a.library, [fileWith('client', 'c', field, value)], now + 2000);
    expect(merged.leftOut).toEqual([{ device: 'B', name: 'Laptop' }]);
    expect(merged.library).toEqual(library());
  });

  it("leave out that computer's file alone: the others' changes merge, this computer's go on, and the next good file is taken in", () => {
    const { a, b } = pair();
    const c = { replica: new SyncReplica({ device: 'C', name: 'Studio' }), library: { store: defaultStore() } as Library };
    c.library = c.replica.merge(c.library, [a.replica.file(), b.replica.file()], now).library;
    c.library.store.entries[0].notes = 'Design, from the studio';
    c.replica.record(c.library, now + 1000);
    const stamp = { wall: now + 1000, counter: 1, device: 'B' };
    const damaging = { ...b.replica.file(), clock: stamp, log: [...b.replica.file().log, { kind: 'client' as const, id: 'c', field: 'hourlyRateCents', value: 'lots', stamp }] };

    a.library.store.clients[0].name = 'Acme Ltd';
    const merged = a.replica.merge(a.library, [damaging, c.replica.file()], now + 2000);
    expect(merged.leftOut).toEqual([{ device: 'B', name: 'Laptop' }]);
    expect(entry(merged.library.store)?.notes).toBe('Design, from the studio');
    expect(merged.library.store.clients[0]).toMatchObject({ name: 'Acme Ltd', hourlyRateCents: 9000 });
    c.library = c.replica.merge(c.library, [a.replica.file(), damaging], now + 2000).library;
    expect(c.library.store).toEqual(merged.library.store);

    b.library.store.projects[0].name = 'Shop';
    b.replica.record(b.library, now + 3000);
    const good = a.replica.merge(merged.library, [b.replica.file()], now + 4000);
    expect(good.leftOut).toEqual([]);
    expect(good.library.store.projects[0].name).toBe('Shop');
    expect(good.library.store.clients[0]).toMatchObject({ name: 'Acme Ltd', hourlyRateCents: 9000 });
  });
});

describe('a list field edited on two computers at once', () => {
  it("takes the later computer's whole list, the same on both: an invoice's extra lines are not combined", () => {
    const { a, b } = pair();
    const draft = (store: Store) => store.invoices.push({ ...invoice('i', 'INV-1', now), status: 'draft', wasIssued: false });
    const drafted = concurrently(a, b, draft, now, () => {}, now).library;
    a.library = structuredClone(drafted);
    b.library = structuredClone(drafted);
    const line = (id: string, description: string) => (store: Store) =>
      store.invoices[0].extraLines.push({ id, description, quantityHundredths: 100, unitPriceCents: 5000 });
    const merged = concurrently(a, b, line('travel', 'Travel'), now + 2000, line('hosting', 'Hosting'), now + 1000);
    expect(merged.library.store.invoices[0].extraLines.map((kept) => kept.description)).toEqual(['Travel']);
  });
});

describe('invoice numbers issued on two computers', () => {
  it('keeps both invoices as they are and names both in the conflict', () => {
    const { a, b } = pair();
    const issue = (id: string, at: number) => (store: Store) => store.invoices.push(invoice(id, 'INV-7', at));
    const merged = concurrently(a, b, issue('first', Date.UTC(2027, 0, 3)), now, issue('second', Date.UTC(2027, 0, 4)), now + 1000);
    expect(merged.library.store.invoices.map((kept) => [kept.id, kept.number])).toEqual([['first', 'INV-7'], ['second', 'INV-7']]);
    expect(merged.conflicts).toEqual([{ number: 'INV-7', invoiceIds: ['first', 'second'] }]);
    expect(conflictSentence(merged.library.store, merged.conflicts[0], 'en-US')).toBe(
      'Invoice number INV-7 was given out on more than one computer: to Acme dated Jan 3, 2027 and Acme dated Jan 4, 2027. Each invoice keeps it until you change one of them.',
    );
  });
});

describe('what stays on one computer', () => {
  it('shares neither its own settings nor its timer record', () => {
    const { a, b } = pair();
    const own = (store: Store) => {
      Object.assign(store.settings, { launchAtLogin: true, hotkeyEnabled: false, trayStyle: 'icon', recordActivity: false, untrackedHidden: [now] });
      store.settings.weeklyGoalHours = 30;
      store.timer = { heartbeat: now, away: [] };
    };
    own(a.library.store);
    const changes = a.replica.record(a.library, now + 1000);
    expect(changes.map((change) => `${change.kind} ${!isDeletion(change) && change.field}`)).toEqual(['settings weeklyGoalHours']);
    const merged = b.replica.merge(b.library, [a.replica.file()], now + 2000);
    expect(merged.library.store.settings).toEqual({ ...defaultStore().settings, weeklyGoalHours: 30 });
  });

  it('shares the logo with the profile, and its removal', () => {
    const { a, b } = pair();
    a.library.logo = 'iVBORw0KGgo=';
    a.replica.record(a.library, now + 1000);
    expect(b.replica.merge(b.library, [a.replica.file()], now + 1000).library.logo).toBe('iVBORw0KGgo=');
    delete a.library.logo;
    a.replica.record(a.library, now + 2000);
    expect(b.replica.merge(b.library, [a.replica.file()], now + 2000).library).not.toHaveProperty('logo');
  });
});

describe('a computer whose clock runs ahead', () => {
  it('has its changes held back until they are no more than a day ahead', () => {
    const { a, b } = pair();
    const ahead = now + MAX_CLOCK_AHEAD_MS + hour;
    entry(a.library.store)!.notes = 'From the future';
    a.replica.record(a.library, ahead);
    const held = b.replica.merge(b.library, [a.replica.file()], now);
    expect(entry(held.library.store)?.notes).toBe('Design');
    expect(held.heldBack).toEqual([
      {
        device: 'A',
        name: 'Desk',
        count: 1,
        sentence: "Changes from Desk are dated more than a day ahead of this computer's clock; they wait until then. Check the date and time on both computers.",
      },
    ]);
    entry(held.library.store)!.notes = 'Edited meanwhile';
    expect(b.replica.record(held.library, now)[0].stamp.wall).toBe(now);
    const applied = b.replica.merge(held.library, [], now + 2 * hour);
    expect(entry(applied.library.store)?.notes).toBe('From the future');
    expect(applied.heldBack).toEqual([]);
  });
});

describe('applying changes', () => {
  const changes: Change[] = [
    { kind: 'entry', id: 'e', field: 'id', value: 'e', stamp: { wall: 1, counter: 0, device: 'A' } },
    { kind: 'entry', id: 'e', field: 'projectId', value: 'p', stamp: { wall: 1, counter: 0, device: 'A' } },
    { kind: 'entry', id: 'e', field: 'start', value: 0, stamp: { wall: 1, counter: 0, device: 'A' } },
    { kind: 'entry', id: 'e', field: 'notes', value: 'A', stamp: { wall: 2, counter: 0, device: 'A' } },
    { kind: 'entry', id: 'e', field: 'notes', value: 'B', stamp: { wall: 2, counter: 0, device: 'B' } },
    { kind: 'entry', id: 'e', deleted: true, stamp: { wall: 3, counter: 0, device: 'A' } },
    { kind: 'entry', id: 'e', field: 'end', value: 5, stamp: { wall: 4, counter: 0, device: 'B' } },
    { kind: 'entry', id: 'f', field: 'id', value: 'f', stamp: { wall: 1, counter: 1, device: 'B' } },
    { kind: 'entry', id: 'f', deleted: true, stamp: { wall: 2, counter: 1, device: 'A' } },
    { kind: 'profile', id: '', field: 'name', value: 'Studio', stamp: { wall: 1, counter: 0, device: 'B' } },
    { kind: 'profile', id: '', field: 'name', value: 'Studio Nord', stamp: { wall: 1, counter: 0, device: 'C' } },
  ];
  const local = { store: defaultStore() };

  it('gives one library whatever the order and however often each arrives', () => {
    const expected = materialiseAll(changes);
    expect(expected.store.entries).toEqual([{ id: 'e', projectId: 'p', start: 0, notes: 'B', end: 5 }]);
    expect(expected.store.profile.name).toBe('Studio Nord');
    fc.assert(
      fc.property(fc.shuffledSubarray([...changes, ...changes], { minLength: changes.length * 2 }), fc.array(fc.nat(changes.length - 1)), (order, repeated) => {
        expect(materialiseAll([...order, ...repeated.map((index) => changes[index])])).toEqual(expected);
      }),
      { numRuns: 200 },
    );
  });

  function materialiseAll(all: Change[]): Library {
    const registers: Registers = new Map();
    for (const change of all) applyChange(registers, change);
    return materialise(registers, local);
  }
});

describe('a computer starting again', () => {
  it('goes on from its own file and the library it last merged, without repeating or losing a change', () => {
    const { a, b } = pair();
    entry(a.library.store)!.notes = 'Before the restart';
    a.replica.record(a.library, now + 1000);
    const file: DeviceFile = a.replica.file();
    const restarted = new SyncReplica({ device: 'A', name: 'Desk', own: file, base: a.library });
    entry(a.library.store)!.end = now;
    const changes = restarted.record(a.library, now + 500);
    expect(changes.map((change) => [!isDeletion(change) && change.field, change.stamp.wall])).toEqual([['end', now + 1000]]);
    const merged = b.replica.merge(b.library, [restarted.file()], now + 2000);
    expect(entry(merged.library.store)).toMatchObject({ notes: 'Before the restart', end: now });
  });
});
