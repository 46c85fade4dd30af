import fc from 'fast-check';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { defaultStore } from './store';
import { staleWrite, type StoreBackend } from './backend';
import { messageOf } from '../errors';
import type { Store } from './store-types';
import { toStoredText } from './stored-text';
import { StoreSync, storeFromText } from './sync';

/**
 * An in-memory stand-in for the host's store file: a text with a revision that
 * refuses writes based on an older one as stale. It replaces the host channel,
 * which the program's end-to-end tests exercise for real.
 */
class MemoryBackend implements StoreBackend {
  rev = 0;
  json = '';
  /** Texts written, in order. */
  writes: string[] = [];
  /** Failure texts for the next writes, one each. */
  failures: string[] = [];
  /** When set, writes wait until it resolves. */
  gate: Promise<void> | undefined;

  async load() {
    return { rev: this.rev, json: this.json };
  }

  async save(json: string, baseRev: number) {
    await this.gate;
    const failure = this.failures.shift();
    if (failure) throw failure === 'stale' ? staleWrite() : new Error(failure);
    if (baseRev !== this.rev) throw staleWrite();
    this.writes.push(json);
    this.json = json;
    return ++this.rev;
  }

  watch() {
    return () => {};
  }

  /** Another window's write. */
  writeElsewhere(change: (store: Store) => void) {
    const store = JSON.parse(this.json) as Store;
    change(store);
    this.json = toStoredText(store);
    this.rev += 1;
  }

  stored(): Store {
    return JSON.parse(this.json) as Store;
  }
}

/** One window: its document and its last reported failure, kept the way the interface keeps them. */
function openWindow(backend: StoreBackend) {
  const window = { store: defaultStore(), error: '' };
  const sync = new StoreSync({
    backend,
    current: () => structuredClone(window.store),
    replaceCurrent: (store) => (window.store = store),
    storedText: () => toStoredText(window.store),
    reportFailure: (text) => (window.error = text),
    onSuccess: () => (window.error = ''),
  });
  return { window, sync };
}

const client = (id: string, name: string) => ({
  id,
  name,
  email: '',
  address: '',
  currencyCode: 'EUR',
  hourlyRateCents: 9000,
  createdAt: 0,
});

function backendWithClients(): MemoryBackend {
  const backend = new MemoryBackend();
  const store = defaultStore();
  store.clients = [client('C1', 'Acme'), client('C2', 'Globex')];
  backend.json = toStoredText(store);
  return backend;
}

/** Lets every pending promise chain run (nothing here waits on a timer unless told to). */
const settle = () => vi.advanceTimersByTimeAsync(0);

beforeEach(() => {
  vi.useFakeTimers();
});

afterEach(() => {
  vi.useRealTimers();
});

describe('loading', () => {
  it.each([
    ['empty', ''],
    ['blank', ' \n\t\u3000'],
  ])('writes the default document at once on a first start (%s file), then nothing while nothing changes', async (_, text) => {
    const backend = new MemoryBackend();
    backend.json = text;
    const { sync } = openWindow(backend);
    await sync.load();
    await settle();
    expect(backend.writes).toEqual([toStoredText(defaultStore())]);

    await sync.save();
    await sync.reload();
    expect(backend.writes).toHaveLength(1);
  });

  it('neither writes nor even serialises a stored text that needs nothing', async () => {
    const backend = backendWithClients();
    let serialised = 0;
    const sync = new StoreSync({
      backend,
      current: defaultStore,
      replaceCurrent: () => {},
      storedText: () => String(++serialised),
      reportFailure: () => {},
      onSuccess: () => {},
    });
    await sync.load();
    await settle();
    expect(serialised).toBe(0);
    expect(backend.writes).toEqual([]);
  });

  it('rewrites a file of an older build in its completed form without any change by the user', async () => {
    const older = defaultStore();
    delete (older.profile as Partial<Store['profile']>).taxLabel;
    const backend = new MemoryBackend();
    backend.json = JSON.stringify(older);
    await openWindow(backend).sync.load();
    await settle();
    expect(backend.stored().profile.taxLabel).toBe('Tax');
  });

  it.each([
    ['damaged', '{"version": 1, "clients": [', /^The data file is damaged \(.+\)\. Replace it with a copy from the Backups folder, then try again\.$/],
    ['from a newer version', '{"version": 2}', /^This data was saved by a newer version of Ombravel\. Update Ombravel to open it\.$/],
  ])('refuses a file %s and writes nothing, not even when asked to save', async (_, text, message) => {
    const backend = new MemoryBackend();
    backend.json = text;
    const { window, sync } = openWindow(backend);
    await expect(sync.load()).rejects.toThrow(message);

    await sync.save();
    await vi.advanceTimersByTimeAsync(120_000);
    expect(window.error).toBe("Couldn't save: your data hasn't been read yet.");
    expect(backend.writes).toEqual([]);
    expect(backend.json).toBe(text);
  });
});

describe('saving while another window saves', () => {
  it('merges changes to different clients after a stale answer and writes both', async () => {
    const backend = backendWithClients();
    const { window, sync } = openWindow(backend);
    await sync.load();

    backend.writeElsewhere((s) => (s.clients[1].name = 'Globex Corp'));
    window.store.clients[0].name = 'Acme Ltd';
    await sync.save();

    expect(backend.stored().clients.map((c) => c.name)).toEqual(['Acme Ltd', 'Globex Corp']);
    expect(window.store.clients.map((c) => c.name)).toEqual(['Acme Ltd', 'Globex Corp']);
    expect(window.error).toBe('');
  });

  it('merges and writes unsaved changes when reloading after another window saved', async () => {
    const backend = backendWithClients();
    const { window, sync } = openWindow(backend);
    await sync.load();

    window.store.clients[0].name = 'Acme Ltd';
    sync.touch();
    backend.writeElsewhere((s) => s.clients.push(client('C3', 'Initech')));
    await sync.reload();

    expect(backend.stored().clients.map((c) => c.name)).toEqual(['Acme Ltd', 'Globex', 'Initech']);
  });

  it('reports a stored document it can\'t merge with, and keeps its own changes without writing over it', async () => {
    const backend = backendWithClients();
    const { window, sync } = openWindow(backend);
    await sync.load();
    const writes = backend.writes.length;

    window.store.clients[0].name = 'Acme Ltd';
    sync.touch();
    backend.writeElsewhere((s) => (s.clients[1].hourlyRateCents = 12.5));
    const damaged = backend.json;
    await sync.reload();
    await vi.advanceTimersByTimeAsync(120_000);

    expect(window.error).toBe(
      'The data file is damaged (client "Globex": the hourly rate is not a whole number of cents). Replace it with a copy from the Backups folder, then try again.',
    );
    expect(window.store.clients.map((c) => c.name)).toEqual(['Acme Ltd', 'Globex']);
    expect(backend.writes).toHaveLength(writes);
    expect(backend.json).toBe(damaged);
  });

  it('takes the other window\'s document as it is when nothing changed here', async () => {
    const backend = backendWithClients();
    const { window, sync } = openWindow(backend);
    await sync.load();
    const writes = backend.writes.length;

    backend.writeElsewhere((s) => (s.clients = []));
    await sync.reload();

    expect(window.store.clients).toEqual([]);
    expect(backend.writes).toHaveLength(writes);
  });

  it('reads only the timer when another window changed nothing else, and the whole document otherwise', async () => {
    const backend = backendWithClients();
    backend.writeElsewhere((s) => (s.timer = { heartbeat: 1000, away: [] }));
    const { window, sync } = openWindow(backend);
    await sync.load();

    backend.writeElsewhere((s) => (s.timer = { heartbeat: 61_000, away: [{ start: 1000, end: 61_000 }] }));
    const parse = vi.spyOn(JSON, 'parse');
    await sync.reload();
    expect(window.store.timer).toEqual({ heartbeat: 61_000, away: [{ start: 1000, end: 61_000 }] });
    expect(parse.mock.calls.every(([text]) => text.length < 200)).toBe(true);

    backend.writeElsewhere((s) => {
      s.clients[0].name = 'Acme Ltd';
      s.timer!.heartbeat = 121_000;
    });
    await sync.reload();
    expect(window.store.clients.map((c) => c.name)).toEqual(['Acme Ltd', 'Globex']);
    expect(window.store.timer?.heartbeat).toBe(121_000);
    parse.mockRestore();
  });

  it('writes a change of the timer alone without serialising the document, yet as the whole would be written', async () => {
    const backend = backendWithClients();
    backend.writeElsewhere((s) => (s.timer = { heartbeat: 1000, away: [] }));
    const window = { store: defaultStore() };
    let serialised = 0;
    const sync = new StoreSync({
      backend,
      current: () => window.store,
      replaceCurrent: (store) => (window.store = store),
      storedText: () => (serialised++, toStoredText(window.store)),
      reportFailure: () => {},
      onSuccess: () => {},
    });
    await sync.load();

    window.store.timer = { heartbeat: 61_000, away: [{ start: 1000, end: 61_000 }] };
    sync.touchTimer();
    await sync.save();
    expect(serialised).toBe(0);
    expect(backend.json).toBe(toStoredText(window.store));

    // A change elsewhere whose write failed still goes out with the next heartbeat.
    window.store.clients[0].name = 'Acme Ltd';
    sync.touch();
    backend.failures = ['The disk is full'];
    await sync.save();
    window.store.timer.heartbeat = 121_000;
    sync.touchTimer();
    await sync.save();
    expect(backend.json).toBe(toStoredText(window.store));
    expect(backend.stored().clients[0].name).toBe('Acme Ltd');
  });

  it('gives up after three stale answers in a row, reports it and tries again later', async () => {
    const backend = backendWithClients();
    const { window, sync } = openWindow(backend);
    await sync.load();

    window.store.clients[0].name = 'Acme Ltd';
    backend.failures = ['stale', 'stale', 'stale'];
    await sync.save();
    expect(window.error).toBe("Couldn't save: another window kept saving. Try again.");
    expect(backend.stored().clients[0].name).toBe('Acme');

    await vi.advanceTimersByTimeAsync(5_000);
    expect(backend.stored().clients[0].name).toBe('Acme Ltd');
    expect(window.error).toBe('');
  });

  it('does not lose a change made while a write waits for the host', async () => {
    const backend = backendWithClients();
    const { window, sync } = openWindow(backend);
    await sync.load();

    let open = () => {};
    backend.gate = new Promise((resolve) => (open = resolve));
    window.store.clients[0].name = 'Acme Ltd';
    const writing = sync.save();
    await settle();
    // Typed while the write waits; its own save is still pending when another window saves.
    window.store.clients[1].name = 'Globex Corp';
    sync.touch();
    open();
    await writing;
    backend.writeElsewhere((s) => s.clients.push(client('C3', 'Initech')));
    await sync.reload();

    expect(backend.stored().clients.map((c) => c.name)).toEqual(['Acme Ltd', 'Globex Corp', 'Initech']);
    expect(sync.dirty).toBe(false);
  });
});

describe('failed writes', () => {
  it('are retried after 5, 10, 20, 40, then every 60 seconds, and a success starts over at 5', async () => {
    const backend = backendWithClients();
    const { window, sync } = openWindow(backend);
    await sync.load();
    const attempts: number[] = [];
    const save = backend.save.bind(backend);
    backend.save = (json, baseRev) => {
      attempts.push(Date.now());
      return save(json, baseRev);
    };

    window.store.clients[0].name = 'Acme Ltd';
    backend.failures = Array(6).fill('The disk is full');
    const began = Date.now();
    await sync.save();
    expect(window.error).toBe("Couldn't save: The disk is full");
    await vi.advanceTimersByTimeAsync(5_000 + 10_000 + 20_000 + 40_000 + 60_000 + 60_000);

    expect(attempts.map((time) => (time - began) / 1000)).toEqual([0, 5, 15, 35, 75, 135, 195]);
    expect(backend.stored().clients[0].name).toBe('Acme Ltd');
    expect(window.error).toBe('');

    window.store.clients[0].name = 'Acme GmbH';
    backend.failures = ['The disk is full'];
    const failedAgain = Date.now();
    await sync.save();
    await vi.advanceTimersByTimeAsync(60_000);
    expect(attempts.slice(-2).map((time) => (time - failedAgain) / 1000)).toEqual([0, 5]);
  });

  it('leave the document untouched', async () => {
    const backend = backendWithClients();
    const { window, sync } = openWindow(backend);
    await sync.load();

    window.store.clients[0].name = 'Acme Ltd';
    backend.failures = ['The disk is full'];
    await sync.save();
    expect(window.store.clients[0].name).toBe('Acme Ltd');
    expect(sync.dirty).toBe(true);
  });
});

describe('replace', () => {
  it('writes the restored document over a newer stored one without merging', async () => {
    const backend = backendWithClients();
    const { window, sync } = openWindow(backend);
    await sync.load();

    backend.writeElsewhere((s) => s.clients.push(client('C3', 'Initech')));
    const restored = defaultStore();
    restored.clients = [client('C9', 'Restored')];
    window.store = restored;
    await sync.replace();

    expect(backend.json).toBe(toStoredText(restored));
    expect(window.store).toBe(restored);
  });

  it('reports a failed write to the caller as well', async () => {
    const backend = backendWithClients();
    const { window, sync } = openWindow(backend);
    await sync.load();

    window.store = defaultStore();
    backend.failures = ['Permission denied'];
    await expect(sync.replace()).rejects.toThrow("Couldn't save: Permission denied");
    expect(window.error).toBe("Couldn't save: Permission denied");
  });
});

describe('stored texts from older, newer or damaged files', () => {
  const damaged = /^The data file is damaged \(.+\)\. Replace it with a copy from the Backups folder, then try again\.$/;
  const newer = 'This data was saved by a newer version of Ombravel. Update Ombravel to open it.';

  /** The document a text gives, written and read again; or the sentence it was refused with. */
  function read(text: string): string {
    try {
      const stored = toStoredText(storeFromText(text));
      expect(toStoredText(storeFromText(stored))).toBe(stored);
      return stored;
    } catch (failure) {
      const message = messageOf(failure);
      if (message !== newer) expect(message).toMatch(damaged);
      return message;
    }
  }

  const version = fc.oneof(fc.constant(undefined), fc.integer({ min: -1, max: 3 }), fc.jsonValue());
  const documentLike = fc.record(
    {
      version,
      clients: fc.oneof(fc.array(fc.dictionary(fc.constantFrom('id', 'name', 'hourlyRateCents', 'extra'), fc.jsonValue())), fc.jsonValue()),
      entries: fc.oneof(fc.array(fc.dictionary(fc.constantFrom('id', 'projectId', 'start', 'end', 'notes'), fc.jsonValue())), fc.jsonValue()),
      settings: fc.jsonValue(),
      timer: fc.jsonValue(),
    },
    { requiredKeys: [] },
  );

  it('either open as a document that writes and reads back the same, or are refused with their sentence', () => {
    fc.assert(fc.property(fc.string(), (text) => void read(text)));
    fc.assert(fc.property(fc.jsonValue(), (value) => void read(JSON.stringify(value))));
    fc.assert(fc.property(documentLike, (value) => void read(JSON.stringify(value))));
  });

  it('refuse only a version that is newer', () => {
    expect(read('{"version":2}')).toBe(newer);
    expect(read('{"version":0,"clients":[{"id":"C","name":"Acme"}]}')).toContain('"name": "Acme"');
    expect(read('{"clients":[{"id":"C","name":"Acme"}]}')).toContain('"name": "Acme"');
  });
});
