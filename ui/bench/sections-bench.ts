// Times the Clients and Projects sections over a large document in the built interface:
// 25,000 entries, 200 projects of 40 clients, 300 invoices, and a running timer. Prints
// the median time from the section shortcut to the drawn section (update and layout), and
// the median cost of one tick of the window's one-second clock on each section.
//
// The browser's local storage refuses a document this large, so the page is given the
// program's command channel instead, answered here from memory as the host answers it.

import { chromium } from '@playwright/test';
import { mkdtempSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { build, preview } from 'vite';
import { toStoredText } from '../core/document/stored-text';
import { syntheticStore } from './synthetic-store';

const runs = 9;
const ticks = 9;

const store = syntheticStore();
store.entries.push({ id: 'RUNNING', projectId: store.projects[0].id, start: Date.now() - 1_800_000, notes: '' });
const text = toStoredText(store);

const outDir = mkdtempSync(join(tmpdir(), 'ombravel-bench-'));
await build({ logLevel: 'warn', build: { outDir } });
const server = await preview({ logLevel: 'warn', build: { outDir }, preview: { port: 0 } });
const browser = await chromium.launch({ executablePath: '/usr/bin/chromium', args: ['--no-sandbox', '--disable-gpu'] });

try {
  const page = await browser.newPage({ viewport: { width: 1280, height: 800 } });
  await page.addInitScript((text) => {
    let document = { rev: 0, json: text };
    const answer = async (message: string) => {
      const { command, args } = JSON.parse(message);
      if (command === 'load_store') return document;
      if (command === 'set_store') return (document = { rev: document.rev + 1, json: args.json }).rev;
      return command === 'tray_shown' ? true : null;
    };
    Object.assign(window, { __ombravel: { label: 'main' }, webkit: { messageHandlers: { ombravel: { postMessage: answer } } } });
  }, text);
  // Each tick of the one-second clock is timed up to the end of the update it causes:
  // the view's update runs in a microtask queued while the clock is set, before this one.
  await page.addInitScript(() => {
    const original = window.setInterval;
    const times: number[] = [];
    Object.assign(window, { tickTimes: times });
    window.setInterval = ((handler: () => void, timeout?: number) => {
      if (timeout !== 1000) return original(handler, timeout);
      return original(() => {
        const began = performance.now();
        handler();
        queueMicrotask(() => {
          void document.body.offsetHeight;
          times.push(performance.now() - began);
        });
      }, timeout);
    }) as typeof window.setInterval;
  });
  await page.goto(server.resolvedUrls!.local[0]);
  await page.getByRole('navigation', { name: 'Sections' }).waitFor();

  console.log(`document: ${store.entries.length} entries, ${store.projects.length} projects, ${store.clients.length} clients, ${store.invoices.length} invoices`);
  for (const [key, title] of [['2', 'Clients'], ['3', 'Projects']]) {
    const times: number[] = [];
    for (let run = 0; run < runs; run++) {
      await page.keyboard.press('Control+4');
      await page.getByRole('heading', { name: 'Invoices', level: 1 }).waitFor();
      times.push(
        await page.evaluate(
          async ([key, title]) => {
            const began = performance.now();
            window.dispatchEvent(new KeyboardEvent('keydown', { key, ctrlKey: true }));
            await new Promise<void>((resolve) => queueMicrotask(resolve));
            void document.body.offsetHeight;
            const took = performance.now() - began;
            if (document.querySelector('main h1')?.textContent !== title) throw new Error(`${title} was not drawn yet`);
            return took;
          },
          [key, title],
        ),
      );
    }
    const tickTimes = await page.evaluate(async (ticks) => {
      const times = (window as unknown as { tickTimes: number[] }).tickTimes;
      times.length = 0;
      await new Promise((resolve) => setTimeout(resolve, ticks * 1000 + 500));
      return [...times];
    }, ticks);
    console.log(`${title}: drawn in ${median(times).toFixed(1)} ms, clock tick ${median(tickTimes).toFixed(2)} ms (medians of ${runs} and ${tickTimes.length})`);
  }
} finally {
  await browser.close();
  await server.close();
  rmSync(outDir, { recursive: true, force: true });
}

function median(values: number[]): number {
  const sorted = [...values].sort((a, b) => a - b);
  return sorted[Math.floor(sorted.length / 2)];
}
