// Times invoice PDFs in Chromium: the first render (the very first one fetches and reads the
// typefaces) and the median of later renders, for invoices of one and three pages and for one whose
// Japanese client is printed from an installed font (Debian's fonts-droid-fallback).
// Prints the times and the file sizes, beside the same invoice with whole fonts.

// Svelte's and Vite's checks for development would distort the times: serve what the build ships.
process.env.NODE_ENV = 'production';

import { chromium } from '@playwright/test';
import { readFileSync } from 'node:fs';
import { createServer } from 'vite';

const runs = 9;
const port = 4319;
const origin = `http://localhost:${port}`;
const cjkFont = '/usr/share/fonts/truetype/droid/DroidSansFallbackFull.ttf';

const server = await createServer({ mode: 'production', server: { port, strictPort: true }, logLevel: 'error' });
await server.listen();
const browser = await chromium.launch({
  executablePath: '/usr/bin/chromium',
  args: ['--no-sandbox', '--disable-gpu', '--disable-quic', '--no-first-run', '--disable-background-networking', '--disable-component-update', '--disable-sync'],
});
try {
  const page = await browser.newPage();
  // An empty page of the server's origin, so that the program itself does not start.
  await page.route(`${origin}/bench`, (route) => route.fulfill({ contentType: 'text/html', body: '<!doctype html><title>Bench</title>' }));
  await page.route(`${origin}/bench-font.ttf`, (route) => route.fulfill({ contentType: 'font/ttf', body: readFileSync(cjkFont) }));
  await page.goto(`${origin}/bench`);
  // A text, because this file's own imports are rewritten by the runner that loads it.
  const results = (await page.evaluate(`import('/bench/invoice-render.ts').then((bench) => bench.renderTimes(${runs}, '/bench-font.ttf'))`)) as Awaited<
    ReturnType<typeof import('./invoice-render').renderTimes>
  >;
  for (const result of results) {
    console.log(
      `${result.name}, ${result.pages} page${result.pages === 1 ? '' : 's'}: first render ${result.first.toFixed(0)} ms, later renders ${result.warm.toFixed(0)} ms (median of ${runs}), ${(result.bytes / 1024).toFixed(0)} KB; ` +
        `with whole fonts ${result.wholeFonts.warm.toFixed(0)} ms, ${(result.wholeFonts.bytes / 1024).toFixed(0)} KB`,
    );
  }
} finally {
  await browser.close();
  await server.close();
}
