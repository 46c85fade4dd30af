// Three-way merge of the document when two windows changed it at the same time:
// `base` is the version both last agreed on, `local` this window's, `remote` the
// one another window wrote in between. Local changes win over remote ones.

import type { Store } from './store-types';
import { sameValue } from './stored-text';

/** Whether `record` differs from its base version (or has none: it is new). */
function changedSince(original: unknown, record: unknown): boolean {
  return original === undefined || !sameValue(original, record);
}

/**
 * Merges three lists of records matched by `id`. A record survives a deletion on the
 * other side when it was added or changed; a record changed on both sides keeps the
 * local version. The result lists the remote records in remote order, followed by
 * the records only the local side has, in local order.
 */
export function mergeRecords<R extends { id: string }>(base: readonly R[], local: readonly R[], remote: readonly R[]): R[] {
  const baseById = new Map(base.map((record) => [record.id, record]));
  const localById = new Map(local.map((record) => [record.id, record]));
  const remoteIds = new Set(remote.map((record) => record.id));
  const merged: R[] = [];

  for (const theirs of remote) {
    const original = baseById.get(theirs.id);
    const mine = localById.get(theirs.id);
    if (mine === undefined) {
      if (changedSince(original, theirs)) merged.push(theirs);
    } else {
      merged.push(changedSince(original, mine) ? mine : theirs);
    }
  }
  for (const mine of local) {
    if (!remoteIds.has(mine.id) && changedSince(baseById.get(mine.id), mine)) merged.push(mine);
  }
  return merged;
}

/** The whole document: sections taken as a whole, record lists merged record by record. */
export function mergeStores(base: Store, local: Store, remote: Store): Store {
  function section<K extends 'profile' | 'settings' | 'timer'>(key: K): Store[K] {
    return sameValue(local[key], base[key]) ? remote[key] : local[key];
  }

  const merged: Store = {
    version: 1,
    profile: section('profile'),
    templates: mergeRecords(base.templates, local.templates, remote.templates),
    clients: mergeRecords(base.clients, local.clients, remote.clients),
    projects: mergeRecords(base.projects, local.projects, remote.projects),
    entries: mergeRecords(base.entries, local.entries, remote.entries),
    invoices: mergeRecords(base.invoices, local.invoices, remote.invoices),
    settings: section('settings'),
  };
  // No timer on the chosen side (a stop) stays no timer.
  const timer = section('timer');
  if (timer !== undefined) merged.timer = timer;
  return merged;
}
