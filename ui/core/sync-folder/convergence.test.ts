// Simulated computers edit one library at the same time and exchange their files in any
// order, late, twice or not at all until the end; afterwards every computer holds the same
// library, and every edit is in it unless a later edit of the same field replaced it.

import fc from 'fast-check';
import { describe, expect, it } from 'vitest';
import { deleteOrArchiveProject } from '../clients';
import { createInvoice, setInvoiceStatus } from '../invoices/lifecycle';
import { defaultStore, normaliseStore, type Normalising } from '../document/store';
import type { Store } from '../document/store-types';
import { canonicalJson, sameValue } from '../document/stored-text';
import { removeEntries, startTimer, stopTimer } from '../timer';
import { compareStamps, type Stamp } from './clock';
import { isDeletion, type Change } from './changes';
import { readDeviceFile, writeDeviceFile } from './device-file';
import { isSharedSetting, listKinds, listOf, LOGO_FIELD, type Library, type ListKind } from './library';
import { SyncReplica, type MergeResult } from './replica';

const start = Date.UTC(2027, 0, 4, 9);
const minute = 60_000;

type Edit =
  | { op: 'client' | 'project' | 'entry' | 'start' | 'stop' | 'invoice' | 'deleteEntry' | 'deleteProject' | 'default'; pick: number }
  | { op: 'notes' | 'clientName' | 'profile'; pick: number; text: string }
  | { op: 'goal' | 'tray' | 'logo'; pick: number };

type Step =
  | { act: 'edit'; computer: number; edit: Edit }
  | { act: 'deliver'; to: number; from: number; age: number }
  | { act: 'compact'; computer: number }
  | { act: 'wait'; minutes: number };

const edit: fc.Arbitrary<Edit> = fc.oneof(
  { weight: 6, arbitrary: fc.record({ op: fc.constantFrom('entry', 'start', 'stop', 'invoice'), pick: fc.nat(50) }) },
  { weight: 3, arbitrary: fc.record({ op: fc.constantFrom('client', 'project', 'deleteEntry', 'deleteProject', 'default'), pick: fc.nat(50) }) },
  { weight: 3, arbitrary: fc.record({ op: fc.constantFrom('notes', 'clientName', 'profile'), pick: fc.nat(50), text: fc.constantFrom('a', 'b', 'c') }) },
  { weight: 1, arbitrary: fc.record({ op: fc.constantFrom('goal', 'tray', 'logo'), pick: fc.nat(3) }) },
) as fc.Arbitrary<Edit>;

const step = (computers: number): fc.Arbitrary<Step> =>
  fc.oneof(
    { weight: 5, arbitrary: fc.record({ act: fc.constant('edit' as const), computer: fc.nat(computers - 1), edit }) },
    { weight: 4, arbitrary: fc.record({ act: fc.constant('deliver' as const), to: fc.nat(computers - 1), from: fc.nat(computers - 1), age: fc.nat(3) }) },
    { weight: 1, arbitrary: fc.record({ act: fc.constant('compact' as const), computer: fc.nat(computers - 1) }) },
    { weight: 1, arbitrary: fc.record({ act: fc.constant('wait' as const), minutes: fc.integer({ min: 1, max: 90 }) }) },
  );

interface Computer {
  replica: SyncReplica;
  library: Library;
  /** Its clock's distance from the true time. */
  skew: number;
  created: number;
}

class Simulation {
  readonly computers: Computer[];
  /** Every version of every computer's file, in the order written. */
  readonly folder = new Map<string, string[]>();
  /** Every change any computer made, edits and repairs. */
  readonly history: Change[] = [];
  time = start;

  constructor(count: number, skews: number[]) {
    this.computers = Array.from({ length: count }, (_, index) => {
      const device = `D${index}`;
      this.folder.set(device, []);
      return { replica: new SyncReplica({ device, name: `Computer ${index}` }), library: { store: defaultStore() }, skew: skews[index] * minute, created: 0 };
    });
  }

  /** The first computer's library, with two clients, their projects and some time, reaches the others as they join. */
  begin(): void {
    const [first, ...others] = this.computers;
    for (const op of ['client', 'client', 'project', 'project', 'entry', 'entry', 'entry'] as const) {
      applyEdit(first, { op, pick: first.created }, this.now(first));
    }
    this.write(first, false);
    // A computer writes its file as it joins, so that the others know to wait for it before forgetting deleted records.
    for (const other of others) {
      this.deliver(other, first.replica.device, 0);
      this.write(other, false);
    }
  }

  now(computer: Computer): number {
    return this.time + computer.skew;
  }

  run(step: Step): void {
    this.time += 1000;
    if (step.act === 'wait') this.time += step.minutes * minute;
    else if (step.act === 'compact') this.write(this.computers[step.computer], true);
    else if (step.act === 'edit') this.edit(this.computers[step.computer], step.edit);
    else this.deliver(this.computers[step.to], `D${step.from}`, step.age);
  }

  edit(computer: Computer, edit: Edit): void {
    applyEdit(computer, edit, this.now(computer));
    this.write(computer, false);
  }

  write(computer: Computer, compacting: boolean): void {
    this.history.push(...computer.replica.record(computer.library, this.now(computer)));
    if (compacting) computer.replica.compact([...this.folder].filter(([, versions]) => versions.length > 0).map(([device]) => device));
    this.folder.get(computer.replica.device)!.push(writeDeviceFile(computer.replica.file()));
  }

  /** Hands over a version of `device`'s file, the latest or one `age` versions older. */
  deliver(computer: Computer, device: string, age: number): void {
    const versions = this.folder.get(device)!;
    const text = versions[Math.max(0, versions.length - 1 - age)];
    if (text === undefined || device === computer.replica.device) return;
    const read = readDeviceFile(text, { device, name: device });
    if (!read.ok) throw new Error(read.detail);
    const result = computer.replica.merge(computer.library, [read.file], this.now(computer));
    this.history.push(...result.changes);
    computer.library = result.library;
    expectWhole(result);
  }

  /** The library of a computer joining now, from every computer's latest file, compacted first or not. */
  newcomer(compacted: boolean): Library {
    const files = this.computers.map((computer) => {
      if (compacted) computer.replica.compact([...this.folder.keys()]);
      const read = readDeviceFile(writeDeviceFile(computer.replica.file()), { device: computer.replica.device, name: '' });
      if (!read.ok) throw new Error(read.detail);
      return read.file;
    });
    const replica = new SyncReplica({ device: 'New', name: 'New computer' });
    return replica.merge({ store: defaultStore() }, files, this.time).library;
  }

  /** Every computer writes its file and reads everyone else's latest, until nothing changes. */
  settle(): void {
    for (let round = 0; round < 4; round++) {
      for (const computer of this.computers) this.write(computer, round === 1);
      for (const computer of this.computers) for (const device of this.folder.keys()) this.deliver(computer, device, 0);
    }
  }
}

/** Applies one user action with the program's own operations, where it has one. */
function applyEdit(computer: Computer, edit: Edit, now: number): void {
  const store = computer.library.store;
  const device = computer.replica.device;
  const newId = () => `${device}-${++computer.created}`;
  const pick = <T>(list: readonly T[]): T | undefined => (list.length === 0 ? undefined : list[edit.pick % list.length]);
  const unbilled = store.entries.filter((entry) => entry.invoiceId === undefined && entry.end !== undefined);
  switch (edit.op) {
    case 'client':
      store.clients.push({ id: newId(), name: `Client of ${device}`, email: '', address: '', currencyCode: 'EUR', hourlyRateCents: 9000, createdAt: now });
      return;
    case 'project': {
      const client = pick(store.clients);
      if (client) store.projects.push({ id: newId(), clientId: client.id, name: 'Project', colorHex: '#4F7CFF', isArchived: false });
      return;
    }
    case 'entry': {
      const project = pick(store.projects);
      if (project) store.entries.push({ id: newId(), projectId: project.id, start: now - 2 * 3_600_000, end: now - 3_600_000, notes: '' });
      return;
    }
    case 'start': {
      const project = pick(store.projects.filter((candidate) => !candidate.isArchived));
      if (project) startTimer(store, project.id, now);
      return;
    }
    case 'stop':
      stopTimer(store, now);
      return;
    case 'invoice': {
      const client = pick(store.clients);
      if (!client || !unbilled.some((entry) => store.projects.find((project) => project.id === entry.projectId)?.clientId === client.id)) return;
      const invoice = createInvoice(store, { clientId: client.id, from: 0, to: now + 86_400_000, taxBasisPoints: 0, now });
      setInvoiceStatus(invoice, 'sent', now);
      return;
    }
    case 'deleteEntry': {
      const entry = pick(unbilled);
      if (entry) removeEntries(store, (candidate) => candidate === entry);
      return;
    }
    case 'deleteProject': {
      const project = pick(store.projects);
      if (project) deleteOrArchiveProject(store, project);
      return;
    }
    case 'default': {
      const template = pick(store.templates);
      if (template) store.templates = [template, ...store.templates.filter((other) => other !== template)];
      return;
    }
    case 'notes': {
      const entry = pick(store.entries);
      if (entry) entry.notes = edit.text;
      return;
    }
    case 'clientName': {
      const client = pick(store.clients);
      if (client) client.name = edit.text;
      return;
    }
    case 'profile':
      store.profile.name = edit.text;
      return;
    case 'goal':
      store.settings.weeklyGoalHours = edit.pick * 10;
      return;
    case 'tray':
      store.settings.trayStyle = (['time', 'icon', 'timeAndProject'] as const)[edit.pick % 3];
      return;
    case 'logo':
      if (edit.pick === 0) delete computer.library.logo;
      else computer.library.logo = `bG9nbw${edit.pick}`;
  }
}

/** The invariants every merged library keeps. */
function expectWhole({ library, conflicts }: MergeResult): void {
  const { store } = library;
  expect(store.entries.filter((entry) => entry.end === undefined).length).toBeLessThanOrEqual(1);
  const invoices = new Set(store.invoices.map((invoice) => invoice.id));
  for (const entry of store.entries) if (entry.invoiceId !== undefined) expect(invoices).toContain(entry.invoiceId);
  const numbers = new Map<string, number>();
  for (const invoice of store.invoices) numbers.set(invoice.number.toLowerCase(), (numbers.get(invoice.number.toLowerCase()) ?? 0) + 1);
  expect(conflicts.map((conflict) => conflict.number.toLowerCase()).sort()).toEqual([...numbers].filter(([, count]) => count > 1).map(([number]) => number).sort());
  expect(store.templates.length).toBeGreaterThan(0);
  const found: Normalising = { changed: false };
  expect(canonicalJson(normaliseStore(JSON.parse(JSON.stringify(store)), start, found))).toBe(canonicalJson(store));
  expect(found.changed).toBe(false);
}

/**
 * Every record a record names is in the library. Only once every file has arrived: until
 * then an entry may name a project from a file still on its way.
 */
function expectReferencesKept(store: Store): void {
  const projects = new Set(store.projects.map((project) => project.id));
  const clients = new Set(store.clients.map((client) => client.id));
  for (const entry of store.entries) expect(projects).toContain(entry.projectId);
  for (const record of [...store.projects, ...store.invoices]) expect(clients).toContain(record.clientId);
}

/** The library without what stays on each computer. */
function shared(library: Library): string {
  const store: Store = { ...library.store, settings: { ...library.store.settings } };
  delete store.timer;
  for (const field of Object.keys(store.settings)) if (!isSharedSetting(field)) delete (store.settings as unknown as Record<string, unknown>)[field];
  return canonicalJson({ store, logo: library.logo });
}

type Latest = { value?: Change; deleted?: Stamp };

/** For each record and field, the latest change in the history: what an edit loses only to. */
function latestChanges(history: readonly Change[]): Map<string, Latest> {
  const latest = new Map<string, Latest>();
  const later = (a: Stamp, b: Stamp | undefined) => b === undefined || compareStamps(a, b) > 0;
  for (const change of history) {
    const key = isDeletion(change) ? `${change.kind}\n${change.id}` : `${change.kind}\n${change.id}\n${change.field}`;
    const known = latest.get(key) ?? {};
    if (isDeletion(change) && later(change.stamp, known.deleted)) known.deleted = change.stamp;
    if (!isDeletion(change) && later(change.stamp, known.value?.stamp)) known.value = change;
    latest.set(key, known);
  }
  return latest;
}

/** Each record's field holds the latest value written to it; a record is missing only when deleted after its last edit. */
function expectNoEditLost(library: Library, history: readonly Change[]): void {
  const latest = latestChanges(history);
  const records = new Map<string, Record<string, unknown>>();
  for (const kind of listKinds) {
    for (const record of library.store[listOf[kind]]) records.set(`${kind}\n${record.id}`, record as unknown as Record<string, unknown>);
  }
  records.set('profile\n', { ...library.store.profile, [LOGO_FIELD]: library.logo });
  records.set('settings\n', library.store.settings as unknown as Record<string, unknown>);
  const newestWrite = new Map<string, Stamp>();
  for (const change of history) {
    const key = `${change.kind}\n${change.id}`;
    if (!isDeletion(change) && (newestWrite.get(key) === undefined || compareStamps(change.stamp, newestWrite.get(key)!) > 0)) newestWrite.set(key, change.stamp);
  }
  for (const [key, { value }] of latest) {
    if (!value || value.kind === 'templateOrder' || isDeletion(value)) continue;
    const record = records.get(`${value.kind}\n${value.id}`);
    if (record) expect(sameValue(record[value.field] ?? null, value.value)).toBe(true);
    else {
      const deleted = latest.get(`${value.kind}\n${value.id}`)?.deleted;
      expect(deleted && compareStamps(deleted, newestWrite.get(`${value.kind}\n${value.id}`)!) > 0, key).toBe(true);
      // A billed entry stays with its invoice, even when deleted on a computer where it wasn't billed yet.
      if (value.kind === 'entry' && value.field === 'invoiceId') expect(records.has(`invoice\n${String(value.value)}`), key).toBe(false);
    }
  }
  for (const kind of listKinds) expectDeletionsKept(library.store, kind, latest, newestWrite);
}

/** A record deleted after its last edit is present only when a record in the library needs it. */
function expectDeletionsKept(store: Store, kind: ListKind, latest: Map<string, Latest>, newestWrite: Map<string, Stamp>): void {
  const needed = new Set<string>([
    ...store.entries.flatMap((entry) => [entry.projectId, ...(entry.invoiceId ? [entry.id] : [])]),
    ...store.projects.map((project) => project.clientId),
    ...store.invoices.map((invoice) => invoice.clientId),
  ]);
  for (const record of store[listOf[kind]]) {
    const deleted = latest.get(`${kind}\n${record.id}`)?.deleted;
    if (deleted && compareStamps(deleted, newestWrite.get(`${kind}\n${record.id}`)!) > 0) {
      expect(kind === 'template' || needed.has(record.id), `${kind} ${record.id}`).toBe(true);
    }
  }
}

describe('computers syncing through a folder', () => {
  it('all hold the same library once every file has arrived, with every edit not overwritten by a later one', () => {
    const scenario = fc.integer({ min: 2, max: 5 }).chain((count) =>
      fc.record({
        count: fc.constant(count),
        skews: fc.array(fc.integer({ min: -10, max: 10 }), { minLength: count, maxLength: count }),
        steps: fc.array(step(count), { minLength: 10, maxLength: 60, size: 'max' }),
      }),
    );
    fc.assert(
      fc.property(scenario, ({ count, skews, steps }) => {
        const simulation = new Simulation(count, skews);
        simulation.begin();
        for (const each of steps) simulation.run(each);
        simulation.settle();
        const [first, ...others] = simulation.computers.map((computer) => computer.library);
        for (const other of others) expect(shared(other)).toBe(shared(first));
        expect(shared(simulation.newcomer(false))).toBe(shared(first));
        expect(shared(simulation.newcomer(true))).toBe(shared(first));
        expectReferencesKept(first.store);
        expectNoEditLost(first, simulation.history);
      }),
      { numRuns: 50 },
    );
  }, 30_000); // two seconds alone, more on a busy machine
});
