import { expect, test, type Page } from '@playwright/test';
import { defaultStore } from '../core/document/store';
import { clientsStore, colourContrasts, expectAccessible, openMain, stored } from './support';

// The settings tabs in a plain browser: fields stored only when they read, the numbering
// preview, the colour theme, the template editor and the activity history.

test.use({ locale: 'en-US' });

const dialog = (page: Page) => page.getByRole('dialog', { name: 'Settings' });
const year = new Date().getFullYear();

async function openTab(page: Page, tab: string): Promise<void> {
  await page.keyboard.press('Control+,');
  await dialog(page).getByRole('tab', { name: tab }).click();
}

test('a typed number is stored only when it reads; otherwise the field keeps it and says why', async ({ page }) => {
  await openMain(page);
  await openTab(page, 'Business');
  const settings = dialog(page);
  const next = settings.getByLabel('Next number');
  const preview = settings.getByRole('status', { name: 'Next invoice' });
  await expect(preview).toHaveText(`INV-${year}-001`);

  await next.fill('0');
  await expect(next).toHaveAttribute('aria-invalid', 'true');
  await expect(next).toHaveAccessibleDescription('Enter a whole number from 1 to 9999999');
  // A valid change saved after the invalid one shows that the invalid one was not taken.
  await settings.getByLabel('Prefix').fill('ACME');
  await expect.poll(async () => (await stored(page)).profile.invoicePrefix).toBe('ACME');
  expect((await stored(page)).profile.nextInvoiceNumber).toBe(1);
  await expect(next).toHaveValue('0');
  await expect(preview).toHaveText(`ACME-${year}-001`);

  await next.fill('42');
  await expect(next).toHaveAttribute('aria-invalid', 'false');
  await expect.poll(async () => (await stored(page)).profile.nextInvoiceNumber).toBe(42);
  await expect(preview).toHaveText(`ACME-${year}-042`);

  await settings.getByRole('tab', { name: 'Invoices' }).click();
  const due = settings.getByLabel('Due in (days)');
  const tax = settings.getByLabel('Default tax %');
  await due.fill('121');
  await tax.fill('abc');
  await expect(due).toHaveAccessibleDescription('Enter a whole number of days, 0 to 120');
  await expect(tax).toHaveAccessibleDescription('Enter a percentage like 20 or 8.5');
  await settings.getByLabel('Tax name').fill('VAT');
  await expect.poll(async () => (await stored(page)).profile.taxLabel).toBe('VAT');
  expect((await stored(page)).profile).toMatchObject({ defaultDueDays: 14, defaultTaxBasisPoints: 0 });
  await due.fill('30');
  await tax.fill('8,5');
  await expect.poll(async () => (await stored(page)).profile).toMatchObject({ defaultDueDays: 30, defaultTaxBasisPoints: 850 });
  await expect(tax).toHaveAccessibleDescription('');
});

test('the next invoice restarts at 1 in a new year only when numbering restarts each year', async ({ page }) => {
  const store = defaultStore();
  Object.assign(store.profile, { invoicePrefix: 'INV', nextInvoiceNumber: 42, numberingYear: year - 1, resetNumberingYearly: false });
  await openMain(page, store);
  await openTab(page, 'Business');
  const preview = dialog(page).getByRole('status', { name: 'Next invoice' });
  await expect(preview).toHaveText(`INV-${year}-042`);
  await dialog(page).getByRole('switch', { name: 'Restart each year' }).check();
  await expect(preview).toHaveText(`INV-${year}-001`);
  await expect.poll(async () => (await stored(page)).profile.resetNumberingYearly).toBe(true);
});

test('the empty logo box takes the window\'s colours, light or dark', async ({ page }) => {
  await openMain(page);
  await openTab(page, 'Business');
  const box = dialog(page).locator('.logo-preview').filter({ hasText: 'No logo' });
  for (const colorScheme of ['light', 'dark'] as const) {
    await page.emulateMedia({ colorScheme });
    const { surface } = await box.evaluate(colourContrasts);
    expect({ colorScheme, blendsIn: surface < 1.5 }).toEqual({ colorScheme, blendsIn: true });
    await expectAccessible(page, 'dialog');
  }
});

test('Dark, Light and System apply at once, whatever the system prefers', async ({ page }) => {
  await page.emulateMedia({ colorScheme: 'light' });
  await openMain(page);
  await openTab(page, 'General');
  const background = () => page.evaluate(() => getComputedStyle(document.body).backgroundColor);
  const appearance = dialog(page).getByRole('radiogroup', { name: 'Appearance' });
  await expect.poll(background).toBe('rgb(255, 255, 255)');
  await appearance.getByRole('radio', { name: 'Dark' }).check();
  await expect.poll(background).toBe('rgb(0, 0, 0)');
  await appearance.getByRole('radio', { name: 'Light' }).check();
  await expect.poll(background).toBe('rgb(255, 255, 255)');
  await page.emulateMedia({ colorScheme: 'dark' });
  await expect.poll(background).toBe('rgb(255, 255, 255)');
  await appearance.getByRole('radio', { name: 'System' }).check();
  await expect.poll(background).toBe('rgb(0, 0, 0)');
  await expect.poll(async () => (await stored(page)).settings.appearance).toBe('system');
});

test('templates are added, duplicated, edited, made default and deleted; the last one stays', async ({ page }) => {
  await openMain(page);
  await openTab(page, 'Templates');
  const settings = dialog(page);
  const list = settings.getByRole('list', { name: 'Templates' });
  const names = () => list.getByRole('button');
  const storedNames = async () => (await stored(page)).templates.map((template) => template.name);
  await expect(names()).toHaveText(['Classic Default', 'Modern', 'Summary', 'Formal']);
  await expect(settings.getByRole('img', { name: 'Sample invoice in the Classic template' }).locator('canvas')).toHaveCount(1);

  // Duplicate selects the copy, which has every field of the original.
  await list.getByRole('button', { name: 'Modern' }).click();
  await expect(settings.getByRole('button', { name: 'Violet' })).toHaveAttribute('aria-pressed', 'true');
  await settings.getByRole('button', { name: 'Duplicate' }).click();
  await expect(settings.getByLabel('Name', { exact: true })).toHaveValue('Modern Copy');
  await expect(list.getByRole('button', { name: 'Modern Copy' })).toHaveAttribute('aria-current', 'true');
  await expect.poll(storedNames).toEqual(['Classic', 'Modern', 'Summary', 'Formal', 'Modern Copy']);
  const [modern, copy] = (await stored(page)).templates.filter((template) => template.name.startsWith('Modern'));
  expect({ ...copy, id: modern.id, name: modern.name }).toEqual(modern);
  expect(copy.id).toMatch(/^[0-9A-F-]{36}$/);

  // Edits go to the selected template and redraw its sample.
  await settings.getByLabel('Name', { exact: true }).fill('Studio');
  await settings.getByRole('button', { name: 'Teal' }).click();
  await settings.getByRole('radio', { name: 'Monospaced' }).check();
  await settings.getByRole('switch', { name: 'Rate / price column' }).uncheck();
  await expect(settings.getByRole('switch', { name: 'Payment QR code' })).toBeChecked();
  await settings.getByRole('switch', { name: 'Payment QR code' }).uncheck();
  await settings.getByLabel('Footer line').fill('Danke');
  await expect.poll(async () => (await stored(page)).templates[4]).toMatchObject({
    name: 'Studio',
    accentHex: '#11866F',
    typeface: 'mono',
    showsRateColumn: false,
    showsPaymentQr: false,
    footer: 'Danke',
  });
  await expect(settings.getByRole('img', { name: 'Sample invoice in the Studio template' }).locator('canvas')).toHaveCount(1);

  await settings.getByRole('button', { name: 'Make Default' }).click();
  await expect(names()).toHaveText(['Studio Default', 'Classic', 'Modern', 'Summary', 'Formal']);
  await expect(settings.getByRole('button', { name: 'Make Default' })).toBeHidden();

  // Deleting asks first, names the template taking over, and selects the one before.
  await list.getByRole('button', { name: 'Summary' }).click();
  await settings.getByRole('button', { name: 'Delete' }).click();
  const question = settings.getByRole('alertdialog');
  await expect(question).toHaveText(/Delete “Summary”\? Drafts and clients using it switch to Studio\. Sent invoices keep their look\./);
  await expectAccessible(page, 'dialog');
  await question.getByRole('button', { name: 'Cancel' }).click();
  await expect(names()).toHaveCount(5);
  await settings.getByRole('button', { name: 'Delete' }).click();
  await settings.getByRole('alertdialog').getByRole('button', { name: 'Delete' }).click();
  await expect(names()).toHaveText(['Studio Default', 'Classic', 'Modern', 'Formal']);
  await expect(list.getByRole('button', { name: 'Modern' })).toHaveAttribute('aria-current', 'true');
  await expect.poll(storedNames).toEqual(['Studio', 'Classic', 'Modern', 'Formal']);

  // Deleting the default makes the next one the default; the last template cannot go.
  for (const left of [3, 2, 1]) {
    await list.getByRole('button').first().click();
    await settings.getByRole('button', { name: 'Delete' }).click();
    await settings.getByRole('alertdialog').getByRole('button', { name: 'Delete' }).click();
    await expect(names()).toHaveCount(left);
    await expect(names().first()).toContainText('Default');
  }
  await expect(names()).toHaveText(['Formal Default']);
  await expect(settings.getByRole('button', { name: 'Delete' })).toBeDisabled();
  await settings.getByRole('button', { name: 'New template' }).click();
  await expect(names()).toHaveText(['Formal Default', 'New Template']);
  await expect(settings.getByRole('button', { name: 'Delete' })).toBeEnabled();
  await expect.poll(storedNames).toEqual(['Formal', 'New Template']);
});

test('Delete Activity History asks first, then empties the log and says so', async ({ page }) => {
  await openMain(page);
  await page.evaluate(() => localStorage.setItem('ombravel-activity', JSON.stringify([{ start: Date.now() - 60_000, end: Date.now(), app: 'Editor' }])));
  await openTab(page, 'Permissions');
  const settings = dialog(page);
  await expect(settings.getByText('Kept 30 days. Never in backups, CSV or invoices, and never sent anywhere.')).toBeVisible();
  await settings.getByRole('button', { name: 'Delete Activity History…' }).click();
  await settings.getByRole('button', { name: 'Cancel' }).click();
  await expect(settings.getByRole('button', { name: 'Delete Activity History…' })).toBeVisible();
  expect(await page.evaluate(() => localStorage.getItem('ombravel-activity'))).toContain('Editor');

  await settings.getByRole('button', { name: 'Delete Activity History…' }).click();
  await settings.getByRole('button', { name: 'Delete', exact: true }).click();
  await expect(settings.getByText('Deleted. Untracked time and suggestions start over.')).toBeVisible();
  expect(await page.evaluate(() => localStorage.getItem('ombravel-activity') ?? '[]')).not.toContain('Editor');
});

test('the Tracking tab says when activity recording is off and shows Check at only with the check on', async ({ page }) => {
  await openMain(page);
  await openTab(page, 'Permissions');
  await dialog(page).getByRole('switch', { name: 'Record keyboard and app activity' }).uncheck();
  await dialog(page).getByRole('tab', { name: 'Tracking' }).click();
  await expect(dialog(page).getByText('Activity recording is off in Settings → Permissions, so none of this runs.')).toBeVisible();
  const checkAt = dialog(page).getByLabel('Check at');
  await checkAt.fill('17:30');
  await expect.poll(async () => (await stored(page)).settings.endOfDayMinutes).toBe(1050);
  await dialog(page).getByRole('switch', { name: 'End-of-day check' }).uncheck();
  await expect(checkAt).toBeHidden();
});

for (const scheme of ['dark', 'light'] as const) {
  test(`every tab is accessible in ${scheme} colours`, async ({ page }) => {
    await page.emulateMedia({ colorScheme: scheme });
    await openMain(page);
    await page.keyboard.press('Control+,');
    for (const tab of ['Business', 'Invoices', 'Templates', 'Tracking', 'Permissions', 'General']) {
      await dialog(page).getByRole('tab', { name: tab }).click();
      await expect(dialog(page).getByRole('tabpanel', { name: tab })).toBeVisible();
      await expectAccessible(page, 'dialog');
    }
    // With an error showing too.
    await dialog(page).getByRole('tab', { name: 'Business' }).click();
    await dialog(page).getByLabel('Next number').fill('x');
    await expectAccessible(page, 'dialog');
  });
}

test('the Business details step of the checklist opens the Business tab', async ({ page }) => {
  await openMain(page);
  await page.getByRole('button', { name: 'Business details' }).click();
  await expect(dialog(page).getByRole('tab', { name: 'Business', selected: true })).toBeVisible();
  await dialog(page).getByLabel('Business name').fill('Studio Nord');
  await dialog(page).getByRole('button', { name: 'Done' }).click();
  await expect(page.getByRole('button', { name: 'Business details' })).toBeDisabled();
});

test('Import CSV… takes a file and reports the result on its own line', async ({ page }) => {
  await openMain(page);
  await openTab(page, 'General');
  const csv = 'Date,Start,End,Client,Project,Notes,Hours,Rate,Amount,Currency,Invoice\r\n2026-03-02,2026-03-02T09:00:00+01:00,2026-03-02T10:30:00+01:00,Acme,Website,Layout,1.50,120.00,180.00,EUR,\r\n';
  const chooser = page.waitForEvent('filechooser');
  await dialog(page).getByRole('button', { name: 'Import CSV…' }).click();
  await (await chooser).setFiles({ name: 'hours.csv', mimeType: 'text/csv', buffer: Buffer.from(csv) });
  await expect(dialog(page).getByRole('status').filter({ hasText: 'Imported 1 entry.' })).toBeVisible();
  await expect.poll(async () => (await stored(page)).entries.length).toBe(1);
  // A plain browser has no data folder to show.
  await expect(dialog(page).getByRole('button', { name: 'Show Data Folder' })).toBeHidden();
});

test('Export Backup… and Restore Backup… report on the same result line, counts in the right number', async ({ page }) => {
  const oneClient = clientsStore();
  oneClient.clients = oneClient.clients.slice(0, 1);
  await openMain(page, oneClient);
  await openTab(page, 'General');
  const settings = dialog(page);
  const resultLine = settings.getByRole('status').filter({ hasText: /./ });
  const download = page.waitForEvent('download');
  await settings.getByRole('button', { name: 'Export Backup…' }).click();
  const backup = await (await download).path();
  await expect(resultLine).toHaveText('Backup exported.');
  await settings.getByRole('button', { name: 'Restore Backup…' }).click();
  await expect(resultLine).toHaveText('Restoring needs an empty library. Delete your clients first, or restore on a fresh install.');

  await openMain(page);
  await openTab(page, 'General');
  const chooser = page.waitForEvent('filechooser');
  await settings.getByRole('button', { name: 'Restore Backup…' }).click();
  await (await chooser).setFiles(backup);
  await expect(resultLine).toHaveText('Restored 1 client and 0 invoices.');
  await expect.poll(async () => (await stored(page)).clients.map((client) => client.name)).toEqual(['Acme Co']);
});
