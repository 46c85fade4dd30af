// Writes a synthetic document as the program stores it, for the benchmarks of the whole
// program (host/bench/scale_bench.py):
//
//   npm run --silent bench:write-store -- ENTRIES FILE [--running] [--step-minutes=N]
//
// With 0 entries the document holds one client and one project; else it is the synthetic
// document of that many entries, the last ending an hour ago. --running adds a timer
// started 20 minutes ago.

import { writeFileSync } from 'node:fs';
import { toStoredText } from '../core/document/stored-text';
import { addRunningEntry, smallStore, syntheticStore } from './synthetic-store';

const args = process.argv.slice(1).filter((arg) => !arg.startsWith('--'));
const flags = process.argv.slice(1).filter((arg) => arg.startsWith('--'));
const [count, file] = [Number(args.at(-2)), args.at(-1)];
if (!Number.isInteger(count) || count < 0 || !file) {
  console.error('usage: write-store ENTRIES FILE [--running] [--step-minutes=N]');
  process.exit(2);
}
const running = flags.includes('--running');
const stepFlag = flags.find((flag) => flag.startsWith('--step-minutes='));
const step = stepFlag ? Number(stepFlag.split('=')[1]) * 60_000 : 2 * 3_600_000;
const now = Date.now();
const store = count === 0 ? smallStore(now) : syntheticStore({ entries: count, step, until: now - 3_600_000 });
if (running) addRunningEntry(store, now);
store.settings.didOnboard = true; // a user with years of entries has long seen the welcome tour
const text = toStoredText(store);
writeFileSync(file, text);
console.log(`${file}: ${store.entries.length} entries, ${(text.length / 1e6).toFixed(1)} MB`);
