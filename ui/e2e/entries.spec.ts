import { expect, test, type Page } from '@playwright/test';
import type { Entry, Store } from '../core/store-types';
import { clientsStore, expectAccessible, HOUR, MINUTE, openEntryDialog, openMain, stored } from './support';

test.use({ locale: 'en-US' });

/** Website (Acme Co) with the entries. */
function withEntries(...entries: Entry[]): Store {
  const store = clientsStore();
  store.projects = [
    { id: 'WEB', clientId: 'ACME', name: 'Website', colorHex: '#4F7CFF', isArchived: false },
    { id: 'ETL', clientId: 'GLOBEX', name: 'Data pipeline', colorHex: '#5FD4B0', isArchived: false },
  ];
  store.entries = entries;
  return store;
}

/** 09:00 to 10:30 local time, two days ago. */
function finished(fields: Partial<Entry> = {}): Entry {
  const start = new Date();
  start.setDate(start.getDate() - 2);
  start.setHours(9, 0, 0, 0);
  return { id: 'E1', projectId: 'WEB', start: start.getTime(), end: start.getTime() + 1.5 * HOUR, notes: 'Layout', ...fields };
}

const dialog = (page: Page, name: string) => page.getByRole('dialog', { name });

test('an entry edited through the dialog: messages in place, Enter saves, Escape leaves it as it was', async ({ page }) => {
  const entry = finished();
  await openMain(page, withEntries(entry));
  await openEntryDialog(page, 'E1');
  const edit = dialog(page, 'Edit Entry');
  await expect(edit.getByText('Time you worked')).toBeVisible();
  await expect(edit.getByLabel('Project')).toHaveValue('WEB');
  // Times as the rows show them (the space before AM may be a narrow no-break one).
  await expect(edit.getByLabel('Start')).toHaveValue(/^9:00\sAM$/u);
  await expect(edit.getByLabel('End')).toHaveValue(/^10:30\sAM$/u);
  await expectAccessible(page, 'dialog');

  await edit.getByLabel('End').fill('9am');
  await expect(edit.getByText('End must be after the start.')).toBeVisible();
  await expect(edit.getByRole('button', { name: 'Save' })).toBeDisabled();
  await edit.getByLabel('Project').selectOption({ label: 'Data pipeline — Globex' });
  await edit.getByLabel('End').fill('11:15');
  await edit.getByLabel('Notes').focus();
  await expect(edit.getByLabel('End')).toHaveValue(/^11:15\sAM$/u);
  await edit.getByLabel('Notes').fill('Schema');
  await edit.getByLabel('Notes').press('Enter');
  await expect(edit).toBeHidden();
  expect((await stored(page)).entries).toEqual([{ ...entry, projectId: 'ETL', end: entry.start + 2.25 * HOUR, notes: 'Schema' }]);

  await openEntryDialog(page, 'E1');
  await edit.getByLabel('Notes').fill('Not kept');
  await page.keyboard.press('Escape');
  await expect(edit).toBeHidden();
  expect((await stored(page)).entries[0].notes).toBe('Schema');
});

test('an entry is deleted after "Delete…" becomes "Delete Entry"', async ({ page }) => {
  await openMain(page, withEntries(finished()));
  await openEntryDialog(page, 'E1');
  const edit = dialog(page, 'Edit Entry');
  await edit.getByRole('button', { name: 'Delete…' }).click();
  await expect(edit.getByRole('button', { name: 'Delete Entry' })).toBeFocused();
  await page.keyboard.press('Enter');
  await expect(edit).toBeHidden();
  expect((await stored(page)).entries).toEqual([]);
});

test('an entry on an invoice is shown locked', async ({ page }) => {
  await openMain(page, withEntries(finished({ invoiceId: 'INV', billedRateCents: 12000 })));
  await openEntryDialog(page, 'E1');
  const edit = dialog(page, 'Edit Entry');
  await expect(edit.getByText("On an invoice, so it's locked. Delete the invoice to release it.")).toBeVisible();
  for (const label of ['Project', 'Date', 'Start', 'End', 'Notes']) await expect(edit.getByLabel(label)).toBeDisabled();
  await expect(edit.getByRole('button')).toHaveText(['Close']);
  for (const colorScheme of ['light', 'dark'] as const) {
    await page.emulateMedia({ colorScheme });
    await expectAccessible(page, 'dialog');
  }
  await edit.getByRole('button', { name: 'Close' }).click();
  await expect(edit).toBeHidden();
});

test('a new entry starts on the project used last; without projects it asks for them first', async ({ page }) => {
  await openMain(page, withEntries(finished({ projectId: 'ETL' })));
  await openEntryDialog(page, null);
  const create = dialog(page, 'New Entry');
  await expect(create.getByLabel('Project')).toHaveValue('ETL');
  await create.getByRole('button', { name: 'Save' }).click();
  await expect(create).toBeHidden();
  expect((await stored(page)).entries).toHaveLength(2);

  await openMain(page, clientsStore());
  await openEntryDialog(page, null);
  await expect(create.getByText('Add a client and a project first.')).toBeVisible();
  await expect(create.getByRole('button', { name: 'Save' })).toHaveCount(0);
  await expectAccessible(page, 'dialog');
});

test.describe('stopping a timer with away time asks first', () => {
  /** Website running for two hours, with 25 minutes away an hour ago. */
  function runningWithAway(): Store {
    const now = Date.now();
    const store = withEntries({ id: 'RUN', projectId: 'WEB', start: now - 2 * HOUR, notes: '' });
    store.timer = { heartbeat: now - MINUTE / 2, away: [{ start: now - HOUR, end: now - HOUR + 25 * MINUTE }] };
    return store;
  }

  test('Escape keeps the away time in the entry', async ({ page }) => {
    const store = runningWithAway();
    await openMain(page, store);
    // The banner and the question give the time in the same form.
    await expect(page.getByText('No activity for 0:25 (idle, asleep or Ombravel closed). Keep that time?')).toBeVisible();
    await page.getByRole('button', { name: 'Stop timer' }).click();
    const question = dialog(page, 'Keep the 0:25 away?');
    await expect(question).toContainText(
      'There was no activity while you were away from the keyboard, the computer was asleep or Ombravel was closed. Discard removes that time from the entry before it stops.',
    );
    await expect(question.getByRole('button', { name: 'Keep' })).toBeFocused();
    await expectAccessible(page, 'dialog');
    await page.keyboard.press('Escape');
    await expect(question).toBeHidden();
    await expect.poll(async () => (await stored(page)).entries.map((entry) => entry.end === undefined)).toEqual([false]);
    const [entry] = (await stored(page)).entries;
    expect(entry.end! - entry.start).toBeGreaterThanOrEqual(2 * HOUR);
  });

  test('Discard cuts the away time out before the entry stops', async ({ page }) => {
    const store = runningWithAway();
    const away = store.timer!.away[0];
    await openMain(page, store);
    await page.getByRole('button', { name: 'Stop timer' }).click();
    await dialog(page, 'Keep the 0:25 away?').getByRole('button', { name: 'Discard' }).click();
    await expect.poll(async () => (await stored(page)).entries.map((entry) => [entry.start, entry.end === undefined ? 'running' : 'ended'])).toEqual([
      [store.entries[0].start, 'ended'],
      [away.end, 'ended'],
    ]);
    expect((await stored(page)).entries[0].end).toBe(away.start);
  });
});
