// Changes to the library, one field of one record at a time, and the diff that finds them.

import type { Store } from '../document/store-types';
import { sameValue } from '../document/stored-text';
import type { Stamp } from './clock';
import { isSharedSetting, listKinds, listOf, LOGO_FIELD, ORDER_FIELD, SINGLE_ID, type Library, type ListKind, type RecordKind } from './library';

/** A field's new value; null when the field has no value any more. */
export interface FieldChange {
  kind: RecordKind;
  id: string;
  field: string;
  value: unknown;
  stamp: Stamp;
}

export interface Deletion {
  kind: ListKind;
  id: string;
  deleted: true;
  stamp: Stamp;
}

export type Change = FieldChange | Deletion;

export function isDeletion(change: Change): change is Deletion {
  return 'deleted' in change;
}

type JsonRecord = Record<string, unknown>;

/** A copy that shares nothing with a record the program may change in place. */
export function copyValue(value: unknown): unknown {
  return typeof value === 'object' && value !== null ? JSON.parse(JSON.stringify(value)) : value;
}

function sameField(a: unknown, b: unknown): boolean {
  if (a === b) return true;
  if (typeof a !== 'object' || typeof b !== 'object' || a === null || b === null) return false;
  return sameValue(a, b);
}

function copyRecord<R extends object>(record: R): R {
  return JSON.parse(JSON.stringify(record)) as R;
}

/** The fields of `next` that differ from `previous` (all of them for a new record), as changes. */
function changedFields(
  kind: RecordKind,
  id: string,
  previous: JsonRecord | undefined,
  next: JsonRecord,
  stamp: () => Stamp,
  into: Change[],
  shared: (field: string) => boolean = () => true,
): boolean {
  let at: Stamp | undefined;
  const compare = (field: string) => {
    if (!shared(field) || sameField(previous?.[field] ?? undefined, next[field] ?? undefined)) return;
    at ??= stamp();
    into.push({ kind, id, field, value: next[field] === undefined ? null : copyValue(next[field]), stamp: at });
  };
  for (const field of Object.keys(next)) compare(field);
  if (previous) for (const field of Object.keys(previous)) if (!(field in next)) compare(field);
  return at !== undefined;
}

export interface Diff {
  changes: Change[];
  /** `next` as a copy that shares nothing with it; records that didn't change are `previous`'s. */
  copy: Library;
}

function diffList<R extends { id: string }>(kind: ListKind, previous: readonly R[], next: readonly R[], stamp: () => Stamp, into: Change[]): R[] {
  const before = new Map(previous.map((record) => [record.id, record]));
  const copy = next.map((record) => {
    const old = before.get(record.id);
    before.delete(record.id);
    const changed = changedFields(kind, record.id, old as JsonRecord | undefined, record as unknown as JsonRecord, stamp, into);
    return changed || old === undefined ? copyRecord(record) : old;
  });
  for (const id of before.keys()) into.push({ kind, id, deleted: true, stamp: stamp() });
  return copy;
}

/**
 * The changes that turn `previous` into `next`, each record's stamped with one call of
 * `stamp`. Settings of this computer alone and the running timer's record are left out.
 */
export function diffLibraries(previous: Library, next: Library, stamp: () => Stamp): Diff {
  const changes: Change[] = [];
  const lists = {} as Pick<Store, (typeof listOf)[ListKind]>;
  for (const kind of listKinds) {
    const key = listOf[kind];
    (lists as Record<string, unknown>)[key] = diffList<{ id: string }>(kind, previous.store[key], next.store[key], stamp, changes);
  }
  const profileBefore = { ...previous.store.profile, [LOGO_FIELD]: previous.logo };
  const profileAfter = { ...next.store.profile, [LOGO_FIELD]: next.logo };
  changedFields('profile', SINGLE_ID, profileBefore, profileAfter, stamp, changes);
  changedFields('settings', SINGLE_ID, previous.store.settings as unknown as JsonRecord, next.store.settings as unknown as JsonRecord, stamp, changes, isSharedSetting);
  const orderBefore = { [ORDER_FIELD]: previous.store.templates.map((template) => template.id) };
  const orderAfter = { [ORDER_FIELD]: next.store.templates.map((template) => template.id) };
  changedFields('templateOrder', SINGLE_ID, orderBefore, orderAfter, stamp, changes);

  const store: Store = { ...next.store, ...lists, profile: copyRecord(next.store.profile), settings: copyRecord(next.store.settings) };
  if (next.store.timer) store.timer = copyRecord(next.store.timer);
  const copy: Library = next.logo === undefined ? { store } : { store, logo: next.logo };
  return { changes, copy };
}
