// The merged state of every change seen: for each record, the latest write of each field
// and the latest deletion. Applying a change keeps whichever stamp is later, so the state
// is the same whatever order changes arrive in and however often.

import type { Entry, Invoice, Project, Store, Template } from '../document/store-types';
import { compareStamps, isLater, type Stamp } from './clock';
import { copyValue, isDeletion, type Change } from './changes';
import { isSharedSetting, listKinds, LOGO_FIELD, ORDER_FIELD, SINGLE_ID, type Library, type ListKind, type RecordKind } from './library';

export interface Write {
  value: unknown;
  stamp: Stamp;
}

export interface RecordState {
  kind: RecordKind;
  id: string;
  fields: Map<string, Write>;
  deleted?: Stamp;
  /** The latest stamp among the fields. */
  newest?: Stamp;
}

export type Registers = Map<string, RecordState>;

/** The records as they were before some changes were taken in, so that the changes can be undone. */
export type Undo = Map<RecordState, Pick<RecordState, 'fields' | 'deleted' | 'newest'> | 'created'>;

function recordKey(kind: RecordKind, id: string): string {
  return `${kind}\n${id}`;
}

function stateOf(registers: Registers, kind: RecordKind, id: string, undo?: Undo): RecordState {
  const key = recordKey(kind, id);
  let state = registers.get(key);
  if (!state) {
    state = { kind, id, fields: new Map() };
    registers.set(key, state);
    undo?.set(state, 'created');
  }
  return state;
}

/** Keeps the record as it is before its first change since `undo` began. */
function keepForUndo(state: RecordState, undo: Undo | undefined): void {
  if (undo && !undo.has(state)) undo.set(state, { fields: new Map(state.fields), deleted: state.deleted, newest: state.newest });
}

/** Puts the records back as they were before the changes that `undo` kept them for. */
export function undoChanges(registers: Registers, undo: Undo): void {
  for (const [state, before] of undo) {
    if (before === 'created') registers.delete(recordKey(state.kind, state.id));
    else Object.assign(state, before);
  }
}

/** The latest write of a record's field that this computer took in. */
export function latestWrite(registers: Registers, kind: RecordKind, id: string, field: string): Write | undefined {
  return registers.get(recordKey(kind, id))?.fields.get(field);
}

/** Takes in the change if it is later than what the record holds; answers whether it was. */
export function applyChange(registers: Registers, change: Change, state = stateOf(registers, change.kind, change.id), undo?: Undo): boolean {
  if (isDeletion(change)) {
    if (!isLater(change.stamp, state.deleted)) return false;
    keepForUndo(state, undo);
    state.deleted = change.stamp;
    return true;
  }
  if (!isLater(change.stamp, state.fields.get(change.field)?.stamp)) return false;
  keepForUndo(state, undo);
  state.fields.set(change.field, { value: change.value, stamp: change.stamp });
  if (isLater(change.stamp, state.newest)) state.newest = change.stamp;
  return true;
}

/**
 * Takes in the changes; a record's changes usually come together, and its state is looked up
 * once for them. With `undo`, keeps what they overwrite, for `undoChanges`.
 */
export function applyChanges(registers: Registers, changes: readonly Change[], taken: (change: Change) => void = () => {}, undo?: Undo): void {
  let state: RecordState | undefined;
  for (const change of changes) {
    if (state?.id !== change.id || state.kind !== change.kind) state = stateOf(registers, change.kind, change.id, undo);
    applyChange(registers, change, state, undo);
    taken(change);
  }
}

/**
 * Deletion against a later edit: an edit stamped after a deletion brings the record back,
 * with its other fields as they were, since the edit was made by someone who still had the
 * record and meant to keep it; deleting again is one click, retyping lost work is not.
 */
function editedSinceDeleted(state: RecordState): boolean {
  return state.newest !== undefined && isLater(state.newest, state.deleted);
}

/** Whether the record's creation arrived: without its id it can't be built. */
function hasId(state: RecordState): boolean {
  return state.fields.get('id')?.value === state.id;
}

function valueOf(state: RecordState | undefined, field: string): unknown {
  return state?.fields.get(field)?.value ?? undefined;
}

/**
 * Which records the library holds. Besides records edited since any deletion: an entry on
 * an invoice the library holds stays with it; a project with a live entry, and a client with
 * a live project or invoice, stay too, so that no time loses its project and rate. A
 * deleted invoice does not come back for an entry another computer put on it: that entry
 * becomes unbilled, as the entries of a deleted invoice do. With no template left, the
 * last one deleted stays.
 */
export function liveRecords(registers: Registers): Set<RecordState> {
  const live = new Set<RecordState>();
  const byKind = new Map<ListKind, RecordState[]>(listKinds.map((kind) => [kind, []]));
  for (const state of registers.values()) {
    const list = byKind.get(state.kind as ListKind);
    if (!list || !hasId(state)) continue;
    list.push(state);
    if (editedSinceDeleted(state)) live.add(state);
  }
  const keep = (kind: ListKind, id: unknown) => {
    const state = typeof id === 'string' ? registers.get(recordKey(kind, id)) : undefined;
    if (state && hasId(state)) live.add(state);
  };
  for (const entry of byKind.get('entry')!) {
    const invoice = registers.get(recordKey('invoice', String(valueOf(entry, 'invoiceId'))));
    if (invoice && live.has(invoice)) live.add(entry);
  }
  for (const entry of byKind.get('entry')!) if (live.has(entry)) keep('project', valueOf(entry, 'projectId'));
  for (const project of byKind.get('project')!) if (live.has(project)) keep('client', valueOf(project, 'clientId'));
  for (const invoice of byKind.get('invoice')!) if (live.has(invoice)) keep('client', valueOf(invoice, 'clientId'));
  const templates = byKind.get('template')!;
  if (templates.length > 0 && !templates.some((template) => live.has(template))) {
    live.add(templates.reduce((last, template) => (isLater(template.deleted!, last.deleted) ? template : last)));
  }
  return live;
}

function buildRecord<R>(state: RecordState): R {
  const record: Record<string, unknown> = {};
  for (const [field, write] of state.fields) {
    if (write.value !== null) record[field] = copyValue(write.value);
  }
  return record as R;
}

/** Records in the order they were created, which is the order every computer appends them in. */
function inCreationOrder(states: RecordState[]): RecordState[] {
  return states.sort((a, b) => compareStamps(a.fields.get('id')!.stamp, b.fields.get('id')!.stamp));
}

/** The templates in the stored order, the default first; any the order doesn't name follow as created. */
function orderedTemplates(states: RecordState[], order: unknown): Template[] {
  const position = new Map(Array.isArray(order) ? order.map((id, index) => [id, index]) : []);
  const placed = states.filter((state) => position.has(state.id)).sort((a, b) => position.get(a.id)! - position.get(b.id)!);
  const rest = inCreationOrder(states.filter((state) => !position.has(state.id)));
  return [...placed, ...rest].map((state) => buildRecord<Template>(state));
}

/** A single record's fields over `local`'s: a field no computer wrote keeps this computer's value. */
function single<R extends object>(state: RecordState | undefined, local: R, shared: (field: string) => boolean): R {
  const record = { ...local } as Record<string, unknown>;
  for (const [field, write] of state?.fields ?? []) {
    if (!shared(field)) continue;
    if (write.value === null) delete record[field];
    else record[field] = copyValue(write.value);
  }
  return record as R;
}

/**
 * The library the registers hold, before repairs. What belongs to this computer alone (its
 * settings and the running timer's record) and what no computer wrote come from `local`.
 */
export function materialise(registers: Registers, local: Library): Library {
  const live = liveRecords(registers);
  const states = new Map<ListKind, RecordState[]>(listKinds.map((kind) => [kind, []]));
  for (const state of live) states.get(state.kind as ListKind)!.push(state);

  const profileState = registers.get(recordKey('profile', SINGLE_ID));
  const profile = single(profileState, local.store.profile, (field) => field !== LOGO_FIELD);
  const logoWrite = profileState?.fields.get(LOGO_FIELD);
  const logo = logoWrite ? (logoWrite.value ?? undefined) : local.logo;
  const order = registers.get(recordKey('templateOrder', SINGLE_ID))?.fields.get(ORDER_FIELD)?.value;

  const store: Store = {
    version: 1,
    profile,
    templates: orderedTemplates(states.get('template')!, order),
    clients: inCreationOrder(states.get('client')!).map((state) => buildRecord(state)),
    projects: inCreationOrder(states.get('project')!).map((state) => buildRecord<Project>(state)),
    entries: inCreationOrder(states.get('entry')!).map((state) => buildRecord<Entry>(state)),
    invoices: inCreationOrder(states.get('invoice')!).map((state) => buildRecord<Invoice>(state)),
    settings: single(registers.get(recordKey('settings', SINGLE_ID)), local.store.settings, isSharedSetting),
  };
  if (local.store.timer) store.timer = copyValue(local.store.timer) as Store['timer'];
  return typeof logo === 'string' ? { store, logo } : { store };
}

