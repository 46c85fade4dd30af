import fc from 'fast-check';
import { describe, expect, it } from 'vitest';
import { mergeRecords, mergeStores } from './merge';
import { defaultStore } from './store';
import type { Store } from './store-types';

interface Note {
  id: string;
  text: string;
}

const note = (id: string, text = id): Note => ({ id, text });

describe('mergeRecords', () => {
  it.each<[string, Note[], Note[], Note[], Note[]]>([
    ['nothing changed', [note('a')], [note('a')], [note('a')], [note('a')]],
    ['a remote addition', [], [], [note('r')], [note('r')]],
    ['a local addition', [], [note('l')], [], [note('l')]],
    ['a remote change', [note('a')], [note('a')], [note('a', 'remote')], [note('a', 'remote')]],
    ['a local change', [note('a')], [note('a', 'local')], [note('a')], [note('a', 'local')]],
    ['a change on both sides keeps the local one', [note('a')], [note('a', 'local')], [note('a', 'remote')], [note('a', 'local')]],
    ['a local deletion of an unchanged record', [note('a')], [], [note('a')], []],
    ['a remote deletion of an unchanged record', [note('a')], [note('a')], [], []],
    ['a remote change beats a local deletion', [note('a')], [], [note('a', 'remote')], [note('a', 'remote')]],
    ['a local change beats a remote deletion', [note('a')], [note('a', 'local')], [], [note('a', 'local')]],
    [
      'remote records first, in remote order, then records only the local side has',
      [note('a'), note('b')],
      [note('l1'), note('b'), note('a'), note('l2')],
      [note('b'), note('r'), note('a')],
      [note('b'), note('r'), note('a'), note('l1'), note('l2')],
    ],
  ])('%s', (_, base, local, remote, merged) => {
    expect(mergeRecords(base, local, remote)).toEqual(merged);
  });

  it('compares records regardless of the order of their fields', () => {
    const base = [{ id: 'a', text: 'x', n: 1 }];
    const reordered = [{ n: 1, text: 'x', id: 'a' }];
    expect(mergeRecords(base, reordered, [])).toEqual([]);
  });

  // Each record of the base is kept, edited or deleted on each side; either side may add records.
  const action = fc.constantFrom('keep', 'edit', 'delete');
  const sideOf = (base: Note[], actions: string[], side: string, added: number): Note[] => [
    ...base.flatMap((record, i) =>
      actions[i] === 'delete' ? [] : actions[i] === 'edit' ? [note(record.id, `${record.text} by ${side}`)] : [record],
    ),
    ...Array.from({ length: added }, (_, i) => note(`${side}-${i}`)),
  ];

  it('keeps every edit made on one side only, the local edit when both sides edited, and every addition', () => {
    fc.assert(
      fc.property(
        fc.array(fc.tuple(action, action), { maxLength: 12 }),
        fc.nat(3),
        fc.nat(3),
        (actions, localAdded, remoteAdded) => {
          const base = actions.map((_, i) => note(`b${i}`));
          const local = sideOf(base, actions.map(([mine]) => mine), 'local', localAdded);
          const remote = sideOf(base, actions.map(([, theirs]) => theirs), 'remote', remoteAdded);
          const merged = new Map(mergeRecords(base, local, remote).map((record) => [record.id, record.text]));

          actions.forEach(([mine, theirs], i) => {
            const id = `b${i}`;
            if (mine === 'edit') expect(merged.get(id)).toBe(`${id} by local`);
            else if (theirs === 'edit') expect(merged.get(id)).toBe(`${id} by remote`);
          });
          for (const added of [...local, ...remote].filter((record) => !record.id.startsWith('b'))) {
            expect(merged.get(added.id)).toBe(added.text);
          }
        },
      ),
    );
  });
});

describe('mergeStores', () => {
  const acme = { id: 'C1', name: 'Acme', email: '', address: '', currencyCode: 'USD', hourlyRateCents: 10000, createdAt: 0 };
  const globex = { ...acme, id: 'C2', name: 'Globex' };
  const site = { id: 'P1', clientId: 'C1', name: 'Site', colorHex: '#4F7CFF', isArchived: false };
  const entry = { id: 'E1', projectId: 'P1', start: 1_000, end: 2_000, notes: '' };

  function documentWith(change: (store: Store) => void = () => {}): Store {
    const store = defaultStore();
    store.clients = [structuredClone(acme), structuredClone(globex)];
    store.projects = [structuredClone(site)];
    store.entries = [structuredClone(entry)];
    change(store);
    return store;
  }

  it.each<[string, (store: Store) => void, (store: Store) => void, (merged: Store) => unknown, unknown]>([
    [
      'two windows change different clients: both changes stay',
      (s) => (s.clients[0].name = 'Acme Ltd'),
      (s) => (s.clients[1].hourlyRateCents = 15000),
      (m) => m.clients.map((c) => [c.name, c.hourlyRateCents]),
      [['Acme Ltd', 10000], ['Globex', 15000]],
    ],
    [
      'both windows edit the same client: the window merging keeps its own',
      (s) => (s.clients[0].name = 'Acme (mine)'),
      (s) => (s.clients[0].name = 'Acme (theirs)'),
      (m) => m.clients[0].name,
      'Acme (mine)',
    ],
    [
      'the panel deleted an entry whose notes the main window edited: the edited entry survives',
      (s) => (s.entries[0].notes = 'Kick-off call'),
      (s) => (s.entries = []),
      (m) => m.entries,
      [{ ...entry, notes: 'Kick-off call' }],
    ],
    [
      'the main window deleted a project the panel did not touch: it is gone after the merge',
      () => {},
      (s) => (s.projects = []),
      (m) => m.projects,
      [],
    ],
    [
      'settings changed only remotely are taken as a whole',
      () => {},
      (s) => (s.settings.appearance = 'light'),
      (m) => m.settings.appearance,
      'light',
    ],
    [
      'a local profile change keeps the whole local profile',
      (s) => (s.profile.name = 'Studio'),
      (s) => (s.profile.email = 'hello@example.com'),
      (m) => [m.profile.name, m.profile.email],
      ['Studio', ''],
    ],
    [
      'a local stop that removed the timer beats an unchanged remote timer',
      (s) => delete s.timer,
      () => {},
      (m) => 'timer' in m,
      false,
    ],
    [
      'a remote timer change is taken when the local timer is unchanged',
      () => {},
      (s) => (s.timer = { heartbeat: 5_000, away: [] }),
      (m) => m.timer,
      { heartbeat: 5_000, away: [] },
    ],
  ])('%s', (_, changeLocal, changeRemote, read, expected) => {
    const base = documentWith((s) => (s.timer = { heartbeat: 1_000, away: [] }));
    const local = structuredClone(base);
    const remote = structuredClone(base);
    changeLocal(local);
    changeRemote(remote);
    const merged = mergeStores(base, local, remote);
    expect(merged.version).toBe(1);
    expect(read(merged)).toEqual(expected);
  });
});
