import fc from 'fast-check';
import { describe, expect, it } from 'vitest';
import { defaultStore } from '../document/store';
import { MAX_FIELD_NAME_CHARS, MAX_ID_CHARS, readDeviceFile, writeDeviceFile } from './device-file';
import { SyncReplica } from './replica';

const now = Date.UTC(2027, 0, 4, 9);
const from = { device: 'A', name: 'Desk' };
const unreadable = "A file from Desk in the sync folder couldn't be read; its changes are not applied.";

/** A's file after a library with a client, an edit of it and a deletion, compacted and then logged on. */
function sampleText(): string {
  const replica = new SyncReplica({ device: 'A', name: 'Desk' });
  const library = { store: defaultStore(), logo: 'iVBORw0KGgo=' };
  library.store.clients.push({ id: 'c', name: 'Acme', email: '', address: '', currencyCode: 'EUR', hourlyRateCents: 9000, createdAt: now });
  library.store.clients.push({ id: 'gone', name: 'Old', email: '', address: '', currencyCode: 'EUR', hourlyRateCents: 9000, createdAt: now });
  replica.record(library, now);
  library.store.clients[0].name = 'Acme Ltd';
  library.store.clients.pop();
  replica.record(library, now + 1000);
  replica.compact(['A']);
  library.store.profile.name = 'Studio';
  replica.record(library, now + 2000);
  return writeDeviceFile(replica.file());
}

function withFile(change: (file: Record<string, any>) => void): string {
  const file = JSON.parse(sampleText());
  change(file);
  return JSON.stringify(file);
}

describe('readDeviceFile', () => {
  it('reads back what was written', () => {
    const replica = new SyncReplica({ device: 'B', name: 'Laptop' });
    const read = readDeviceFile(sampleText(), from);
    expect(read.ok).toBe(true);
    if (!read.ok) return;
    expect(writeDeviceFile(read.file)).toBe(sampleText());
    const { library } = replica.merge({ store: defaultStore() }, [read.file], now + 3000);
    expect(library.store.clients.map((client) => client.name)).toEqual(['Acme Ltd']);
    expect(library.store.profile.name).toBe('Studio');
    expect(library.logo).toBe('iVBORw0KGgo=');
  });

  it.each<[string, string, string]>([
    ['not JSON', '{"format": "ombravel sync fo', 'not JSON'],
    ['empty', '', 'not JSON'],
    ['another format', JSON.stringify({ format: 'something else', version: 1 }), 'not a sync folder file'],
    ['a list', '[]', 'not a sync folder file'],
    ['of no known version', withFile((file) => (file.version = 0)), 'no known version'],
    ["another computer's", withFile((file) => (file.device = 'B')), "another computer's"],
    ['without a name', withFile((file) => delete file.name), "computer's name"],
    ['with a clock that is no stamp', withFile((file) => (file.clock = [now, -1])), 'no usable counter'],
    ['with a change later than its clock', withFile((file) => (file.log[0].at = [now + 10_000, 0])), "later than the file's clock"],
    ['with a time beyond what dates hold', withFile((file) => (file.clock = [9e15, 0])), 'no usable time'],
    ['with an unknown kind of record', withFile((file) => (file.snapshot[0].kind = 'activity')), 'unknown kind'],
    ['with an id too long', withFile((file) => (file.snapshot[0].id = 'x'.repeat(MAX_ID_CHARS + 1))), 'id is not a text'],
    ['with a record holding another id', withFile((file) => (file.snapshot.find((record: any) => record.fields.id).fields.id = 'other')), "another record's id"],
    ['with a field that reaches the prototype', withFile((file) => (file.log[0].field = '__proto__')), '__proto__'],
    ['with a field name too long', withFile((file) => (file.log[0].field = 'f'.repeat(MAX_FIELD_NAME_CHARS + 1))), 'field name is not'],
    ['with a change without value', withFile((file) => delete file.log[0].value), 'no value'],
    ['deleting the profile', withFile((file) => (file.log[0] = { kind: 'profile', id: '', at: file.log[0].at, deleted: true })), "can't be deleted"],
    ['with the profile under an id', withFile((file) => (file.log[0].id = 'p')), "doesn't suit its kind"],
    ['with fields that are a list', withFile((file) => (file.snapshot[0].fields = [])), 'has no fields'],
    ['with a seen stamp that is no stamp', withFile((file) => (file.seen.A = 'yesterday')), 'seen of A is not a stamp'],
    ['with a log that is no list', withFile((file) => (file.log = {})), 'log is not a list'],
  ])('refuses a file %s', (_, text, why) => {
    const read = readDeviceFile(text, from);
    expect(read).toMatchObject({ ok: false, problem: unreadable });
    expect(!read.ok && read.detail).toContain(why);
  });

  it('refuses a file of a newer version with its own sentence', () => {
    expect(readDeviceFile(withFile((file) => (file.version = 2)), from)).toMatchObject({
      ok: false,
      problem: 'A file from Desk in the sync folder was written by a newer version of Ombravel; its changes are not applied until you update Ombravel on this computer.',
    });
  });

  it('never throws, whatever is cut from or changed in a file', () => {
    const text = sampleText();
    fc.assert(
      fc.property(fc.nat(text.length), fc.nat(text.length), fc.string({ maxLength: 3 }), (at, length, inserted) => {
        const damaged = text.slice(0, at) + inserted + text.slice(at + (length % 8));
        const read = readDeviceFile(damaged, from);
        if (!read.ok) expect(read.problem).toBe(unreadable);
      }),
      { numRuns: 300 },
    );
  });
});
