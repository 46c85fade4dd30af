import { expect, test, type Locator } from '@playwright/test';
import type { Entry, Store } from '../core/store-types';
import { clientsStore, expectAccessible, HOUR, openEntryDialog, openMain, stored } from './support';

// Fields and selects as the interface draws them, and time fields in the locale's form.

/** Website (Acme Co) with one entry from 09:00 to 14:30 local time, two days ago. */
function withEntry(): { store: Store; entry: Entry } {
  const store = clientsStore();
  store.projects = [{ id: 'WEB', clientId: 'ACME', name: 'Website', colorHex: '#4F7CFF', isArchived: false }];
  const start = new Date();
  start.setDate(start.getDate() - 2);
  start.setHours(9, 0, 0, 0);
  const entry: Entry = { id: 'E1', projectId: 'WEB', start: start.getTime(), end: start.getTime() + 5.5 * HOUR, notes: 'Layout' };
  store.entries = [entry];
  return { store, entry };
}

const heights = (locators: Locator[]) => Promise.all(locators.map(async (locator) => (await locator.boundingBox())!.height));

test.describe('in en-US', () => {
  test.use({ locale: 'en-US' });

  test('selects are as tall as the fields beside them, with the interface’s own arrow', async ({ page }) => {
    await openMain(page, withEntry().store);
    const filters = page.getByRole('main');
    const [period, client, project, search] = await heights([
      filters.getByRole('combobox', { name: 'Period' }),
      filters.getByRole('combobox', { name: 'Client' }),
      filters.getByRole('combobox', { name: 'Project', exact: true }),
      filters.getByRole('searchbox', { name: 'Search notes' }),
    ]);
    expect([period, client, project]).toEqual([search, search, search]);

    await openEntryDialog(page, 'E1');
    const edit = page.getByRole('dialog', { name: 'Edit Entry' });
    const fields = ['Project', 'Date', 'Start', 'End', 'Notes'].map((label) => edit.getByLabel(label));
    const [first, ...others] = await heights(fields);
    expect(others).toEqual(others.map(() => first));
    const looks = await edit.getByLabel('Project').evaluate((select) => {
      const style = getComputedStyle(select);
      return { appearance: style.appearance, font: style.fontFamily, arrow: style.backgroundImage.includes('gradient') };
    });
    const notesFont = await edit.getByLabel('Notes').evaluate((input) => getComputedStyle(input).fontFamily);
    expect(looks).toEqual({ appearance: 'none', font: notesFont, arrow: true });
  });

  test('time fields show 12-hour times as the rows do, take them typed in several ways or stepped, and name a bad one', async ({ page }) => {
    const { store, entry } = withEntry();
    await openMain(page, store);
    await openEntryDialog(page, 'E1');
    const edit = page.getByRole('dialog', { name: 'Edit Entry' });
    // The space before AM may be a narrow no-break one.
    await expect(edit.getByLabel('Start')).toHaveValue(/^9:00\sAM$/u);
    await expect(edit.getByLabel('End')).toHaveValue(/^2:30\sPM$/u);

    await edit.getByLabel('End').fill('half past');
    await expect(edit.getByText(/^Enter the end as a time like 2:30\sPM\.$/u)).toBeVisible();
    await expect(edit.getByRole('button', { name: 'Save' })).toBeDisabled();
    await edit.getByLabel('Start').fill('830a');
    await edit.getByLabel('End').fill('13:15');
    await edit.getByLabel('Notes').focus();
    await expect(edit.getByLabel('Start')).toHaveValue(/^8:30\sAM$/u);
    await expect(edit.getByLabel('End')).toHaveValue(/^1:15\sPM$/u);
    await edit.getByLabel('Start').press('ArrowDown');
    await expect(edit.getByLabel('Start')).toHaveValue(/^8:15\sAM$/u);
    await expectAccessible(page, 'dialog');
    await edit.getByRole('button', { name: 'Save' }).click();
    await expect(edit).toBeHidden();
    expect((await stored(page)).entries).toEqual([{ ...entry, start: entry.start - 0.75 * HOUR, end: entry.start + 4.25 * HOUR }]);
  });
});

test.describe('in de-DE', () => {
  test.use({ locale: 'de-DE' });

  test('time fields show 24-hour times and name a bad one in that form', async ({ page }) => {
    await openMain(page, withEntry().store);
    await openEntryDialog(page, 'E1');
    const edit = page.getByRole('dialog', { name: 'Edit Entry' });
    await expect(edit.getByLabel('Start')).toHaveValue('9:00');
    await expect(edit.getByLabel('End')).toHaveValue('14:30');
    await edit.getByLabel('Start').fill('25:00');
    await expect(edit.getByText('Enter the start as a time like 14:30.')).toBeVisible();
  });

  test('the end-of-day check takes its time in the same form', async ({ page }) => {
    await openMain(page);
    await page.keyboard.press('Control+,');
    const settings = page.getByRole('dialog', { name: 'Settings' });
    await settings.getByRole('tab', { name: 'Tracking' }).click();
    const checkAt = settings.getByLabel('Check at');
    await expect(checkAt).toHaveValue('18:00');
    await checkAt.fill('5:30 pm');
    await expect.poll(async () => (await stored(page)).settings.endOfDayMinutes).toBe(1050);
    await checkAt.fill('17.3');
    await expect(checkAt).toHaveAccessibleDescription('Enter a time like 14:30');
  });
});
