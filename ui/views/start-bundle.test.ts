// What the first frame waits for: the start script and the scripts it imports at once. The
// PDF writer, the PDF viewer, the e-invoice writer and the views that need them are loaded
// when first shown, so the built start must not carry them.
import { fileURLToPath } from 'node:url';
import { build, type Rolldown } from 'vite';
import { beforeAll, expect, it } from 'vitest';

const root = fileURLToPath(new URL('..', import.meta.url));

/** Modules the first view never needs, by where their files lie. */
const laterParts = [
  '/node_modules/@cantoo/pdf-lib/',
  '/node_modules/@cantoo/fontkit/',
  '/node_modules/pdfjs-dist/',
  '/node_modules/qrcode/',
  '/ui/pdf/',
  '/ui/core/invoices/einvoice/cii.ts',
  '/ui/views/invoices/InvoiceList.svelte',
  '/ui/views/invoices/NewInvoiceDialog.svelte',
  '/ui/views/settings/SettingsDialog.svelte',
  '/ui/views/tour/WelcomeTour.svelte',
  '/ui/views/tour/scene.ts',
  '/ui/core/sync-folder/',
];

let chunks: Rolldown.OutputChunk[];

beforeAll(async () => {
  const output = (await build({ root, logLevel: 'silent', build: { write: false } })) as Rolldown.RolldownOutput;
  chunks = output.output.filter((file): file is Rolldown.OutputChunk => file.type === 'chunk');
}, 60_000);

/** The modules of the entry chunk and of every chunk it imports statically, however deep. */
function startModules(): string[] {
  const byName = new Map(chunks.map((chunk) => [chunk.fileName, chunk]));
  const entry = chunks.find((chunk) => chunk.isEntry)!;
  const seen = new Set([entry.fileName]);
  const pending = [entry];
  for (let chunk = pending.pop(); chunk; chunk = pending.pop()) {
    for (const name of chunk.imports) {
      if (seen.has(name)) continue;
      seen.add(name);
      pending.push(byName.get(name)!);
    }
  }
  return [...seen].flatMap((name) => byName.get(name)!.moduleIds);
}

const isLaterPart = (id: string) => laterParts.some((part) => id.includes(part));

it('the start carries the timesheet but neither the PDF writer and viewer nor the views that load later', () => {
  const start = startModules();
  expect(start.some((id) => id.endsWith('/ui/views/timesheet/Timesheet.svelte'))).toBe(true);
  expect(start.filter(isLaterPart)).toEqual([]);
});

it('the parts the start leaves out are in the bundle, each in a chunk loaded on demand', () => {
  const all = chunks.flatMap((chunk) => chunk.moduleIds);
  for (const part of laterParts) expect(all.some((id) => id.includes(part)), part).toBe(true);
});
