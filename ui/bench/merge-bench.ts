// Times the three-way merge of a large document (25,000 entries, 200 projects,
// 300 invoices) after each window changed 1% of the records of every list, different
// records on each side. Prints the median of several runs.
// Run: npm run bench:merge

import { mergeStores } from '../core/document/merge';
import { normaliseStore } from '../core/document/store';
import type { Store } from '../core/document/store-types';
import { toStoredText } from '../core/document/stored-text';
import { medianMilliseconds, syntheticStore } from './synthetic-store';

const runs = 15;

/** A fresh copy of the stored document with one record in a hundred of every list changed. */
function changedCopy(text: string, side: string, offset: number): Store {
  const store = normaliseStore(JSON.parse(text));
  const every = <R>(records: R[], change: (record: R) => void) => {
    for (let i = offset % records.length; i < records.length; i += 100) change(records[i]);
  };
  every(store.clients, (client) => (client.name += ` (${side})`));
  every(store.projects, (project) => (project.name += ` (${side})`));
  every(store.entries, (entry) => (entry.notes += ` (${side})`));
  every(store.invoices, (invoice) => (invoice.notes += ` (${side})`));
  return store;
}

const text = toStoredText(syntheticStore());
const base = normaliseStore(JSON.parse(text));
const local = changedCopy(text, 'local', 0);
const remote = changedCopy(text, 'remote', 50);

const merging = medianMilliseconds(() => mergeStores(base, local, remote), runs);
const merged = mergeStores(base, local, remote);
const kept = merged.entries.filter((entry) => / \((local|remote)\)$/.test(entry.notes)).length;

console.log(`records: ${merged.entries.length} entries, ${merged.projects.length} projects, ${merged.invoices.length} invoices`);
console.log(`changed entries kept from both sides: ${kept}`);
console.log(`mergeStores: ${merging.toFixed(1)} ms (median of ${runs})`);
