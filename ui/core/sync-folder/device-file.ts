// One computer's file as text (JSON, before encryption), and the reader that takes in only
// what it can trust: anything damaged or foreign is refused whole, with the sentence shown.

import { messageOf } from '../errors';
import { compareStamps, type Stamp } from './clock';
import { isDeletion, type Change } from './changes';
import { listKinds, singleKinds, SINGLE_ID, type ListKind, type RecordKind } from './library';
import type { DeviceFile } from './replica';

const FORMAT = 'ombravel sync folder';
const VERSION = 1;

/** Far above a library of a hundred thousand entries with a logo; beyond it a file is not a library's. */
export const MAX_FILE_CHARS = 256 * 1024 * 1024;
export const MAX_RECORDS = 2_000_000;
export const MAX_COMPUTERS = 1_000;
export const MAX_ID_CHARS = 200;
export const MAX_FIELD_NAME_CHARS = 100;
export const MAX_NAME_CHARS = 200;
/** The year 275760, the last time JavaScript dates can hold. */
const LAST_TIME = 8.64e15;

type StampText = [number, number];

interface RecordText {
  kind: RecordKind;
  id: string;
  /** The stamp of the fields not in `fieldsAt`: the record's creation when it has an id. */
  at: StampText;
  fields: Record<string, unknown>;
  fieldsAt?: Record<string, StampText>;
  deletedAt?: StampText;
}

type ChangeText = { kind: RecordKind; id: string; at: StampText; field: string; value: unknown } | { kind: ListKind; id: string; at: StampText; deleted: true };

const stampText = (stamp: Stamp): StampText => [stamp.wall, stamp.counter];

/** Snapshot changes grouped by record; a record's stamp is written once, and again only for fields that differ. */
function snapshotRecords(changes: readonly Change[]): RecordText[] {
  const records = new Map<string, { kind: RecordKind; id: string; writes: Map<string, { value: unknown; stamp: Stamp }>; deleted?: Stamp }>();
  for (const change of changes) {
    const key = `${change.kind}\n${change.id}`;
    let record = records.get(key);
    if (!record) records.set(key, (record = { kind: change.kind, id: change.id, writes: new Map() }));
    if (isDeletion(change)) record.deleted = change.stamp;
    else record.writes.set(change.field, { value: change.value, stamp: change.stamp });
  }
  return [...records.values()].map(({ kind, id, writes, deleted }) => {
    const stamps = [...writes.values()].map((write) => write.stamp);
    const newest = stamps.reduce<Stamp | undefined>((a, b) => (a && compareStamps(a, b) >= 0 ? a : b), undefined);
    const at = writes.get('id')?.stamp ?? newest ?? deleted!;
    const text: RecordText = { kind, id, at: stampText(at), fields: {} };
    for (const [field, { value, stamp }] of writes) {
      text.fields[field] = value;
      if (compareStamps(stamp, at) !== 0) (text.fieldsAt ??= {})[field] = stampText(stamp);
    }
    if (deleted) text.deletedAt = stampText(deleted);
    return text;
  });
}

function changeText(change: Change): ChangeText {
  if (isDeletion(change)) return { kind: change.kind, id: change.id, at: stampText(change.stamp), deleted: true };
  return { kind: change.kind, id: change.id, at: stampText(change.stamp), field: change.field, value: change.value };
}

export function writeDeviceFile(file: DeviceFile): string {
  return JSON.stringify({
    format: FORMAT,
    version: VERSION,
    device: file.device,
    name: file.name,
    clock: stampText(file.clock),
    seen: Object.fromEntries([...file.seen].map(([device, stamp]) => [device, stampText(stamp)])),
    snapshot: snapshotRecords(file.snapshot),
    log: file.log.map(changeText),
  });
}

// ---- Reading ----

export type ReadResult = { ok: true; file: DeviceFile } | { ok: false; problem: string; detail: string };

/** Why a file is refused; only the reader sees it, to say so in its answer. */
class Refusal extends Error {}

/** A file of a later format, which a newer version of the program wrote. */
class NewerVersion extends Refusal {}

function refuse(detail: string): never {
  throw new Refusal(detail);
}

function isRecord(value: unknown): value is Record<string, unknown> {
  return typeof value === 'object' && value !== null && !Array.isArray(value);
}

/** `what` names the value in a refusal; it is a function so that no name is built for a value that is right. */
type Naming = () => string;

function text(value: unknown, what: Naming, longest: number, empty = false): string {
  if (typeof value !== 'string' || value.length > longest || (!empty && value === '')) refuse(`${what()} is not a text of up to ${longest} characters`);
  return value;
}

function stamp(value: unknown, device: string, clock: Stamp | undefined, what: Naming): Stamp {
  if (!Array.isArray(value) || value.length !== 2) refuse(`${what()} is not a stamp`);
  const [wall, counter] = value as unknown[];
  if (!Number.isSafeInteger(wall) || (wall as number) < 0 || (wall as number) > LAST_TIME) refuse(`${what()} has no usable time`);
  if (!Number.isSafeInteger(counter) || (counter as number) < 0) refuse(`${what()} has no usable counter`);
  const read = { wall: wall as number, counter: counter as number, device };
  if (clock && compareStamps(read, clock) > 0) refuse(`${what()} is later than the file's clock`);
  return read;
}

function kindOf(value: unknown, what: string): RecordKind {
  if (!(listKinds as readonly unknown[]).includes(value) && !(singleKinds as readonly unknown[]).includes(value)) refuse(`${what} has an unknown kind`);
  return value as RecordKind;
}

function idOf(kind: RecordKind, value: unknown, what: string): string {
  const id = text(value, () => `${what}'s id`, MAX_ID_CHARS, true);
  const single = (singleKinds as readonly string[]).includes(kind);
  if (single !== (id === SINGLE_ID)) refuse(`${what} has an id that doesn't suit its kind`);
  return id;
}

/** A field name that can't reach an object's prototype when the record is built. */
function fieldName(value: unknown, what: Naming): string {
  const name = text(value, () => `${what()}'s field name`, MAX_FIELD_NAME_CHARS);
  if (name === '__proto__') refuse(`${what()} names a field __proto__`);
  return name;
}

function fieldValue(id: string, field: string, value: unknown, what: Naming): unknown {
  if (value === undefined) refuse(`${what()} has no value for ${field}`);
  if (field === 'id' && value !== null && value !== id) refuse(`${what()} holds another record's id`);
  return value;
}

function deletable(kind: RecordKind, what: Naming): ListKind {
  if (!(listKinds as readonly string[]).includes(kind)) refuse(`${what()} deletes a record that can't be deleted`);
  return kind as ListKind;
}

function snapshotChanges(value: unknown, device: string, clock: Stamp, into: Change[]): void {
  if (!isRecord(value)) refuse('a snapshot record is not an object');
  const kind = kindOf(value.kind, 'a snapshot record');
  const id = idOf(kind, value.id, 'a snapshot record');
  const what = () => `the ${kind} ${JSON.stringify(id)}`;
  const at = stamp(value.at, device, clock, () => `${what()}'s stamp`);
  if (!isRecord(value.fields)) refuse(`${what()} has no fields`);
  const fieldsAt = value.fieldsAt ?? {};
  if (!isRecord(fieldsAt)) refuse(`${what()}'s field stamps are not an object`);
  for (const field of Object.keys(value.fields)) {
    const name = fieldName(field, what);
    const fieldStamp = field in fieldsAt ? stamp(fieldsAt[field], device, clock, () => `${what()}'s ${field} stamp`) : at;
    into.push({ kind, id, field: name, value: fieldValue(id, name, value.fields[field], what), stamp: fieldStamp });
  }
  if (value.deletedAt !== undefined) {
    into.push({ kind: deletable(kind, what), id, deleted: true, stamp: stamp(value.deletedAt, device, clock, () => `${what()}'s deletion stamp`) });
  }
}

function logChange(value: unknown, device: string, clock: Stamp): Change {
  if (!isRecord(value)) refuse('a logged change is not an object');
  const kind = kindOf(value.kind, 'a logged change');
  const id = idOf(kind, value.id, 'a logged change');
  const what = () => `a change of the ${kind} ${JSON.stringify(id)}`;
  const at = stamp(value.at, device, clock, () => `${what()}'s stamp`);
  if (value.deleted === true) return { kind: deletable(kind, what), id, deleted: true, stamp: at };
  const field = fieldName(value.field, what);
  return { kind, id, field, value: fieldValue(id, field, value.value, what), stamp: at };
}

function list(value: unknown, what: string, longest: number): unknown[] {
  if (!Array.isArray(value) || value.length > longest) refuse(`${what} is not a list of up to ${longest}`);
  return value;
}

function parse(json: string, device: string): DeviceFile {
  if (json.length > MAX_FILE_CHARS) refuse(`the file is longer than ${MAX_FILE_CHARS} characters`);
  let value: unknown;
  try {
    value = JSON.parse(json);
  } catch {
    refuse('the file is not JSON');
  }
  if (!isRecord(value) || value.format !== FORMAT) refuse('the file is not a sync folder file');
  if (typeof value.version === 'number' && value.version > VERSION) throw new NewerVersion(`the file is of version ${value.version}`);
  if (value.version !== VERSION) refuse('the file has no known version');
  if (value.device !== device) refuse("the file is another computer's");
  const name = text(value.name, () => "the computer's name", MAX_NAME_CHARS);
  const clock = stamp(value.clock, device, undefined, () => 'the clock');
  if (!isRecord(value.seen) || Object.keys(value.seen).length > MAX_COMPUTERS) refuse(`the computers seen are not an object of up to ${MAX_COMPUTERS}`);
  const seen = new Map<string, Stamp>();
  for (const [other, latest] of Object.entries(value.seen)) {
    seen.set(text(other, () => 'a computer seen', MAX_ID_CHARS), stamp(latest, other, undefined, () => `the stamp seen of ${other}`));
  }
  const snapshot: Change[] = [];
  for (const record of list(value.snapshot, 'the snapshot', MAX_RECORDS)) snapshotChanges(record, device, clock, snapshot);
  const log = list(value.log, 'the log', MAX_RECORDS).map((change) => logChange(change, device, clock));
  return { device, name, clock, seen, snapshot, log };
}

/** What the settings say about a file of the computer named `name` whose changes are left out. */
export function unreadableFileSentence(name: string): string {
  return `A file from ${name} in the sync folder couldn't be read; its changes are not applied.`;
}

/**
 * The file of the computer `from`, as its file's name and the last file read from it
 * identify it. Never throws: a file that can't be trusted whole is refused whole, since
 * applying part of a computer's changes could undo the rest.
 */
export function readDeviceFile(json: string, from: { device: string; name: string }): ReadResult {
  try {
    return { ok: true, file: parse(json, from.device) };
  } catch (failure) {
    const detail = messageOf(failure);
    const problem =
      failure instanceof NewerVersion
        ? `A file from ${from.name} in the sync folder was written by a newer version of Ombravel; its changes are not applied until you update Ombravel on this computer.`
        : unreadableFileSentence(from.name);
    return { ok: false, problem, detail };
  }
}
