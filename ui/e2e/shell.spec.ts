import { expect, test } from '@playwright/test';
import { clientsStore, expectAccessible, HOUR, openMain, stored } from './support';

test.use({ locale: 'en-US' });

test('the sidebar names the program and the sections, each with its shortcut', async ({ page }) => {
  await openMain(page);
  const sidebar = page.getByRole('complementary');
  await expect(sidebar.getByText('Ombravel', { exact: true })).toBeVisible();
  await expect(sidebar.locator('img[src="/icon.png"]')).toBeVisible();
  const sections = page.getByRole('navigation', { name: 'Sections' }).getByRole('button');
  await expect(sections).toHaveText(['Timesheet', 'Clients', 'Projects', 'Invoices']);
  expect(await sections.evaluateAll((buttons) => buttons.map((button) => button.getAttribute('title')))).toEqual([
    'Timesheet (Ctrl+1)',
    'Clients (Ctrl+2)',
    'Projects (Ctrl+3)',
    'Invoices (Ctrl+4)',
  ]);
  await expectAccessible(page, 'aside');
});

test('Ctrl+1 to Ctrl+4 and the sidebar select the sections, except under a dialog', async ({ page }) => {
  await openMain(page);
  const current = page.getByRole('navigation', { name: 'Sections' }).locator('[aria-current="page"]');
  for (const [key, title] of [['2', 'Clients'], ['3', 'Projects'], ['4', 'Invoices'], ['1', 'Timesheet']]) {
    await page.keyboard.press(`Control+${key}`);
    await expect(current).toHaveText(title);
    await expect(page.getByRole('main').getByRole('heading', { level: 1 })).toHaveText(title);
  }
  await page.getByRole('button', { name: 'Invoices' }).click();
  await expect(page.getByText('No invoices yet')).toBeVisible();
  await expectAccessible(page);

  await page.keyboard.press('Control+2');
  await page.getByRole('button', { name: 'Add your first client' }).click();
  await page.keyboard.press('Control+3');
  await expect(current).toHaveText('Clients');
  await page.keyboard.press('Escape');
  await page.keyboard.press('Control+3');
  await expect(current).toHaveText('Projects');
});

test('the running timer shows in the sidebar with its project, its time and a stop button', async ({ page }) => {
  const store = clientsStore();
  store.projects = [{ id: 'WEB', clientId: 'ACME', name: 'Website', colorHex: '#4F7CFF', isArchived: false }];
  store.entries = [{ id: 'RUN', projectId: 'WEB', start: Date.now() - 2 * HOUR, notes: '' }];
  await openMain(page, store);

  const card = page.getByRole('region', { name: 'Running timer' });
  await expect(card).toHaveText(/^\s*Website\s+2:00:\d\d\s*$/);
  await expectAccessible(page, 'aside');
  await card.getByRole('button', { name: 'Stop timer' }).click();
  await expect(card).toBeHidden();
  expect((await stored(page)).entries[0].end).toBeGreaterThan(store.entries[0].start + 2 * HOUR - 1000);
});
