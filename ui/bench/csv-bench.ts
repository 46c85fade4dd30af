// Times parsing hostile CSV of 1 and 4 MB; the times should grow about fourfold, not sixteenfold.
// Run: node -e "import('vite').then((vite) => vite.runnerImport('./bench/csv-bench.ts'))"

import { parseCsv } from '../core/csv/csv';

function hostileInputs(size: number): [string, string][] {
  const thirds = Math.floor(size / 3);
  return [
    ['long quoted field', `"${'a""'.repeat(thirds)}"`],
    ['unterminated quote', `x,"${'a,\n'.repeat(thirds)}`],
    ['many columns', ','.repeat(size)],
    ['quotes inside a field', `x${'"'.repeat(size)}`],
    ['NUL bytes, short lines', '\0,\0\n'.repeat(size / 4)],
    ['ordinary timesheet', '2026-03-02,2026-03-02T09:00:00+01:00,Acme,"Notes, with ""quotes"""\r\n'.repeat(size / 64)],
  ];
}

function medianMs(run: () => void): number {
  const times: number[] = [];
  for (let i = 0; i < 7; i++) {
    const started = performance.now();
    run();
    times.push(performance.now() - started);
  }
  return times.sort((a, b) => a - b)[3];
}

for (const megabytes of [1, 4]) {
  for (const [name, text] of hostileInputs(megabytes << 20)) {
    console.log(`${megabytes} MB ${name}: ${medianMs(() => parseCsv(text)).toFixed(1)} ms`);
  }
}
