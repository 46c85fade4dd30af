import { expect, test, type Page } from '@playwright/test';
import { readFile } from 'node:fs/promises';
import { defaultStore } from '../core/store';
import type { Invoice, Store } from '../core/store-types';
import { expectAccessible, openEntryDialog, openMain, stored } from './support';

// The Invoices section in a plain browser, where nothing is filed. The clock is fixed at
// Wednesday 11 March 2026, 10:00 in Berlin; in US English weeks start on Sunday, so Last
// Week is 1 to 7 March.

const NOW = Date.parse('2026-03-11T10:00:00+01:00');
const at = (dateTime: string) => Date.parse(`${dateTime}:00+01:00`);

test.use({ locale: 'en-US', timezoneId: 'Europe/Berlin', viewport: { width: 1300, height: 900 } });

/** Acme Co (USD, 120/h) with Website and API work (150/h) and time last week; Globex (EUR) with one entry from December. */
function invoicingStore(): Store {
  const store = defaultStore();
  store.profile.name = 'Studio Nord';
  store.clients = [
    { id: 'ACME', name: 'Acme Co', email: 'billing@acme.test', address: '', currencyCode: 'USD', hourlyRateCents: 12000, createdAt: 0 },
    { id: 'GLOBEX', name: 'Globex', email: '', address: '', currencyCode: 'EUR', hourlyRateCents: 9000, createdAt: 0, taxBasisPoints: 1900, dueDays: 30 },
  ];
  store.projects = [
    { id: 'WEB', clientId: 'ACME', name: 'Website', colorHex: '#4F7CFF', isArchived: false },
    { id: 'API', clientId: 'ACME', name: 'API work', colorHex: '#8B7CFF', isArchived: false, rateOverrideCents: 15000 },
    { id: 'POR', clientId: 'GLOBEX', name: 'Portal', colorHex: '#5FD4B0', isArchived: false },
  ];
  store.entries = [
    { id: 'E1', projectId: 'WEB', start: at('2026-03-03T09:00'), end: at('2026-03-03T11:00'), notes: 'Homepage' },
    { id: 'E2', projectId: 'WEB', start: at('2026-03-04T13:00'), end: at('2026-03-04T14:30'), notes: 'Checkout page' },
    { id: 'E3', projectId: 'API', start: at('2026-03-05T10:00'), end: at('2026-03-05T11:00'), notes: 'Webhooks' },
    { id: 'E4', projectId: 'POR', start: at('2025-12-10T09:00'), end: at('2025-12-10T11:00'), notes: '' },
  ];
  return store;
}

/** An invoice billing one extra item of the price, so that its total needs no entries. */
function invoice(id: string, number: string, clientId: string, changes: Partial<Invoice> & { price: number }): Invoice {
  const { price, ...rest } = changes;
  return {
    id,
    number,
    clientId,
    issueDate: at('2026-03-01T12:00'),
    dueDate: at('2026-03-15T12:00'),
    periodStart: at('2026-02-01T00:00'),
    periodEnd: at('2026-03-01T00:00'),
    status: 'draft',
    wasIssued: false,
    roundingMinutes: 6,
    taxRateBasisPoints: 0,
    currencyCode: clientId === 'GLOBEX' ? 'EUR' : 'USD',
    roundsToCurrencyUnit: true,
    roundsHalfCentsExactly: true,
    notes: '',
    showsEntryDetails: true,
    reference: '',
    templateID: '',
    extraLines: [{ id: `${id}-X`, description: 'Retainer', quantityHundredths: 100, unitPriceCents: price }],
    discountKind: 'none',
    discountValue: 0,
    ...rest,
  };
}

async function open(page: Page, store: Store): Promise<void> {
  await page.clock.setFixedTime(NOW);
  await openMain(page, store);
}

const section = (page: Page) => page.getByRole('main');
const detail = (page: Page) => section(page).getByRole('article');
const invoiceItems = (page: Page) => section(page).getByRole('list', { name: 'Invoices' }).getByRole('button');

async function moreAction(page: Page, name: string): Promise<void> {
  await detail(page).getByRole('button', { name: 'More actions' }).click();
  await page.getByRole('menuitem', { name }).click();
}

test('an invoice from unbilled time: created from the client card, edited, issued, paid, reopened, renumbered and deleted', async ({ page }) => {
  const store = invoicingStore();
  store.invoices = [invoice('OLD', 'INV-2025-014', 'GLOBEX', { price: 20000, status: 'paid', wasIssued: true, issueDate: at('2025-12-01T12:00') })];
  await open(page, store);
  await page.keyboard.press('Control+2');
  await section(page).getByRole('article', { name: 'Acme Co' }).getByRole('button', { name: 'Invoice $570.00' }).click();

  const dialog = page.getByRole('dialog', { name: 'New Invoice' });
  await expect(dialog.getByText('Next number INV-2026-001')).toBeVisible();
  // Opened for a client, it goes straight to the range of the client's unbilled time.
  await expect(dialog.getByLabel('Period')).toHaveValue('custom');
  await expect(dialog.getByLabel('From')).toHaveValue('2026-03-03');
  await expect(dialog.getByLabel('Through')).toHaveValue('2026-03-11');
  await expect(dialog.getByText('Each entry up to 6 min')).toBeVisible();
  const summary = dialog.getByRole('region', { name: 'Summary' });
  await expect(summary.getByRole('row')).toHaveText(['API work1:00$150.00', 'Website3:30$420.00', 'Total$570.00']);
  await dialog.getByLabel('Tax %').fill('8.25');
  await expect(summary.getByRole('row').last()).toHaveText('Total (incl. 8.25% tax)$617.03');
  await dialog.getByLabel('Template').selectOption({ label: 'Modern' });
  for (const colorScheme of ['light', 'dark'] as const) {
    await page.emulateMedia({ colorScheme });
    await expectAccessible(page, 'dialog');
  }
  await dialog.getByRole('button', { name: 'Create Invoice' }).click();
  await expect(dialog).toBeHidden();

  const page1 = detail(page);
  await expect(page.getByRole('navigation', { name: 'Sections' }).locator('[aria-current="page"]')).toHaveText('Invoices');
  await expect(page1.getByRole('heading', { name: 'INV-2026-001' })).toBeVisible();
  await expect(page1.getByText('Acme Co · Mar 3, 2026 – Mar 11, 2026')).toBeVisible();
  await expect(page1.getByRole('definition')).toHaveText(['$617.03', 'incl. 8.25% tax', '4.50', '3 entries · 6-min rounding', 'Mar 25', 'In 14 days']);
  let saved = (await stored(page)).invoices.find((candidate) => candidate.number === 'INV-2026-001')!;
  expect(saved).toMatchObject({ clientId: 'ACME', status: 'draft', taxRateBasisPoints: 825, templateID: 'modern' });
  expect((await stored(page)).entries.filter((entry) => entry.invoiceId === saved.id).map((entry) => entry.id)).toEqual(['E1', 'E2', 'E3']);

  // Notes save once typing pauses; options change the figures at once.
  await page1.getByRole('textbox', { name: 'Notes on invoice' }).fill('Thank you!');
  await expect(page1.getByText('10/600')).toBeVisible();
  await page1.getByRole('button', { name: 'Invoice options' }).click();
  await page1.getByLabel('Discount', { exact: true }).selectOption('percent');
  await page1.getByLabel('Discount value').fill('10');
  await expect(page1.getByRole('definition').first()).toHaveText('$555.32');
  await expect(page1.getByText('$57.00 off · incl. 8.25% tax')).toBeVisible();
  await page1.getByLabel('Template', { exact: true }).selectOption({ label: 'Classic' });
  await expectAccessible(page, 'main');
  await page1.getByRole('button', { name: 'Invoice options' }).click();
  await expect(page1.getByText('Classic · 10% off')).toBeVisible();
  await expect.poll(async () => (await stored(page)).invoices.find((candidate) => candidate.id === saved.id)).toMatchObject({
    notes: 'Thank you!',
    discountKind: 'percent',
    discountValue: 1000,
    templateID: 'classic',
  });

  // Issued, its entries are locked in the timesheet.
  await page1.getByRole('button', { name: 'Mark Sent' }).click();
  await expect(page1.getByRole('heading', { name: 'INV-2026-001' }).locator('..')).toContainText('Sent');
  saved = (await stored(page)).invoices.find((candidate) => candidate.id === saved.id)!;
  expect(saved).toMatchObject({ status: 'sent', wasIssued: true, templateSnapshot: { id: 'classic' }, billToSnapshot: { name: 'Acme Co' } });
  await expect(page1.getByLabel('Issued')).toBeDisabled();
  await expect(page1.getByRole('textbox', { name: 'Notes on invoice' })).toBeDisabled();
  await openEntryDialog(page, 'E1');
  await expect(page.getByRole('dialog', { name: 'Edit Entry' }).getByText("On an invoice, so it's locked. Delete the invoice to release it.")).toBeVisible();
  await page.keyboard.press('Escape');

  await page1.getByRole('button', { name: 'Mark Paid' }).click();
  await expect(page1.getByLabel('Paid')).toHaveValue('2026-03-11');
  expect((await stored(page)).invoices.find((candidate) => candidate.id === saved.id)).toMatchObject({ status: 'paid', paidAt: NOW });

  // Back to draft only after a warning.
  await page1.getByRole('button', { name: 'Status' }).click();
  await page.getByRole('menuitemradio', { name: 'Mark as Draft' }).click();
  const confirm = page1.getByRole('group', { name: 'Confirm' });
  await expect(confirm).toContainText(
    'Mark INV-2026-001 as Draft? This clears the paid date (Mar 11, 2026). Drafts can be renumbered and redated, and the PDF is regenerated — the client may already have this one.',
  );
  await confirm.getByRole('button', { name: 'Mark as Draft' }).click();
  await expect(confirm).toBeHidden();
  expect((await stored(page)).invoices.find((candidate) => candidate.id === saved.id)).toMatchObject({ status: 'draft', wasIssued: true });
  expect((await stored(page)).invoices.find((candidate) => candidate.id === saved.id)!.paidAt).toBeUndefined();

  // A number another invoice would be filed under is refused.
  await moreAction(page, 'Rename…');
  await page1.getByLabel('Invoice number').fill('inv-2025-014');
  await page1.getByLabel('Invoice number').press('Enter');
  await expect(page1.getByRole('alert')).toHaveText('Another invoice already uses that number.');
  await moreAction(page, 'Rename…');
  await page1.getByLabel('Invoice number').fill('INV-2026-100');
  await page1.getByLabel('Invoice number').press('Enter');
  await expect(page1.getByRole('heading', { name: 'INV-2026-100' })).toBeVisible();
  await expect(page1.getByRole('alert')).toBeHidden();

  await moreAction(page, 'Delete Invoice…');
  await expect(confirm).toContainText('INV-2026-100 was already sent. Its entries become unbilled and could be billed again. Keep it if the client has it.');
  await confirm.getByRole('button', { name: 'Delete Invoice' }).click();
  await expect(detail(page).getByRole('heading', { name: 'INV-2025-014' })).toBeVisible();
  const after = await stored(page);
  expect(after.invoices.map((candidate) => candidate.number)).toEqual(['INV-2025-014']);
  expect(after.entries.filter((entry) => entry.invoiceId !== undefined)).toEqual([]);
});

test('the list: sums per currency, overdue from the start of today, filters that keep the selected invoice', async ({ page }) => {
  const store = invoicingStore();
  store.invoices = [
    invoice('A', 'INV-2026-001', 'ACME', { price: 100000, status: 'sent', wasIssued: true, issueDate: at('2026-02-01T12:00'), dueDate: at('2026-02-15T12:00') }),
    invoice('B', 'INV-2026-002', 'GLOBEX', { price: 50000, status: 'sent', wasIssued: true, issueDate: at('2026-02-25T12:00'), dueDate: at('2026-03-11T12:00') }),
    invoice('C', 'INV-2026-003', 'ACME', { price: 20000, status: 'paid', wasIssued: true, paidAt: at('2026-03-05T12:00') }),
    invoice('D', 'INV-2025-009', 'ACME', { price: 30000, status: 'paid', wasIssued: true, issueDate: at('2025-12-01T12:00'), paidAt: at('2025-12-20T12:00') }),
    invoice('E', 'INV-2026-004', 'ACME', { price: 5000, issueDate: at('2026-03-09T12:00') }),
  ];
  await open(page, store);
  await page.keyboard.press('Control+4');

  await expect(section(page).getByText('5 total')).toBeVisible();
  // Currencies in the order the list meets them.
  await expect(section(page).locator('.sums dd')).toHaveText(['€500.00 · $1,000.00', '$1,000.00', '$200.00']);
  await expect(section(page).getByText('Paid in 2026')).toBeVisible();
  await expect(invoiceItems(page)).toHaveText([
    'A INV-2026-004 Acme Co · Mar 9, 2026 $50.00 Draft',
    'A INV-2026-003 Acme Co · Mar 1, 2026 $200.00 Paid',
    'G INV-2026-002 Globex · Feb 25, 2026 €500.00 Sent',
    'A INV-2026-001 Acme Co · Feb 1, 2026 $1,000.00 Overdue',
    'A INV-2025-009 Acme Co · Dec 1, 2025 $300.00 Paid',
  ]);
  // Nothing selected: the first listed is shown.
  await expect(detail(page).getByRole('heading', { name: 'INV-2026-004' })).toBeVisible();

  const filter = (name: string) => section(page).getByRole('group', { name: 'Show' }).getByRole('button', { name });
  await filter('Overdue').click();
  await expect(filter('Overdue')).toHaveAttribute('aria-pressed', 'true');
  await expect(invoiceItems(page)).toHaveCount(1);
  await expect(invoiceItems(page)).toContainText('INV-2026-001');
  await filter('Open').click();
  await expect(invoiceItems(page).locator('.number')).toHaveText(['INV-2026-004', 'INV-2026-002', 'INV-2026-001']);
  await invoiceItems(page).filter({ hasText: 'INV-2026-002' }).click();
  await expect(detail(page).getByRole('heading', { name: 'INV-2026-002' })).toBeVisible();
  await expect(detail(page).getByText('Due today')).toBeVisible();
  await filter('Paid').click();
  await expect(invoiceItems(page).locator('.number')).toHaveText(['INV-2026-003', 'INV-2026-002', 'INV-2025-009']);
  await expect(detail(page).getByRole('heading', { name: 'INV-2026-002' })).toBeVisible();
  for (const colorScheme of ['light', 'dark'] as const) {
    await page.emulateMedia({ colorScheme });
    await expectAccessible(page, 'main');
  }
});

test('with no invoices the detail side says so and offers a new one', async ({ page }) => {
  await open(page, invoicingStore());
  await page.keyboard.press('Control+4');
  await expect(section(page).getByRole('heading', { name: 'No invoices yet' })).toBeVisible();
  await expect(section(page).getByText('Select an invoice.')).toHaveCount(0);
  for (const colorScheme of ['light', 'dark'] as const) {
    await page.emulateMedia({ colorScheme });
    await expectAccessible(page, 'main');
  }
  await section(page).getByRole('button', { name: 'New Invoice…' }).click();
  await expect(page.getByRole('dialog', { name: 'New Invoice' })).toBeVisible();
});

test('the New Invoice dialog: its starting choices, what a client change fills in, and what it refuses', async ({ page }) => {
  const store = invoicingStore();
  await open(page, store);
  await page.keyboard.press('Control+4');
  await expect(section(page).getByText('No invoices yet')).toBeVisible();
  await expect(section(page).getByText('Track some time, then turn it into an invoice.')).toBeVisible();
  await expect(section(page).getByRole('button', { name: 'New', exact: true })).toHaveAttribute('title', 'New invoice (Ctrl+Shift+N)');
  await page.keyboard.press('Control+Shift+N');

  const dialog = page.getByRole('dialog', { name: 'New Invoice' });
  await expect(dialog.getByLabel('Client')).toHaveValue('ACME');
  await expect(dialog.getByLabel('Period')).toHaveValue('lastWeek');
  await expect(dialog.getByLabel('Dates')).toHaveText('Mar 1, 2026 – Mar 7, 2026');
  await expect(dialog.getByLabel('Tax %')).toHaveValue('0');

  // Globex's only unbilled entry is three months old: no preset holds it.
  await dialog.getByLabel('Client').selectOption('GLOBEX');
  await expect(dialog.getByLabel('Period')).toHaveValue('custom');
  await expect(dialog.getByLabel('From')).toHaveValue('2025-12-10');
  await expect(dialog.getByLabel('Through')).toHaveValue('2026-03-11');
  await expect(dialog.getByLabel('Tax %')).toHaveValue('19');
  await expect(dialog.getByRole('region', { name: 'Summary' }).getByRole('row')).toHaveText(['Portal2:00€180.00', 'Total (incl. 19% tax)€214.20']);

  const create = dialog.getByRole('button', { name: 'Create Invoice' });
  await dialog.getByLabel('Tax %').fill('100.01');
  await expect(dialog.getByText('Enter a percentage from 0 to 100.')).toBeVisible();
  await expect(create).toBeDisabled();
  await dialog.getByLabel('Tax %').fill('');
  await expect(create).toBeEnabled();
  await dialog.getByLabel('Period').selectOption('thisWeek');
  await expect(dialog.getByText('No unbilled time for Globex in this period.')).toBeVisible();
  await expect(create).toBeDisabled();
  await page.keyboard.press('Escape');
  await expect(dialog).toBeHidden();
  expect((await stored(page)).invoices).toEqual([]);

  // Without clients there is nothing to invoice.
  const empty = defaultStore();
  empty.profile.name = '';
  await open(page, empty);
  await page.keyboard.press('Control+4');
  await section(page).getByRole('button', { name: 'New', exact: true }).click();
  await expect(dialog.getByText('No unbilled time for this client in this period.')).toBeVisible();
  await expect(dialog.getByText('Your business name is empty, so the invoice header will be blank.')).toBeVisible();
  await expect(create).toBeDisabled();
  await dialog.getByRole('button', { name: 'Open Settings' }).click();
  await expect(page.getByRole('dialog', { name: 'Settings' })).toBeVisible();
});

test('a timer running for the client is pointed out and can be stopped from the dialog', async ({ page }) => {
  const store = invoicingStore();
  store.entries.push({ id: 'RUN', projectId: 'WEB', start: at('2026-03-11T09:00'), notes: '' });
  store.timer = { heartbeat: NOW, away: [] };
  await open(page, store);
  await page.keyboard.press('Control+4');
  // The section is loaded when first shown; its shortcut works once it shows.
  await expect(page.getByRole('main').getByRole('heading', { level: 1 })).toHaveText('Invoices');
  await page.keyboard.press('Control+Shift+N');
  const dialog = page.getByRole('dialog', { name: 'New Invoice' });
  await expect(dialog.getByText("A timer is running for this client — it isn't included until it's stopped.")).toBeVisible();
  await dialog.getByRole('button', { name: 'Stop Timer' }).click();
  await expect(dialog.getByText('A timer is running for this client')).toBeHidden();
  expect((await stored(page)).entries.find((entry) => entry.id === 'RUN')!.end).toBe(NOW);
});

test('the preview draws the PDF pages and warns about characters the typefaces lack; an export downloads the PDF', async ({ page }) => {
  const store = invoicingStore();
  store.invoices = [invoice('A', 'INV-2026-001', 'ACME', { price: 100000, notes: 'Merci — 谢谢 and ありがとう' })];
  await open(page, store);
  await page.keyboard.press('Control+4');

  const canvas = detail(page).getByRole('img', { name: 'Invoice INV-2026-001 as printed' }).locator('canvas');
  await expect(canvas).toBeVisible({ timeout: 20_000 });
  const inked = await canvas.evaluate((element: HTMLCanvasElement) => {
    const { data } = element.getContext('2d')!.getImageData(0, 0, element.width, element.height);
    let dark = 0;
    for (let at = 0; at < data.length; at += 4) if (data[at] < 128 && data[at + 3] > 0) dark++;
    return { dark, width: element.width };
  });
  expect(inked.width).toBeGreaterThanOrEqual(460);
  expect(inked.dark).toBeGreaterThan(1000);
  await expect(detail(page).getByRole('status')).toHaveText(
    "The PDF can't print these characters and shows a box for each: 谢 あ り が と う. The invoice typefaces cover Latin, Greek and Cyrillic.",
  );
  for (const colorScheme of ['light', 'dark'] as const) {
    await page.emulateMedia({ colorScheme });
    await expectAccessible(page, 'main');
  }

  // In a plain browser an export is a download under the number and the client's name.
  const download = page.waitForEvent('download');
  await detail(page).getByRole('button', { name: 'Export PDF…' }).click();
  expect((await download).suggestedFilename()).toBe('INV-2026-001 Acme Co.pdf');
  const saved = await readFile(await (await download).path());
  expect(saved.subarray(0, 5).toString()).toBe('%PDF-');
});
