// Times loading and writing a large document: 25,000 entries, 200 projects of 40
// clients, and 300 invoices. Prints the median of several runs of each step.

import { normaliseStore } from '../core/document/store';
import { toStoredText } from '../core/document/stored-text';
import { medianMilliseconds, syntheticStore } from './synthetic-store';

const runs = 15;
const store = syntheticStore();
const text = toStoredText(store);

const loading = medianMilliseconds(() => normaliseStore(JSON.parse(text)), runs);
const writing = medianMilliseconds(() => toStoredText(store), runs);

console.log(`stored text: ${(text.length / 1_000_000).toFixed(1)} MB`);
console.log(`JSON.parse + normaliseStore: ${loading.toFixed(1)} ms (median of ${runs})`);
console.log(`toStoredText: ${writing.toFixed(1)} ms (median of ${runs})`);
