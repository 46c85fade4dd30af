import { expect, test, type Page } from '@playwright/test';
import { clientsStore, expectAccessible, HOUR, openMain, stored } from './support';

test.use({ locale: 'en-US' });

const section = (page: Page) => page.getByRole('main');
const card = (page: Page, name: string) => section(page).getByRole('article', { name });

test('the first client: from the empty section through the dialog to its card, by keyboard', async ({ page }) => {
  await openMain(page);
  await page.keyboard.press('Control+2');
  await expect(section(page).getByRole('heading', { name: 'Add your first client' })).toBeVisible();
  await expect(section(page).getByText('Clients carry your rate, currency and payment terms.')).toBeVisible();
  await expect(section(page).getByText('0 clients')).toBeVisible();
  await expectAccessible(page, 'main');

  await section(page).getByRole('button', { name: 'Add your first client' }).click();
  const dialog = page.getByRole('dialog', { name: 'New Client' });
  await expect(dialog.getByText('Rate and billing details')).toBeVisible();
  await expect(dialog.getByLabel('Name', { exact: true })).toBeFocused();
  await expectAccessible(page, 'dialog');

  await page.keyboard.type('Acme Co');
  await dialog.getByLabel('Hourly rate').fill('12O.x');
  await dialog.getByLabel('Hourly rate').fill('abc');
  await expect(dialog.getByText('Enter a number like 120 or 120.50')).toBeVisible();
  await expect(dialog.getByRole('button', { name: 'Save' })).toBeDisabled();
  await dialog.getByLabel('Hourly rate').fill('120');
  await dialog.getByLabel('Currency').selectOption('USD');
  await dialog.getByLabel('Hourly rate').press('Enter');

  await expect(dialog).toBeHidden();
  const acme = card(page, 'Acme Co');
  await expect(acme).toContainText('No email');
  await expect(acme).toContainText('$120.00/h');
  await expect(acme.getByRole('definition')).toHaveText(['0', '0:00', '$0.00']);
  await expect(section(page).getByText('1 client', { exact: true })).toBeVisible();
  expect((await stored(page)).clients).toMatchObject([{ name: 'Acme Co', currencyCode: 'USD', hourlyRateCents: 12000 }]);
});

test('Ctrl+N opens a new client; a clashing name is refused in place; Escape leaves without saving', async ({ page }) => {
  await openMain(page, clientsStore());
  await page.keyboard.press('Control+2');
  await page.keyboard.press('Control+n');
  const dialog = page.getByRole('dialog', { name: 'New Client' });
  await dialog.getByLabel('Name', { exact: true }).fill('  acme co ');
  await expect(dialog.getByText('A client with this name already exists.')).toBeVisible();
  await expect(dialog.getByRole('button', { name: 'Save' })).toBeDisabled();
  await page.keyboard.press('Escape');
  await expect(dialog).toBeHidden();
  expect((await stored(page)).clients).toHaveLength(2);
});

test('cards show unbilled time and its value, the last invoice and the active projects; search narrows them', async ({ page }) => {
  const store = clientsStore();
  store.projects = [
    { id: 'WEB', clientId: 'ACME', name: 'Website', colorHex: '#4F7CFF', isArchived: false },
    { id: 'OLD', clientId: 'ACME', name: 'Old site', colorHex: '#5FD4B0', isArchived: true, rateOverrideCents: 6000 },
  ];
  const start = Date.UTC(2026, 2, 2, 9);
  store.entries = [
    { id: 'E1', projectId: 'WEB', start, end: start + 1.5 * HOUR, notes: '' },
    { id: 'E2', projectId: 'OLD', start, end: start + HOUR, notes: '' },
    { id: 'E3', projectId: 'WEB', start, end: start + HOUR, notes: '', invoiceId: 'INV', billedRateCents: 12000 },
  ];
  store.invoices = [invoice('INV', 'ACME', 'INV-2026-001', Date.UTC(2026, 2, 5, 12), Date.UTC(2026, 2, 19, 12))];
  await openMain(page, store);
  await page.keyboard.press('Control+2');

  const acme = card(page, 'Acme Co');
  await expect(acme.getByRole('definition')).toHaveText(['2', '2:30', '$240.00']);
  await expect(acme).toContainText('Last invoice INV-2026-001 · Mar 5, 2026');
  await expect(acme).toContainText('Overdue');
  await expect(acme.getByRole('list', { name: 'Projects of Acme Co' }).getByRole('listitem')).toHaveText(['Website']);
  for (const colorScheme of ['light', 'dark'] as const) {
    await page.emulateMedia({ colorScheme });
    await expectAccessible(page, 'main');
  }

  const search = section(page).getByRole('searchbox', { name: 'Search clients' });
  await search.fill('  BILLING@ ');
  await expect(section(page).getByRole('article')).toHaveCount(1);
  await search.fill('zzz');
  await expect(section(page).getByText('No clients match “zzz”.')).toBeVisible();
});

test('Edit and Delete keep their place with and without "Invoice …"; the last invoice breaks only between its parts; a cut e-mail has a tooltip', async ({ page }) => {
  const store = clientsStore();
  const email = 'accounts-receivable.department@globex-corporation.test';
  store.clients[1].email = email;
  store.projects = [{ id: 'WEB', clientId: 'ACME', name: 'Website', colorHex: '#4F7CFF', isArchived: false }];
  const start = Date.UTC(2026, 2, 2, 9);
  store.entries = [
    { id: 'E1', projectId: 'WEB', start, end: start + 11 * HOUR, notes: '' },
    { id: 'E2', projectId: 'WEB', start, end: start + HOUR, notes: '', invoiceId: 'INV', billedRateCents: 12000 },
  ];
  store.invoices = [invoice('INV', 'ACME', 'INV-2026-001', Date.UTC(2026, 2, 5, 12), Date.UTC(2026, 2, 19, 12))];
  await openMain(page, store);
  await page.keyboard.press('Control+2');
  const acme = card(page, 'Acme Co');
  const globex = card(page, 'Globex');
  await expect(acme.getByRole('button', { name: 'Invoice $1,320.00' })).toBeVisible();
  await expect(globex.getByRole('button', { name: /^Invoice/ })).toHaveCount(0);

  /** Distances of a button from the right and bottom edges of its card. */
  const place = async (inCard: typeof acme, name: string) => {
    const box = (await inCard.getByRole('button', { name, exact: true }).boundingBox())!;
    const cardBox = (await inCard.boundingBox())!;
    return { right: cardBox.x + cardBox.width - box.x - box.width, bottom: cardBox.y + cardBox.height - box.y - box.height };
  };
  // Three cards a row at 1280, two at 1000, and two of the narrowest width at 940.
  for (const width of [1280, 1000, 940]) {
    await page.setViewportSize({ width, height: 800 });
    for (const name of ['Edit', 'Delete']) expect({ width, name, place: await place(acme, name) }).toEqual({ width, name, place: await place(globex, name) });
    const invoiceButton = (await acme.getByRole('button', { name: /^Invoice/ }).boundingBox())!;
    expect({ width, left: invoiceButton.x }).toEqual({ width, left: (await acme.locator('.top').boundingBox())!.x });
    expect(await acme.locator('.actions').evaluate((actions) => actions.scrollWidth <= actions.clientWidth)).toBe(true);

    // Each part of "Last invoice INV-2026-001 · Mar 5, 2026" keeps to one line.
    const lines = await acme.locator('.invoice .whole').evaluateAll((parts) => parts.map((part) => part.getClientRects().length));
    expect({ width, lines }).toEqual({ width, lines: [1, 1] });
  }
  await expect(acme).toContainText('Last invoice INV-2026-001 · Mar 5, 2026');

  const shownEmail = globex.getByText(email);
  await expect(shownEmail).toHaveAttribute('title', email);
  expect(await shownEmail.evaluate((element) => element.scrollWidth > element.clientWidth)).toBe(true);
});

test('deleting asks in place, and a client with invoices is kept', async ({ page }) => {
  const store = clientsStore();
  store.invoices = [invoice('INV', 'ACME', 'INV-2026-001', Date.UTC(2026, 2, 5, 12), Date.UTC(2026, 2, 19, 12))];
  await openMain(page, store);
  await page.keyboard.press('Control+2');

  const globex = card(page, 'Globex');
  await globex.getByRole('button', { name: 'Delete' }).click();
  await expect(globex).toContainText('Delete Globex, its projects and their time?');
  await expect(globex.getByRole('button', { name: 'Cancel' })).toBeFocused();
  await expectAccessible(page, 'main');
  await globex.getByRole('button', { name: 'Cancel' }).click();
  await expect(globex.getByRole('button', { name: 'Edit' })).toBeVisible();
  await globex.getByRole('button', { name: 'Delete' }).click();
  await globex.getByRole('button', { name: 'Delete' }).click();
  await expect(globex).toBeHidden();
  expect((await stored(page)).clients.map((client) => client.name)).toEqual(['Acme Co']);

  await card(page, 'Acme Co').getByRole('button', { name: 'Delete' }).click();
  await expect(page.getByRole('status')).toHaveText('Acme Co has invoices. Delete its invoices first.');
  await expect(card(page, 'Acme Co')).toBeVisible();
});

test('editing a client keeps its own name in another case and saves custom terms', async ({ page }) => {
  await openMain(page, clientsStore());
  await page.keyboard.press('Control+2');
  await card(page, 'Globex').getByRole('button', { name: 'Edit' }).click();
  const dialog = page.getByRole('dialog', { name: 'Edit Client' });
  await expect(dialog.getByText('Defaults: due in 14 days · Tax 0%')).toBeVisible();
  await dialog.getByLabel('Name', { exact: true }).fill('GLOBEX');
  await dialog.getByRole('switch', { name: 'Custom terms' }).check();
  await dialog.getByLabel('Due in (days)').fill('150');
  await expect(dialog.getByText('Enter a whole number of days, 0 to 120')).toBeVisible();
  await dialog.getByLabel('Due in (days)').fill('30');
  await dialog.getByLabel('Tax %').fill('19');
  await expectAccessible(page, 'dialog');
  await dialog.getByRole('button', { name: 'Save' }).click();
  await expect(card(page, 'GLOBEX')).toBeVisible();
  expect((await stored(page)).clients[1]).toMatchObject({ name: 'GLOBEX', dueDays: 30, taxBasisPoints: 1900 });
});

test('a client whose stored currency code the engine rejects opens with the code as it is, and takes a valid one', async ({ page }) => {
  const store = clientsStore();
  store.clients[1].currencyCode = 'XYZ1';
  await openMain(page, store);
  await page.keyboard.press('Control+2');
  await card(page, 'Globex').getByRole('button', { name: 'Edit' }).click();
  const dialog = page.getByRole('dialog', { name: 'Edit Client' });
  const currency = dialog.getByLabel('Currency');
  await expect(currency).toHaveValue('XYZ1');
  await expect(currency.locator('option:checked')).toHaveText('XYZ1');
  await expect(currency.locator('option[value="EUR"]')).toHaveText('EUR — Euro');
  await currency.selectOption('EUR');
  await dialog.getByRole('button', { name: 'Save' }).click();
  await expect(dialog).toBeHidden();
  await expect(card(page, 'Globex')).toContainText('€90.00/h');
  expect((await stored(page)).clients[1]).toMatchObject({ name: 'Globex', currencyCode: 'EUR' });
});

function invoice(id: string, clientId: string, number: string, issueDate: number, dueDate: number) {
  return {
    id,
    number,
    clientId,
    issueDate,
    dueDate,
    periodStart: issueDate - 30 * 24 * HOUR,
    periodEnd: issueDate,
    taxRateBasisPoints: 0,
    status: 'sent' as const,
    roundingMinutes: 6,
    notes: '',
    showsEntryDetails: true,
    currencyCode: '',
    roundsToCurrencyUnit: false,
    roundsHalfCentsExactly: false,
    wasIssued: true,
    extraLines: [],
    discountKind: 'none' as const,
    discountValue: 0,
    reference: '',
    templateID: '',
  };
}
