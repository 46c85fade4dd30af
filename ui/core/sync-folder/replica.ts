// One computer's side of the sync folder: its own changes (a snapshot and the log since),
// everything it merged from the others, and the library that results.

import { DamagedStoreError, normaliseStore } from '../document/store';
import { builtInTemplates } from '../invoices/templates';
import { runningEntry } from '../timer';
import { compareStamps, isLater, isTooFarAhead, receive, startClock, tick, type Stamp } from './clock';
import { diffLibraries, isDeletion, type Change } from './changes';
import { joiningBase, type Library, type ListKind } from './library';
import { applyChange, applyChanges, latestWrite, liveRecords, materialise, undoChanges, type Registers, type Undo } from './registers';
import { doubleBillings, numberConflicts, stopAllButLatestTimer, unbillEntriesOfDeletedInvoices, type DoubleBilling, type NumberConflict } from './repairs';

/** One computer's file in the sync folder, before it is encrypted. */
export interface DeviceFile {
  device: string;
  /** The computer's name, as the other computers show it. */
  name: string;
  /** The latest stamp it issued or took in. */
  clock: Stamp;
  /** For each computer, the stamp of its latest change this one had merged. */
  seen: Map<string, Stamp>;
  /** Its latest write of each field and its deletions, as of its last compaction. */
  snapshot: Change[];
  /** Its changes since, oldest first. */
  log: Change[];
}

/** Changes of a computer whose clock runs ahead, held back until this computer's clock reaches them. */
export interface HeldBack {
  device: string;
  name: string;
  count: number;
  /** What the settings say about it. */
  sentence: string;
}

export interface MergeResult {
  /** The merged library, to become this computer's document; it shares nothing with the replica. */
  library: Library;
  /** The changes of this merge's repairs, now in this computer's log. */
  changes: Change[];
  conflicts: NumberConflict[];
  doubleBilled: DoubleBilling[];
  heldBack: HeldBack[];
  /** The computers whose changes would have left a library the program could not load again: none of them are taken in. */
  leftOut: { device: string; name: string }[];
}

export interface ReplicaOptions {
  device: string;
  name: string;
  /** This computer's own file, as it last wrote it; absent when it joins. */
  own?: DeviceFile;
  /** The library as of this computer's last merge or recorded change; absent when it joins. */
  base?: Library;
}

/**
 * The built-in templates, which every computer has from its first start: stamped before any
 * change, so that a computer's edit of one, or its deletion, wins, and one that joins
 * needn't write them.
 */
function builtInTemplateChanges(): Change[] {
  return builtInTemplates().flatMap((template, index) =>
    Object.entries(template).map(([field, value]) => ({ kind: 'template' as const, id: template.id, field, value, stamp: { wall: 0, counter: index, device: '' } })),
  );
}

/**
 * The library with every value as the document's reader takes it, or nothing when the reader
 * would refuse it: another computer's file may come from a build that wrote a value this one
 * would repair or refuse on loading.
 */
function readAsStored(library: Library, now: number): Library | undefined {
  try {
    return { ...library, store: normaliseStore(library.store, now) };
  } catch (failure) {
    if (!(failure instanceof DamagedStoreError)) throw failure;
    return undefined;
  }
}

function copyLibrary(library: Library): Library {
  return JSON.parse(JSON.stringify(library)) as Library;
}

export class SyncReplica {
  readonly device: string;
  name: string;
  #clock: Stamp;
  #registers: Registers = new Map();
  /** This computer's own writes, compacted. */
  #snapshot: Registers = new Map();
  #log: Change[] = [];
  #seen = new Map<string, Stamp>();
  #peerSeen = new Map<string, Map<string, Stamp>>();
  #peerNames = new Map<string, string>();
  #heldBack = new Map<string, Change[]>();
  /** Entries this computer saw put on two invoices by two computers, with the two invoices. */
  #billedTwice = new Map<string, readonly [string, string]>();
  #view: Library;

  constructor(options: ReplicaOptions) {
    this.device = options.device;
    this.name = options.name;
    this.#clock = options.own?.clock ?? startClock(options.device);
    this.#view = options.base ? copyLibrary(options.base) : joiningBase();
    for (const change of builtInTemplateChanges()) applyChange(this.#registers, change);
    if (options.own) {
      applyChanges(this.#snapshot, options.own.snapshot);
      this.#log = [...options.own.log];
      this.#take(options.own.snapshot);
      this.#take(options.own.log);
      this.#seen = new Map(options.own.seen);
    }
  }

  /** This computer's edits since the last call, now in its log; `local` stays the caller's. */
  record(local: Library, now: number): Change[] {
    const stamp = () => (this.#clock = tick(this.#clock, now));
    const { changes, copy } = diffLibraries(this.#view, local, stamp);
    this.#view = copy;
    this.#append(changes);
    return changes;
  }

  /**
   * Records `local`'s edits, takes in the other computers' files (a file seen before, or an
   * older version of one, changes nothing), and answers the repaired library.
   */
  merge(local: Library, files: readonly DeviceFile[], now: number): MergeResult {
    this.record(local, now);
    const arrivals = new Map<string, DeviceFile>();
    for (const file of files) {
      if (file.device === this.device) continue;
      arrivals.set(file.device, file);
      this.#peerNames.set(file.device, file.name);
    }
    // Each file's changes, and those held back from files merged before.
    const devices = [...new Set([...this.#heldBack.keys(), ...arrivals.keys()])].sort();
    let library = this.#tryTaking(devices, arrivals, now);
    const leftOut: string[] = [];
    if (!library) {
      // One computer's file must not stop the others' changes: each computer's are taken on
      // their own, in the order of the devices' ids, and those that would damage the library
      // are left out until that computer writes its file again.
      for (const device of devices) {
        if (this.#tryTaking([device], arrivals, now)) continue;
        leftOut.push(device);
        this.#heldBack.delete(device);
      }
      // What is left the reader read before: this computer's own edits and files taken in.
      library = readAsStored(materialise(this.#registers, this.#view), now)!;
    }
    const changes = this.#repair(library, now);
    const running = runningEntry(library.store);
    if (running?.id !== runningEntry(this.#view.store)?.id) {
      // A timer another computer started is watched there: this one never asks about its away time.
      if (running) library.store.timer = { away: [], startedElsewhere: true };
      else delete library.store.timer;
    }
    this.#view = library;
    const doubleBilled = doubleBillings(library.store, this.#billedTwice);
    this.#billedTwice = new Map(doubleBilled.map((billing) => [billing.entryId, billing.invoiceIds]));
    return {
      library: copyLibrary(library),
      changes,
      conflicts: numberConflicts(library.store),
      doubleBilled,
      heldBack: this.#heldBackReport(),
      leftOut: leftOut.map((device) => ({ device, name: this.#peerNames.get(device) ?? device })),
    };
  }

  /**
   * Takes in the devices' changes, from their new files or held back, and answers the library
   * as the document's reader reads it; when the reader would refuse it, undoes them all and
   * answers nothing.
   */
  #tryTaking(devices: readonly string[], arrivals: ReadonlyMap<string, DeviceFile>, now: number): Library | undefined {
    const undo: Undo = new Map();
    const before = { clock: this.#clock, seen: new Map(this.#seen), peerSeen: new Map(this.#peerSeen), heldBack: new Map(this.#heldBack), billedTwice: new Map(this.#billedTwice) };
    for (const device of devices) {
      const file = arrivals.get(device);
      if (file) this.#peerSeen.set(device, file.seen);
      this.#takeFrom(device, file ? [...file.snapshot, ...file.log] : this.#heldBack.get(device)!, now, undo);
    }
    const library = readAsStored(materialise(this.#registers, this.#view), now);
    if (!library) {
      undoChanges(this.#registers, undo);
      ({ clock: this.#clock, seen: this.#seen, peerSeen: this.#peerSeen, heldBack: this.#heldBack, billedTwice: this.#billedTwice } = before);
    }
    return library;
  }

  /** Takes in one computer's changes but those dated too far ahead, which wait. */
  #takeFrom(device: string, changes: Change[], now: number, undo: Undo): void {
    const waiting = changes.filter((change) => isTooFarAhead(change.stamp, now));
    const taken = waiting.length === 0 ? changes : changes.filter((change) => !isTooFarAhead(change.stamp, now));
    this.#noteBilledTwice(taken);
    const latest = this.#take(taken, undo);
    if (latest) this.#clock = receive(this.#clock, latest, now);
    if (waiting.length > 0) this.#heldBack.set(device, waiting);
    else this.#heldBack.delete(device);
  }

  /** This computer's file as it is to be written. */
  file(): DeviceFile {
    const snapshot: Change[] = [];
    for (const state of this.#snapshot.values()) {
      for (const [field, write] of state.fields) snapshot.push({ kind: state.kind, id: state.id, field, value: write.value, stamp: write.stamp });
      if (state.deleted) snapshot.push({ kind: state.kind as ListKind, id: state.id, deleted: true, stamp: state.deleted });
    }
    return { device: this.device, name: this.name, clock: this.#clock, seen: new Map(this.#seen), snapshot, log: [...this.#log] };
  }

  /**
   * Folds the log into the snapshot and leaves out what no longer counts: writes another
   * computer overwrote later (its file holds the later one) in records this one didn't
   * create, and the fields of records that stay deleted once every computer with a file in
   * the folder (`devices`) has merged the deletion. Deletions stay.
   */
  compact(devices: readonly string[]): void {
    applyChanges(this.#snapshot, this.#log);
    this.#log = [];
    const live = liveRecords(this.#registers);
    for (const [key, own] of this.#snapshot) {
      const merged = this.#registers.get(key)!;
      const gone = !live.has(merged) && merged.deleted !== undefined && this.#everyoneSaw(merged.deleted, devices);
      // The computer that created a record keeps all of it, so that no computer ever holds
      // part of a record while another computer's file is on its way.
      const created = merged.fields.get('id')?.stamp.device === this.device;
      for (const field of own.fields.keys()) {
        if (gone || (!created && merged.fields.get(field)!.stamp.device !== this.device)) own.fields.delete(field);
      }
      if (own.deleted && merged.deleted!.device !== this.device) delete own.deleted;
      if (own.fields.size === 0 && !own.deleted) this.#snapshot.delete(key);
    }
  }

  /** The other computers merged so far, with the time of the latest change taken from each. */
  peers(): { device: string; name: string; lastChange?: number }[] {
    return [...this.#peerNames].map(([device, name]) => ({ device, name, lastChange: this.#seen.get(device)?.wall }));
  }

  #append(changes: Change[]): void {
    for (const change of changes) this.#log.push(change);
    this.#take(changes);
  }

  /**
   * Notes the entries that another computer put on one invoice while a third (or this one)
   * put them on another: invoices only take unbilled entries, so two computers did it at once.
   */
  #noteBilledTwice(changes: readonly Change[]): void {
    for (const change of changes) {
      if (change.kind !== 'entry' || isDeletion(change) || change.field !== 'invoiceId' || typeof change.value !== 'string') continue;
      const current = latestWrite(this.#registers, 'entry', change.id, 'invoiceId');
      if (typeof current?.value !== 'string' || current.value === change.value || current.stamp.device === change.stamp.device) continue;
      this.#billedTwice.set(change.id, [current.value, change.value]);
    }
  }

  /** Takes in one computer's changes; answers the latest of their stamps. */
  #take(changes: readonly Change[], undo?: Undo): Stamp | undefined {
    let latest: Stamp | undefined;
    applyChanges(
      this.#registers,
      changes,
      (change) => {
        if (isLater(change.stamp, latest)) latest = change.stamp;
      },
      undo,
    );
    if (latest && isLater(latest, this.#seen.get(latest.device))) this.#seen.set(latest.device, latest);
    return latest;
  }

  /**
   * Whether every other computer, those with a file in the folder and any that a file
   * names, had merged the change stamped `stamp` when it last wrote its file.
   */
  #everyoneSaw(stamp: Stamp, devices: readonly string[]): boolean {
    const others = new Set([...devices, ...this.#peerSeen.keys(), ...[...this.#peerSeen.values()].flatMap((seen) => [...seen.keys()])]);
    others.delete(this.device);
    for (const device of others) {
      const latest = this.#peerSeen.get(device)?.get(stamp.device);
      if (latest === undefined || compareStamps(latest, stamp) < 0) return false;
    }
    return true;
  }

  /** Repairs the library in place and records what they changed as this computer's writes. */
  #repair(library: Library, now: number): Change[] {
    const edits = [...stopAllButLatestTimer(library.store), ...unbillEntriesOfDeletedInvoices(library.store)];
    const changes: Change[] = edits.map((edit) => ({ ...edit, stamp: (this.#clock = tick(this.#clock, now)) }));
    this.#append(changes);
    return changes;
  }

  #heldBackReport(): HeldBack[] {
    return [...this.#heldBack].map(([device, changes]) => {
      const name = this.#peerNames.get(device) ?? device;
      const sentence = `Changes from ${name} are dated more than a day ahead of this computer's clock; they wait until then. Check the date and time on both computers.`;
      return { device, name, count: changes.length, sentence };
    });
  }
}

