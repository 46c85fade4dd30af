import { expect, test, type Page } from '@playwright/test';
import type { Project } from '../core/document/store-types';
import { clientsStore, expectAccessible, HOUR, openMain, stored } from './support';

test.use({ locale: 'en-US' });

const section = (page: Page) => page.getByRole('main');
const row = (page: Page, name: string) => section(page).getByRole('listitem').filter({ hasText: name });

function project(id: string, name: string, fields: Partial<Project> = {}): Project {
  return { id, clientId: 'ACME', name, colorHex: '#4F7CFF', isArchived: false, ...fields };
}

test('without clients there is nothing to add a project to, and a client is offered instead', async ({ page }) => {
  await openMain(page);
  await page.keyboard.press('Control+3');
  await expect(section(page).getByRole('heading', { name: 'No projects yet' })).toBeVisible();
  await expect(section(page).getByText('Add a client first, then its projects.')).toBeVisible();
  await expect(section(page).getByRole('button', { name: 'New Project' })).toBeDisabled();
  await page.keyboard.press('Control+n');
  const dialog = page.getByRole('dialog', { name: 'New Project' });
  await expect(dialog.getByText('Add a client first.')).toBeVisible();
  await expectAccessible(page, 'dialog');
  await page.keyboard.press('Escape');
  await expect(dialog).toBeHidden();
  for (const colorScheme of ['light', 'dark'] as const) {
    await page.emulateMedia({ colorScheme });
    await expectAccessible(page, 'main');
  }

  await section(page).getByRole('button', { name: 'Add Client' }).click();
  await expect(page.getByRole('dialog', { name: 'New Client' })).toBeVisible();
});

test('a new project, tracked from its Start button and stopped from the sidebar', async ({ page }) => {
  await openMain(page, clientsStore());
  await page.keyboard.press('Control+3');
  await expect(section(page).getByText('Add a project to start tracking time on it.')).toBeVisible();
  await expect(section(page).getByRole('button', { name: 'Add Client' })).toHaveCount(0);

  await section(page).getByRole('button', { name: 'New Project' }).click();
  const dialog = page.getByRole('dialog', { name: 'New Project' });
  await expect(dialog.getByText('Projects sit under a client')).toBeVisible();
  await expect(dialog.getByLabel('Client')).toHaveValue('ACME');
  await expect(dialog.getByRole('radio', { name: 'Blue' })).toBeChecked();
  await dialog.getByLabel('Name', { exact: true }).fill('Website');
  await dialog.getByLabel('Budget (hours)').fill('0.4');
  await expect(dialog.getByText('Enter whole hours, at least 1')).toBeVisible();
  await dialog.getByLabel('Rate override').fill('-1');
  await expect(dialog.getByText('Enter a number like 120 or 120.50')).toBeVisible();
  await expect(dialog.getByRole('button', { name: 'Save' })).toBeDisabled();
  await expectAccessible(page, 'dialog');
  await dialog.getByLabel('Rate override').fill('');
  await dialog.getByLabel('Budget (hours)').fill('1.5');
  await dialog.getByRole('radio', { name: 'Mint' }).check();
  await dialog.getByLabel('Budget (hours)').press('Enter');

  await expect(dialog).toBeHidden();
  const website = row(page, 'Website');
  await expect(website).toContainText('$120.00/h');
  await expect(website.getByRole('img')).toHaveAttribute('title', '0:00 of 2 h');
  await expect(section(page).getByText('1 active')).toBeVisible();
  expect((await stored(page)).projects).toMatchObject([{ name: 'Website', colorHex: '#5FD4B0', budgetHours: 2 }]);
  for (const colorScheme of ['light', 'dark'] as const) {
    await page.emulateMedia({ colorScheme });
    await expectAccessible(page, 'main');
  }

  await website.getByRole('button', { name: 'Start timer on Website' }).click();
  const card = page.getByRole('region', { name: 'Running timer' });
  await expect(card).toContainText('Website');
  await expect(website.getByRole('button', { name: 'Start timer on Website' })).toBeHidden();
  // A run shorter than a second is thrown away; this one is kept.
  await expect(card).toContainText('0:00:02');
  await card.getByRole('button', { name: 'Stop timer' }).click();
  await expect(card).toBeHidden();
  const [entry] = (await stored(page)).entries;
  expect(entry.end! - entry.start).toBeGreaterThanOrEqual(1000);
});

test('a project with invoiced time is archived, not deleted, and shows with "Show archived"', async ({ page }) => {
  const store = clientsStore();
  store.projects = [project('WEB', 'Website', { budgetHours: 1 })];
  const start = Date.now() - 30 * HOUR;
  store.entries = [
    { id: 'E1', projectId: 'WEB', start, end: start + 1.5 * HOUR, notes: '', invoiceId: 'INV', billedRateCents: 12000 },
  ];
  await openMain(page, store);
  await page.keyboard.press('Control+3');
  await expect(row(page, 'Website').getByRole('img')).toHaveAttribute('title', '1:30 of 1 h');

  await row(page, 'Website').getByRole('button', { name: /^Website/ }).click();
  const dialog = page.getByRole('dialog', { name: 'Edit Project' });
  await dialog.getByRole('button', { name: 'Delete…' }).click();
  await expect(dialog.getByText('It has invoiced time, so it will be archived instead of deleted to keep your invoices intact.')).toBeVisible();
  await expectAccessible(page, 'dialog');
  await dialog.getByRole('button', { name: 'Archive Project' }).click();
  await expect(page.getByRole('status')).toHaveText('Website archived');
  await expect(section(page).getByText('0 active')).toBeVisible();
  await expect(section(page).getByText('All projects are archived. Turn on Show archived to see them.')).toBeVisible();

  await section(page).getByRole('switch', { name: 'Show archived' }).check();
  await expect(row(page, 'Website')).toContainText('Archived');
  await expect(row(page, 'Website').getByRole('button', { name: /^Start timer/ })).toHaveCount(0);
  await expectAccessible(page, 'main');
  expect((await stored(page)).entries).toHaveLength(1);
});

test('deleting a project names the entries it deletes; the search appears past six projects', async ({ page }) => {
  const store = clientsStore();
  store.projects = ['Alpha', 'Bravo', 'Charlie', 'Delta', 'Echo', 'Foxtrot'].map((name) => project(name.toUpperCase(), name));
  const start = Date.now() - 30 * HOUR;
  store.entries = [0, 1].map((n) => ({ id: `E${n}`, projectId: 'ECHO', start: start + n * HOUR, end: start + (n + 0.5) * HOUR, notes: '' }));
  await openMain(page, store);
  await page.keyboard.press('Control+3');
  await expect(section(page).getByRole('searchbox', { name: 'Search projects' })).toHaveCount(0);

  // Keyboard only: the row opens its dialog with Enter.
  await row(page, 'Echo').getByRole('button', { name: /^Echo/ }).focus();
  await page.keyboard.press('Enter');
  const dialog = page.getByRole('dialog', { name: 'Edit Project' });
  await dialog.getByRole('button', { name: 'Delete…' }).click();
  await expect(dialog.getByText('This deletes its 2 time entries.')).toBeVisible();
  await dialog.getByRole('button', { name: 'Delete Project' }).click();
  await expect(page.getByRole('status')).toHaveText('Echo deleted');
  expect((await stored(page)).entries).toEqual([]);

  for (const name of ['Golf', 'Hotel']) {
    await page.keyboard.press('Control+n');
    await page.getByRole('dialog', { name: 'New Project' }).getByLabel('Name', { exact: true }).fill(name);
    await page.keyboard.press('Enter');
    await expect(row(page, name)).toBeVisible();
  }
  const search = section(page).getByRole('searchbox', { name: 'Search projects' });
  await search.fill('acme');
  await expect(section(page).getByRole('listitem')).toHaveCount(7);
  await search.fill('zulu');
  await expect(section(page).getByText('No projects match “zulu”.')).toBeVisible();
});
