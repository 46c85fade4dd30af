// Times the timesheet in Chromium over the synthetic document of 25,000 entries: the first
// render on This Week, and the switch to This Year. Prints the median of several runs.

// Svelte's checks for development would dominate the times: serve what the build ships.
process.env.NODE_ENV = 'production';

import { chromium } from '@playwright/test';
import { createServer } from 'vite';

const runs = 7;
const port = 4318;
const origin = `http://localhost:${port}`;

const server = await createServer({ mode: 'production', server: { port, strictPort: true }, logLevel: 'error' });
await server.listen();
const browser = await chromium.launch({ executablePath: '/usr/bin/chromium', args: ['--no-sandbox', '--disable-gpu'] });
try {
  const page = await browser.newPage();
  // An empty page of the server's origin, so that the program itself does not start.
  await page.route(`${origin}/bench`, (route) => route.fulfill({ contentType: 'text/html', body: '<!doctype html><title>Bench</title>' }));
  await page.goto(`${origin}/bench`);
  // A text, because this file's own imports are rewritten by the runner that loads it.
  const times = (await page.evaluate(`import('/bench/timesheet-render.ts').then((bench) => bench.renderTimes(${runs}))`)) as ReturnType<
    typeof import('./timesheet-render').renderTimes
  >;
  console.log(`document: ${times.entries} entries; This Year draws its first ${times.yearRows} rows`);
  console.log(`This Week, first render: ${times.week.toFixed(1)} ms (median of ${runs})`);
  console.log(`This Week to This Year: ${times.year.toFixed(1)} ms (median of ${runs})`);
} finally {
  await browser.close();
  await server.close();
}
