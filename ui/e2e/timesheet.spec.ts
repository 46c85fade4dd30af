import AxeBuilder from '@axe-core/playwright';
import { expect, test, type Locator, type Page } from '@playwright/test';
import { colourContrasts } from './support';

// The timesheet of the main window in a plain browser, over a document seeded in local
// storage before the page loads. The clock is fixed at Wednesday 11 March 2026, 10:00 in
// Berlin, and the locale is US English, whose weeks start on Sunday: This Week is 8 to 14 March.

const key = 'ombravel-store';
const NOW = Date.parse('2026-03-11T10:00:00+01:00');

test.use({ locale: 'en-US', timezoneId: 'Europe/Berlin', viewport: { width: 1200, height: 900 } });

/** Berlin time in March 2026 (before summer time) as milliseconds. */
const at = (dateTime: string) => Date.parse(`2026-03-${dateTime}:00+01:00`);

interface SeedEntry {
  id: string;
  projectId: string;
  start: number;
  end?: number;
  notes: string;
  invoiceId?: string;
  billedRateCents?: number;
}

function entry(id: string, projectId: string, from: string, to: string | undefined, notes = '', billed = false): SeedEntry {
  return {
    id,
    projectId,
    start: at(from),
    ...(to !== undefined && { end: at(to) }),
    notes,
    ...(billed && { invoiceId: 'inv7', billedRateCents: 9000 }),
  };
}

const thisWeek = [
  entry('layout', 'web', '11T08:00', '11T09:30', 'Homepage layout'),
  entry('sketches', 'logo', '10T22:00', '11T02:00', 'Sketches'),
  entry('billed', 'web', '10T13:00', '10T15:00', '', true),
  entry('colours', 'logo', '09T09:00', '09T10:00', 'Colour options'),
  entry('archived', 'old', '09T14:00', '09T14:30', 'Old notes'),
];

const lastWeek = [
  entry('planning', 'web', '02T09:00', '02T10:00', 'Planning'),
  entry('kickoff', 'web', '03T09:00', '03T10:00', 'Kick-off call'),
  entry('wireframes', 'web', '04T09:00', '04T10:00', 'Wireframes'),
  entry('review', 'logo', '05T09:00', '05T10:00', 'Review'),
  entry('retro', 'logo', '06T09:00', '06T10:00', 'Retro'),
];

function document(entries: SeedEntry[]) {
  return {
    version: 1,
    profile: { name: 'Studio Nord' },
    clients: [
      { id: 'acme', name: 'Acme Co', email: '', address: '', currencyCode: 'USD', hourlyRateCents: 10_000, createdAt: 0 },
      { id: 'globex', name: 'Globex', email: '', address: '', currencyCode: 'USD', hourlyRateCents: 8000, createdAt: 0 },
    ],
    projects: [
      { id: 'web', clientId: 'acme', name: 'Website', colorHex: '#4F7CFF', isArchived: false },
      { id: 'logo', clientId: 'globex', name: 'Logo', colorHex: '#8B7CFF', isArchived: false },
      { id: 'old', clientId: 'acme', name: 'Old site', colorHex: '#5FD4B0', isArchived: true },
    ],
    entries,
    invoices: [
      {
        id: 'inv7',
        number: 'INV-0007',
        clientId: 'acme',
        issueDate: at('10T16:00'),
        dueDate: at('24T16:00'),
        periodStart: at('01T00:00'),
        periodEnd: at('15T00:00'),
        status: 'draft',
      },
    ],
    settings: { didOnboard: true },
  };
}

async function openTimesheet(page: Page, entries: SeedEntry[] = [...thisWeek, ...lastWeek]): Promise<void> {
  await page.addInitScript(
    ([key, json]) => {
      if (localStorage.getItem(key) === null) localStorage.setItem(key, json);
    },
    [key, JSON.stringify(document(entries))],
  );
  await page.clock.setFixedTime(NOW);
  await page.goto('/');
  await expect(page.getByRole('heading', { name: 'Timesheet', level: 1 })).toBeVisible();
}

const periodLabel = (page: Page) => page.locator('.period .label');
const rows = (page: Page) => page.locator('[data-entry-row]');
const row = (page: Page, notes: string) => page.locator('.entry').filter({ hasText: notes });
const dayCard = (page: Page, heading: string) => page.locator('section.day').filter({ has: page.getByRole('heading', { name: heading }) });

/** The notes of the rows, top to bottom, with "*" after the selected ones. */
async function listed(page: Page): Promise<string[]> {
  return rows(page).evaluateAll((buttons) =>
    buttons.map((button) => `${button.querySelector('.notes')!.textContent}${button.getAttribute('aria-pressed') === 'true' ? '*' : ''}`),
  );
}

function storedEntries(page: Page): Promise<SeedEntry[]> {
  return page.evaluate((key) => JSON.parse(localStorage.getItem(key)!).entries, key);
}

/** The menu's items as read aloud (without hidden marks), "(disabled)" after disabled ones. */
async function menuItems(page: Page): Promise<string[]> {
  return page.getByRole('menu').getByRole('menuitem').evaluateAll((items) =>
    items.map((item) => {
      const shown = item.cloneNode(true) as HTMLElement;
      shown.querySelectorAll('[aria-hidden="true"]').forEach((hidden) => hidden.remove());
      return `${shown.textContent!.trim()}${(item as HTMLButtonElement).disabled ? ' (disabled)' : ''}`;
    }),
  );
}

async function rightClick(target: Locator): Promise<void> {
  await target.click({ button: 'right' });
  await expect(target.page().getByRole('menu')).toBeVisible();
}

test('steps through periods, and This week comes back from a custom range', async ({ page }) => {
  await openTimesheet(page);
  const period = page.getByRole('combobox', { name: 'Period' });
  const thisWeekButton = page.getByRole('button', { name: 'This week' });
  await expect(periodLabel(page)).toHaveText('Mar 8, 2026 – Mar 14, 2026');
  await expect(thisWeekButton).toBeHidden();

  await page.getByRole('button', { name: 'Previous period' }).click();
  await expect(periodLabel(page)).toHaveText('Mar 1, 2026 – Mar 7, 2026');
  await expect(period).toHaveValue('lastWeek');
  await page.getByRole('button', { name: 'Next period' }).click();
  await expect(period).toHaveValue('thisWeek');

  // No preset is next week: it becomes a custom range, and stepping back finds This Week again.
  await page.getByRole('button', { name: 'Next period' }).click();
  await expect(periodLabel(page)).toHaveText('Mar 15, 2026 – Mar 21, 2026');
  await expect(period).toHaveValue('custom');
  await expect(page.getByLabel('From', { exact: true })).toHaveValue('2026-03-15');
  await expect(page.getByLabel('To', { exact: true })).toHaveValue('2026-03-21');
  await page.getByRole('button', { name: 'Previous period' }).click();
  await expect(period).toHaveValue('thisWeek');

  await period.selectOption('thisMonth');
  await expect(periodLabel(page)).toHaveText('Mar 1, 2026 – Mar 31, 2026');
  await thisWeekButton.click();
  await expect(periodLabel(page)).toHaveText('Mar 8, 2026 – Mar 14, 2026');
  await expect(thisWeekButton).toBeHidden();
});

test('lists the week by day, an entry over midnight under both days, with the figures', async ({ page }) => {
  await openTimesheet(page);
  await expect(page.locator('section.day h2')).toHaveText(['Today', 'Yesterday', 'Monday']);
  await expect(page.locator('section.day .total')).toHaveText(['3:30', '4:00', '1:30']);
  for (const day of ['Today', 'Yesterday']) {
    const sketches = dayCard(page, day).locator('.entry').filter({ hasText: 'Sketches' });
    await expect(sketches.locator('.times')).toHaveText('10:00 PM – 2:00 AM+1, ends the next day');
    await expect(sketches.locator('.duration')).toHaveText('4:00');
  }
  await expect.poll(() => listed(page)).toEqual(['Homepage layout', 'Sketches', 'Sketches', 'No notes', 'Old notes', 'Colour options']);

  const billed = row(page, 'No notes');
  await expect(billed.getByText('Billed')).toHaveAttribute('title', 'On invoice INV-0007');
  await expect(row(page, 'Old notes').getByRole('button', { name: 'Continue tracking this' })).toHaveCount(0);
  await expect(row(page, 'Homepage layout').getByRole('button', { name: 'Continue tracking this' })).toHaveCount(1);

  const figures = page.locator('.figure');
  await expect(figures.locator('h2')).toHaveText(['Tracked', 'Billable value', 'Unbilled']);
  await expect(figures.locator('.value')).toHaveText(['9:00', '$780.00', '$600.00']);
  await expect(figures.locator('.note')).toHaveText(['5 entries', 'Before rounding', '7:00 ready to invoice']);

  const columns = page.getByRole('list', { name: 'Hours by day' }).getByRole('listitem');
  await expect(columns).toHaveCount(7);
  await expect(columns.nth(2)).toHaveAttribute('title', 'Mar 10, 2026: 4:00');
  await expect(columns.locator('.day')).toHaveText(['Sun', 'Mon', 'Tue', 'Wed', 'Thu', 'Fri', 'Sat']);
  await expect(columns.nth(3).locator('.today')).toHaveText('Wed');
});

const chartCases = [
  {
    days: 'a week of short days',
    entries: thisWeek,
    hours: [0, 1, 2, 3, 4],
    totals: ['', '1:30', '4:00', '3:30', '', '', ''],
    longest: { column: 2, hours: 4 },
  },
  {
    days: 'an 11-hour day',
    entries: [...thisWeek, entry('long', 'web', '08T08:00', '08T19:00', 'Launch day')],
    hours: [0, 4, 8, 12],
    totals: ['11:00', '1:30', '4:00', '3:30', '', '', ''],
    longest: { column: 0, hours: 11 },
  },
];

for (const { days, entries, hours, totals, longest } of chartCases) {
  test(`Hours by day over ${days}: an hour axis that reaches the longest day, the total of each day under its bar`, async ({ page }) => {
    await openTimesheet(page, entries);
    const chart = page.getByRole('region', { name: 'Hours by day' });
    const columns = chart.getByRole('listitem');
    await expect(chart.locator('.tick')).toHaveText(hours.map((hour) => `${hour}h`));
    await expect(columns.locator('.total')).toHaveText(totals);

    // Gridlines and bars share one scale: each line at its hour, the longest bar at its length.
    const top = hours.at(-1)!;
    const area = (await columns.nth(longest.column).locator('.bar').boundingBox())!;
    const hourAt = (y: number) => ((area.y + area.height - y) / area.height) * top;
    const lines = await chart.locator('.line').evaluateAll((found) => found.map((line) => line.getBoundingClientRect().top));
    expect(lines.map((y) => Math.round(hourAt(y)))).toEqual(hours);
    const barTop = await columns
      .nth(longest.column)
      .locator('.bar span')
      .evaluateAll((segments) => Math.min(...segments.map((segment) => segment.getBoundingClientRect().top)));
    expect(hourAt(barTop)).toBeCloseTo(longest.hours, 1);
    const total = columns.nth(longest.column).locator('.total');
    await expect(total).toBeInViewport({ ratio: 1 });
    expect(await total.evaluate((element) => element.scrollWidth <= element.clientWidth)).toBe(true);
  });
}

test('an entry that ends on a later day shows how many days after its end time, and says so to screen readers', async ({ page }) => {
  await openTimesheet(page, [...thisWeek, entry('retreat', 'logo', '05T09:00', '07T18:00', 'Retreat')]);
  const cue = (notes: string) => row(page, notes).locator('.times .later');
  for (const day of ['Today', 'Yesterday']) {
    const sketches = dayCard(page, day).locator('.entry').filter({ hasText: 'Sketches' });
    await expect(sketches.locator('.times [aria-hidden="true"]')).toHaveText('+1');
    await expect(sketches.locator('.times .later')).toHaveAttribute('title', 'ends the next day');
  }
  await page.getByRole('combobox', { name: 'Period' }).selectOption('lastWeek');
  await expect(cue('Retreat').first()).toHaveText('+2, ends 2 days later');
  await expect(cue('Retreat').first()).toHaveAttribute('title', 'ends 2 days later');
  await expect(row(page, 'Review').locator('.later')).toHaveCount(0);
});

test('the "+" and the total of a day card keep their places whatever the total', async ({ page }) => {
  await page.setViewportSize({ width: 900, height: 900 });
  await openTimesheet(page, [...thisWeek, entry('long', 'web', '08T08:00', '08T19:00', 'Launch day')]);
  await expect(page.locator('section.day .total')).toHaveText(['3:30', '4:00', '1:30', '11:00']);
  const places = (selector: string) =>
    page.locator(`section.day ${selector}`).evaluateAll((found) =>
      found.map((element) => {
        const { left, width } = element.getBoundingClientRect();
        return { left, width };
      }),
    );
  for (const selector of ['.add', '.total']) {
    const [first, ...others] = await places(selector);
    expect(others).toEqual(others.map(() => first));
  }
});

test('the notes search keeps its size when Clear appears beside it or on the next line', async ({ page }) => {
  await openTimesheet(page);
  const search = page.getByRole('searchbox', { name: 'Search notes' });
  const size = async () => {
    const { width, height } = (await search.boundingBox())!;
    return { width, height };
  };
  // From the window's narrowest (900) up, Clear fits beside the field or wraps below it.
  for (const width of [900, 1000, 1200]) {
    await page.setViewportSize({ width, height: 900 });
    await search.fill('');
    const before = await size();
    await search.fill('Sketches');
    await expect(page.getByRole('button', { name: 'Clear' })).toBeVisible();
    expect({ width, size: await size() }).toEqual({ width, size: before });
  }
});

test('filters by client, project, unbilled time and search, with Ctrl+F and Escape', async ({ page }) => {
  await openTimesheet(page);
  const client = page.getByRole('combobox', { name: 'Client' });
  const project = page.getByRole('combobox', { name: 'Project', exact: true });
  await expect(project.locator('option')).toHaveText(['All Projects', 'Logo', 'Old site', 'Website']);

  await client.selectOption({ label: 'Globex' });
  await expect(project.locator('option')).toHaveText(['All Projects', 'Logo']);
  await project.selectOption({ label: 'Logo' });
  await expect.poll(() => listed(page)).toEqual(['Sketches', 'Sketches', 'Colour options']);
  await client.selectOption({ label: 'Acme Co' });
  await expect(project).toHaveValue('');
  await expect.poll(() => listed(page)).toEqual(['Homepage layout', 'No notes', 'Old notes']);

  await page.getByRole('switch', { name: 'Unbilled' }).check();
  await expect.poll(() => listed(page)).toEqual(['Homepage layout', 'Old notes']);
  await page.getByRole('button', { name: 'Clear', exact: true }).click();
  await expect(client).toHaveValue('');
  await expect(page.getByRole('switch', { name: 'Unbilled' })).not.toBeChecked();

  const search = page.getByRole('searchbox', { name: 'Search notes' });
  await expect(search).toHaveAttribute('placeholder', 'Search notes (Ctrl+F)');
  await page.keyboard.press('Control+f');
  await expect(search).toBeFocused();
  await page.keyboard.type('  GLOBEX ');
  await expect.poll(() => listed(page)).toEqual(['Sketches', 'Sketches', 'Colour options']);
  await page.keyboard.type('zzz');
  await expect(page.getByRole('heading', { name: 'No entries here' })).toBeVisible();
  await expect(page.getByText('No time matches this period and filter.')).toBeVisible();
  await page.keyboard.press('Escape');
  await expect(search).toHaveValue('');
  await expect(search).not.toBeFocused();
  await expect(rows(page)).toHaveCount(6);

  await search.fill('zzz');
  await page.getByRole('button', { name: 'Clear Filters' }).click();
  await expect(rows(page)).toHaveCount(6);
});

test('an empty document explains how to start', async ({ page }) => {
  await openTimesheet(page, []);
  await expect(page.getByRole('heading', { name: 'Nothing tracked yet' })).toBeVisible();
  await expect(page.getByText('Start the timer from the tray or above, or add time by hand with Ctrl+N.')).toBeVisible();
  await expect(page.getByRole('button', { name: 'Clear Filters' })).toHaveCount(0);
  await expect(page.getByRole('button', { name: 'Export CSV' })).toBeDisabled();
  await page.getByRole('button', { name: 'Add Entry' }).click();
  await expect(page.getByRole('dialog', { name: 'New Entry' })).toBeVisible();
  await page.keyboard.press('Escape');

  const checklist = page.getByRole('region', { name: 'Get set up' });
  await expect(checklist).toContainText('4 of 5 done');
  await expect(checklist.getByRole('button', { name: 'Add a client' })).toBeDisabled();
  await checklist.getByRole('button', { name: 'Track time' }).click();
  await expect(page.getByRole('region', { name: 'Now tracking' })).toContainText('Logo');
  await checklist.getByRole('button', { name: 'Hide checklist' }).click();
  await expect(checklist).toBeHidden();
  await expect.poll(() => page.evaluate((key) => JSON.parse(localStorage.getItem(key)!).settings.hideGettingStarted, key)).toBe(true);
});

test('selects rows with click, Ctrl+click and Shift+click from the anchor', async ({ page }) => {
  await openTimesheet(page);
  await page.getByRole('button', { name: 'Previous period' }).click();
  await expect.poll(() => listed(page)).toEqual(['Retro', 'Review', 'Wireframes', 'Kick-off call', 'Planning']);
  const at = (index: number) => rows(page).nth(index);

  await at(2).click();
  await at(0).click({ modifiers: ['Shift'] });
  await expect.poll(() => listed(page)).toEqual(['Retro*', 'Review*', 'Wireframes*', 'Kick-off call', 'Planning']);
  await expect(page.getByText('3 selected')).toBeVisible();
  await expect(page.getByText('Right-click to move · Delete to remove')).toBeVisible();
  await at(4).click({ modifiers: ['Control', 'Shift'] });
  await expect.poll(() => listed(page)).toEqual(['Retro*', 'Review*', 'Wireframes*', 'Kick-off call*', 'Planning*']);

  await at(1).click({ modifiers: ['Control'] });
  await expect.poll(() => listed(page)).toEqual(['Retro*', 'Review', 'Wireframes*', 'Kick-off call*', 'Planning*']);
  // Ctrl+click made the second row the anchor.
  await at(3).click({ modifiers: ['Shift'] });
  await expect.poll(() => listed(page)).toEqual(['Retro', 'Review*', 'Wireframes*', 'Kick-off call*', 'Planning']);

  await at(4).click();
  await expect.poll(() => listed(page)).toEqual(['Retro', 'Review', 'Wireframes', 'Kick-off call', 'Planning*']);
  await expect(page.getByText(/selected$/)).toHaveCount(0);
  await at(0).focus();
  await page.keyboard.press('Space');
  await expect.poll(() => listed(page)).toEqual(['Retro*', 'Review', 'Wireframes', 'Kick-off call', 'Planning']);

  await page.keyboard.press('Control+a');
  await expect(page.getByText('5 selected')).toBeVisible();
  await page.keyboard.press('Escape');
  await expect.poll(() => listed(page)).toEqual(['Retro', 'Review', 'Wireframes', 'Kick-off call', 'Planning']);
  await page.keyboard.press('Control+a');
  await page.getByRole('button', { name: 'Deselect' }).click();
  await expect(page.getByText(/selected$/)).toHaveCount(0);

  // A new filter starts a new selection.
  await page.keyboard.press('Control+a');
  await page.getByRole('switch', { name: 'Unbilled' }).check();
  await expect(page.getByText(/selected$/)).toHaveCount(0);
});

test('the entry menu by mouse and by keyboard', async ({ page }) => {
  await openTimesheet(page);
  await row(page, 'Homepage layout').click();
  await row(page, 'Colour options').click({ modifiers: ['Control'] });

  // Right-clicking a row outside the selection selects it alone.
  await rightClick(row(page, 'Old notes'));
  await expect.poll(() => listed(page)).toEqual(['Homepage layout', 'Sketches', 'Sketches', 'No notes', 'Old notes*', 'Colour options']);
  await expect.poll(() => menuItems(page)).toEqual(['Edit…', 'Move to Project', 'Delete']);
  await page.keyboard.press('Escape');
  await expect(page.getByRole('menu')).toBeHidden();
  await expect(row(page, 'Old notes').locator('[data-entry-row]')).toBeFocused();
  await expect.poll(() => listed(page)).toContain('Old notes*');

  // Right-clicking a selected row acts on the whole selection.
  await row(page, 'Homepage layout').click({ modifiers: ['Control'] });
  await rightClick(row(page, 'Homepage layout'));
  await expect.poll(() => menuItems(page)).toEqual(['Edit…', 'Continue Tracking', 'Duplicate to Today', 'Move to Project', 'Delete 2 Entries']);
  const items = page.getByRole('menuitem');
  await expect(items.nth(0)).toBeFocused();
  await page.keyboard.press('ArrowUp');
  await expect(items.nth(4)).toBeFocused();
  await page.keyboard.press('ArrowDown');
  await expect(items.nth(0)).toBeFocused();
  await page.keyboard.press('End');
  await expect(items.nth(4)).toBeFocused();
  await page.keyboard.press('Home');
  await page.keyboard.press('ArrowDown');
  await expect(items.nth(1)).toBeFocused();
  await page.mouse.click(5, 5);
  await expect(page.getByRole('menu')).toBeHidden();

  // From the keyboard: the menu key of a focused row, then Enter on an item.
  await row(page, 'No notes').locator('[data-entry-row]').focus();
  await page.keyboard.press('Shift+F10');
  await expect.poll(() => menuItems(page)).toEqual(['Edit…', 'Continue Tracking', 'Duplicate to Today', 'Move to Project (disabled)', 'Delete']);
  await page.keyboard.press('ArrowDown');
  await page.keyboard.press('ArrowDown');
  await page.keyboard.press('ArrowDown');
  await expect(page.getByRole('menuitem', { name: 'Delete' })).toBeFocused();
  await page.keyboard.press('Enter');
  await expect(page.getByRole('dialog', { name: 'Billed entries are read-only' })).toBeVisible();
  await page.getByRole('button', { name: 'OK' }).click();

  await rightClick(row(page, 'Colour options'));
  await page.getByRole('menuitem', { name: 'Duplicate to Today' }).click();
  await expect(page.getByRole('status')).toHaveText('Copied to today');
  await expect(dayCard(page, 'Today').locator('.notes')).toHaveText(['Colour options', 'Homepage layout', 'Sketches']);
});

test('the menu keeps its distance from the window edges', async ({ page }) => {
  await page.setViewportSize({ width: 900, height: 700 });
  await openTimesheet(page);
  const last = row(page, 'Colour options');
  await last.scrollIntoViewIfNeeded();
  const box = (await last.boundingBox())!;
  await page.mouse.click(box.x + box.width - 4, box.y + box.height / 2, { button: 'right' });
  const menu = (await page.getByRole('menu').boundingBox())!;
  expect(menu.x).toBe(900 - 240);
  expect(menu.y).toBe(Math.min(Math.round(box.y + box.height / 2), 700 - 220));
});

test('moves entries to a project, keeping billed ones where they are', async ({ page }) => {
  await openTimesheet(page);
  await rightClick(row(page, 'Homepage layout'));
  await page.getByRole('menuitem', { name: 'Move to Project' }).click();
  await expect.poll(() => menuItems(page)).toEqual(['Move to project', 'Logo — Globex', 'Website — Acme Co']);
  await expect(page.getByRole('menuitem').first()).toBeFocused();
  await page.getByRole('menuitem', { name: 'Logo — Globex' }).click();
  await expect(row(page, 'Homepage layout').locator('.project')).toHaveText('Logo');
  expect((await storedEntries(page)).find((stored) => stored.id === 'layout')?.projectId).toBe('logo');

  await row(page, 'Colour options').click();
  await row(page, 'No notes').click({ modifiers: ['Control'] });
  await rightClick(row(page, 'Colour options'));
  await page.getByRole('menuitem', { name: 'Move to Project' }).click();
  await expect(page.getByRole('menuitem').first()).toHaveAccessibleName('Move 2 entries');
  await page.getByRole('menuitem', { name: 'Website — Acme Co' }).click();
  await expect(page.getByRole('dialog', { name: 'Billed entries are read-only' })).toContainText(
    'This time is on an invoice. Delete the invoice to release its entries before editing or deleting them.',
  );
  await page.getByRole('button', { name: 'OK' }).click();
  await expect(row(page, 'Colour options').locator('.project')).toHaveText('Website');
  await expect(row(page, 'No notes').locator('.project')).toHaveText('Website');
  expect((await storedEntries(page)).find((stored) => stored.id === 'billed')?.projectId).toBe('web');
});

test('deletes after confirming, keeps billed entries and says so', async ({ page }) => {
  await openTimesheet(page);
  await row(page, 'Homepage layout').click();
  await page.keyboard.press('Delete');
  const confirmation = page.getByRole('dialog', { name: 'Delete this entry?' });
  await expect(confirmation).toContainText("Billed entries are kept; the rest can't be brought back.");
  await confirmation.getByRole('button', { name: 'Cancel' }).click();
  await expect(rows(page)).toHaveCount(6);

  await row(page, 'No notes').click({ modifiers: ['Control'] });
  await row(page, 'Old notes').click({ modifiers: ['Control'] });
  await page.keyboard.press('Backspace');
  await page.getByRole('dialog', { name: 'Delete 3 entries?' }).getByRole('button', { name: 'Delete' }).click();
  await expect(page.getByRole('dialog', { name: 'Billed entries are read-only' })).toBeVisible();
  await page.getByRole('button', { name: 'OK' }).click();
  await expect.poll(() => listed(page)).toEqual(['Sketches', 'Sketches', 'No notes', 'Colour options']);
  expect((await storedEntries(page)).map((stored) => stored.id)).not.toContain('layout');

  // Only billed entries: the notice instead of the question.
  await row(page, 'No notes').click();
  await page.keyboard.press('Delete');
  await expect(page.getByRole('dialog', { name: 'Billed entries are read-only' })).toBeVisible();
  await page.keyboard.press('Escape');
  await expect(rows(page)).toHaveCount(4);
});

test('a billed entry opens read-only, and shortcuts wait while a dialog is open', async ({ page }) => {
  await openTimesheet(page);
  await row(page, 'No notes').dblclick();
  const dialog = page.getByRole('dialog', { name: 'Edit Entry' });
  await expect(dialog).toContainText("On an invoice, so it's locked. Delete the invoice to release it.");
  await page.keyboard.press('Delete');
  await page.keyboard.press('Control+a');
  await expect(page.getByRole('dialog')).toHaveCount(1);
  await page.keyboard.press('Escape');
  await expect(dialog).toBeHidden();

  await row(page, 'Homepage layout').click();
  await page.keyboard.press('Enter');
  await expect(page.getByRole('dialog', { name: 'Edit Entry' })).toBeVisible();
});

test('typing in the running notes: Ctrl+N still opens a new entry, Delete only edits the text', async ({ page }) => {
  await openTimesheet(page);
  await expect(page.getByRole('button', { name: 'Resume Website' })).toHaveAttribute('title', 'Resume the last entry');
  await page.getByRole('button', { name: 'Start', exact: true }).click();
  await expect(page.getByText('Now tracking')).toBeVisible();
  await expect(row(page, 'No notes').filter({ hasText: 'Live' }).locator('.times')).toHaveText('10:00 AM – now');

  await row(page, 'Homepage layout').click();
  const notes = page.getByRole('textbox', { name: 'Notes' });
  await notes.fill('Call');
  await page.keyboard.press('Delete');
  await page.keyboard.press('Backspace');
  await expect(notes).toHaveValue('Cal');
  await expect(page.getByRole('dialog')).toHaveCount(0);
  await expect(row(page, 'Homepage layout')).toHaveCount(1);
  await page.keyboard.press('Control+n');
  await expect(page.getByRole('dialog', { name: 'New Entry' })).toBeVisible();
});

test('exports the listed entries of the period as CSV', async ({ page }) => {
  await openTimesheet(page);
  await page.getByRole('combobox', { name: 'Client' }).selectOption({ label: 'Acme Co' });
  const downloading = page.waitForEvent('download');
  await page.getByRole('button', { name: 'Export CSV' }).click();
  const download = await downloading;
  expect(download.suggestedFilename()).toBe('Ombravel Timesheet.csv');
  const bytes = await (await download.createReadStream()).toArray();
  expect(Buffer.concat(bytes).toString('utf8')).toBe(
    [
      '\uFEFFDate,Start,End,Client,Project,Notes,Hours,Rate,Amount,Currency,Invoice',
      '2026-03-09,2026-03-09T14:00:00+01:00,2026-03-09T14:30:00+01:00,Acme Co,Old site,Old notes,0.50,100.00,50.00,USD,',
      '2026-03-10,2026-03-10T13:00:00+01:00,2026-03-10T15:00:00+01:00,Acme Co,Website,,2.00,90.00,180.00,USD,INV-0007',
      '2026-03-11,2026-03-11T08:00:00+01:00,2026-03-11T09:30:00+01:00,Acme Co,Website,Homepage layout,1.50,100.00,150.00,USD,',
      '',
    ].join('\r\n'),
  );
  await expect(page.getByRole('status')).toHaveText('CSV exported');
});

test('imports a CSV file chosen in the browser', async ({ page }) => {
  await openTimesheet(page);
  const csv = 'Start date,Start time,End date,End time,Client,Project,Description\r\n2026-03-10,9:00,2026-03-10,10:00,Initech,Audit,Kick-off\r\n';
  const choosing = page.waitForEvent('filechooser');
  const importing = page.evaluate(async () => {
    const { importCsvFile } = (await import('/core/csv-files.ts' as string)) as typeof import('../core/csv-files');
    const { ui } = (await import('/views/ui-state.svelte.ts' as string)) as typeof import('../views/ui-state.svelte');
    return importCsvFile({ store: () => ui.store, now: () => Date.now(), save: () => ui.save(true) });
  });
  await (await choosing).setFiles({ name: 'report.csv', mimeType: 'text/csv', buffer: Buffer.from(csv) });
  expect(await importing).toBe('Imported 1 entry. New clients: Initech — set their rates in Clients.');
  await expect.poll(async () => (await storedEntries(page)).some((stored) => stored.notes === 'Kick-off')).toBe(true);
});

test('a long period draws its rows as the list scrolls, and Ctrl+A still takes them all', async ({ page }) => {
  const day = 86_400_000;
  const daily = Array.from({ length: 69 * 3 }, (_, index): SeedEntry => {
    const start = Date.parse('2026-01-01T09:00:00+01:00') + Math.floor(index / 3) * day + (index % 3) * 2 * 3_600_000;
    return { id: `long${index}`, projectId: 'web', start, end: start + 3_600_000, notes: `Task ${index}` };
  });
  await openTimesheet(page, daily);
  await page.getByRole('combobox', { name: 'Period' }).selectOption('thisYear');
  await expect(rows(page)).toHaveCount(150);
  await rows(page).last().scrollIntoViewIfNeeded();
  await expect(rows(page)).toHaveCount(207);
  await page.keyboard.press('Control+a');
  await expect(page.getByText('207 selected')).toBeVisible();
});

test('the Billed chip stands out from its row, selected or not, in both colour schemes', async ({ page }) => {
  await openTimesheet(page);
  const chip = row(page, 'No notes').getByText('Billed');
  for (const selected of [false, true]) {
    if (selected) await row(page, 'No notes').click();
    for (const colorScheme of ['light', 'dark'] as const) {
      await page.emulateMedia({ colorScheme });
      const { text, border } = await chip.evaluate(colourContrasts);
      expect({ colorScheme, selected, text: text >= 4.5, border: border >= 3 }).toEqual({ colorScheme, selected, text: true, border: true });
    }
  }
});

for (const colorScheme of ['light', 'dark'] as const) {
  test(`has no accessibility violations in ${colorScheme} colours, with a selection and the menu open`, async ({ page }) => {
    await page.emulateMedia({ colorScheme });
    await openTimesheet(page);
    await page.getByRole('button', { name: 'Start', exact: true }).click();
    await row(page, 'Homepage layout').click();
    await row(page, 'Sketches').first().click({ modifiers: ['Control'] });
    await rightClick(row(page, 'Homepage layout'));
    const results = await new AxeBuilder({ page }).analyze();
    expect(results.violations).toEqual([]);
  });
}
