// Times the sync folder's work on a large library (25,000 entries, 200 projects of 40
// clients, 300 invoices): a computer joining merges another's compacted file, a computer
// in step merges that file again after one change, and a computer finds its own change
// after one edit. Prints the medians of several runs and the folder's size beside the
// document's. Run: npm run bench:sync

import { defaultStore } from '../core/document/store';
import { toStoredText } from '../core/document/stored-text';
import { readDeviceFile, writeDeviceFile } from '../core/sync-folder/device-file';
import type { Library } from '../core/sync-folder/library';
import { SyncReplica } from '../core/sync-folder/replica';
import { medianMilliseconds, syntheticStore } from './synthetic-store';

const runs = 9;
const now = Date.UTC(2027, 0, 4, 9);
const megabytes = (text: string) => `${(new TextEncoder().encode(text).length / 1_000_000).toFixed(1)} MB`;

const desk = new SyncReplica({ device: 'DESK', name: 'Desk' });
const deskLibrary: Library = { store: syntheticStore() };
desk.record(deskLibrary, now);
desk.compact(['DESK']);
const deskText = writeDeviceFile(desk.file());
const documentText = toStoredText(deskLibrary.store);

const read = () => {
  const result = readDeviceFile(deskText, { device: 'DESK', name: 'Desk' });
  if (!result.ok) throw new Error(result.detail);
  return result.file;
};
const deskFile = read();
const join = () => new SyncReplica({ device: 'LAPTOP', name: 'Laptop' }).merge({ store: defaultStore() }, [deskFile], now);

const reading = medianMilliseconds(read, runs);
const joining = medianMilliseconds(join, runs);
const readingAndJoining = medianMilliseconds(() => new SyncReplica({ device: 'LAPTOP', name: 'Laptop' }).merge({ store: defaultStore() }, [read()], now), runs);

// The laptop in step merges the desk's file again after the desk changed one entry.
const laptop = new SyncReplica({ device: 'LAPTOP', name: 'Laptop' });
let laptopLibrary = laptop.merge({ store: defaultStore() }, [deskFile], now).library;
let run = 0;
const remerging = medianMilliseconds(() => {
  laptopLibrary = laptop.merge(laptopLibrary, [deskFile], now + ++run).library;
}, runs);

let edit = 0;
const diffing = medianMilliseconds(() => {
  deskLibrary.store.entries[12_345].notes = `Edit ${++edit}`;
  desk.record(deskLibrary, now + edit);
}, runs);

// The laptop rewrites the notes of one entry in ten; both compact.
for (let index = 0; index < laptopLibrary.store.entries.length; index += 10) laptopLibrary.store.entries[index].notes += ' (reviewed)';
laptopLibrary = laptop.merge(laptopLibrary, [deskFile], now + 100).library;
const laptopFile = laptop.file();
const devices = ['DESK', 'LAPTOP'];
laptop.compact(devices);
desk.merge(deskLibrary, [laptopFile], now + 200);
desk.compact(devices);
const folder = writeDeviceFile(desk.file()).length + writeDeviceFile(laptop.file()).length;

console.log(`document: ${megabytes(documentText)}; one computer's compacted file: ${megabytes(deskText)} (${(deskText.length / documentText.length).toFixed(2)}×)`);
console.log(`folder after the second computer edited one entry in ten, both compacted: ${(folder / documentText.length).toFixed(2)}× the document`);
console.log(`reading the compacted file: ${reading.toFixed(1)} ms (median of ${runs})`);
console.log(`merging it on a computer that joins: ${joining.toFixed(1)} ms (median of ${runs})`);
console.log(`reading and merging it, the goal being 300 ms: ${readingAndJoining.toFixed(1)} ms (median of ${runs})`);
console.log(`merging it again on a computer in step, after one change: ${remerging.toFixed(1)} ms (median of ${runs})`);
console.log(`finding the changes after one edit: ${diffing.toFixed(1)} ms (median of ${runs})`);
