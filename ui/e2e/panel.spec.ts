import { expect, test, type BrowserContext, type Page } from '@playwright/test';
import type { AwayInterval, Entry, Project, Store } from '../core/store-types';
import { clientsStore, expectAccessible, HOUR, MINUTE, storeKey, stored } from './support';

// The tray panel at /panel in a plain browser. The document lives in local storage, which
// the pages of one browser context share, so a second page at "/" plays the main window.
// Every page's clock stands still at NOW, so that elapsed times and totals are exact.

/** Wednesday 11 March 2026, 15:00 in Berlin. */
const NOW = Date.parse('2026-03-11T15:00:00+01:00');

test.use({ locale: 'en-US', timezoneId: 'Europe/Berlin', viewport: { width: 320, height: 440 } });

function project(name: string, clientId = 'ACME', isArchived = false): Project {
  return { id: name, clientId, name, colorHex: '#4F7CFF', isArchived };
}

let entryCount = 0;

/** An entry of the project from `start`; running when it has no end. */
function entry(projectId: string, start: number, end?: number, notes = ''): Entry {
  const made: Entry = { id: `E${++entryCount}`, projectId, start, notes };
  if (end !== undefined) made.end = end;
  return made;
}

interface Seed {
  projects: Project[];
  entries?: Entry[];
  weeklyGoalHours?: number;
  /** Away time on the running entry. */
  away?: AwayInterval[];
}

/** The document every page of the context starts from: the clients Acme Co and Globex and the given rest. */
async function seed(context: BrowserContext, { projects, entries = [], weeklyGoalHours = 0, away }: Seed): Promise<void> {
  const store: Store = { ...clientsStore(), projects, entries };
  store.settings.weeklyGoalHours = weeklyGoalHours;
  if (away) store.timer = { heartbeat: NOW, away };
  await context.addInitScript(
    ([key, json]) => {
      if (localStorage.getItem(key) === null) localStorage.setItem(key, json);
    },
    [storeKey, JSON.stringify(store)],
  );
}

async function openPanel(context: BrowserContext): Promise<Page> {
  const page = await context.newPage();
  await page.clock.setFixedTime(NOW);
  await page.goto('/panel');
  await expect(page.locator('main.tray-panel')).toBeVisible();
  return page;
}

async function openMain(context: BrowserContext): Promise<Page> {
  const page = await context.newPage();
  await page.clock.setFixedTime(NOW);
  await page.goto('/');
  await expect(page.getByRole('navigation', { name: 'Sections' })).toBeVisible();
  return page;
}

/** The titles of the panel's start buttons, in order. */
function offered(panel: Page): Promise<(string | null)[]> {
  return panel.getByRole('list').getByRole('button').evaluateAll((buttons) => buttons.map((button) => button.getAttribute('title')));
}

const startTracking = (panel: Page) => panel.getByRole('heading', { name: 'Start tracking' });

test('a project started in the panel runs in the main window at once; Stop ends it there too', async ({ context }) => {
  await seed(context, { projects: [project('Website'), project('Logo', 'GLOBEX')], entries: [entry('Logo', NOW - 6 * HOUR, NOW - 4.5 * HOUR)] });
  const main = await openMain(context);
  const panel = await openPanel(context);
  const mainTimer = main.getByRole('region', { name: 'Running timer' });

  await expect(startTracking(panel)).toBeVisible();
  expect(await offered(panel)).toEqual(['Start Logo', 'Start Website']);
  await panel.getByRole('button', { name: 'Start Website Acme Co' }).click();

  const now = panel.getByRole('region', { name: 'Now tracking' });
  await expect(now.locator('.project')).toHaveText('Website');
  await expect(now.locator('.client')).toHaveText('Acme Co');
  await expect(now.locator('.elapsed')).toHaveText('0:00:00');
  await expect(mainTimer).toContainText('Website', { timeout: 1000 });

  await panel.clock.setFixedTime(NOW + 65 * MINUTE);
  await expect(now.locator('.elapsed')).toHaveText('1:05:00');
  await expect(panel.getByRole('definition')).toHaveText(['2:35', '2:35']);
  await now.getByRole('button', { name: 'Stop', exact: true }).click();

  await expect(startTracking(panel)).toBeVisible();
  await expect(mainTimer).toHaveCount(0, { timeout: 1000 });
  expect((await stored(panel)).entries.at(-1)).toMatchObject({ projectId: 'Website', start: NOW, end: NOW + 65 * MINUTE });
});

test('six start buttons at most, never the running project', async ({ context }) => {
  const projects = ['Alpha', 'Beta', 'Gamma', 'Delta', 'Epsilon', 'Zeta', 'Eta', 'Theta'].map((name) => project(name));
  projects.push(project('Archived', 'ACME', true));
  await seed(context, { projects, entries: [entry('Theta', NOW - 3 * HOUR, NOW - 2 * HOUR), entry('Archived', NOW - 2 * HOUR, NOW - HOUR)] });
  const panel = await openPanel(context);

  expect(await offered(panel)).toEqual(['Start Theta', 'Start Alpha', 'Start Beta', 'Start Delta', 'Start Epsilon', 'Start Eta']);
  await panel.getByRole('button', { name: 'Start Alpha Acme Co' }).click();
  await expect(panel.getByRole('heading', { name: 'Now tracking' })).toBeVisible();
  expect(await offered(panel)).toEqual(['Start Theta', 'Start Beta', 'Start Delta', 'Start Epsilon', 'Start Eta', 'Start Gamma']);
});

test('without a project to start the panel says where to add one', async ({ context }) => {
  await seed(context, { projects: [project('Archived', 'ACME', true)] });
  const panel = await openPanel(context);
  await expect(panel.getByText('Add a client and a project in Ombravel to start tracking.')).toBeVisible();
  expect(await offered(panel)).toEqual([]);
});

test('the weekly goal shows this week against the goal, and is met at the goal', async ({ context }) => {
  await seed(context, { projects: [project('Website')], entries: [entry('Website', NOW - 5 * HOUR, NOW - 2.5 * HOUR)], weeklyGoalHours: 5 });
  const panel = await openPanel(context);
  const goal = panel.getByRole('region', { name: 'Weekly goal' });
  await expect(goal).toHaveText('This week 2:30 of 5h');
  await expect(goal.getByRole('progressbar', { name: 'This week' })).toHaveAttribute('aria-valuenow', '50');
  await expect(goal).not.toHaveClass(/met/);

  await panel.getByRole('button', { name: 'Start Website Acme Co' }).click();
  await panel.clock.setFixedTime(NOW + 2.5 * HOUR);
  await expect(goal).toHaveText('This week 5:00 of 5h');
  await expect(goal).toHaveClass(/met/);
  await panel.emulateMedia({ colorScheme: 'light' });
  await expectAccessible(panel, '.goal');
});

test('notes typed in the panel are saved for the main window', async ({ context }) => {
  await seed(context, { projects: [project('Website')], entries: [entry('Website', NOW - HOUR)] });
  const main = await openMain(context);
  const panel = await openPanel(context);
  await panel.getByRole('textbox', { name: 'Notes' }).fill('Landing page');
  await expect.poll(async () => (await stored(main)).entries[0].notes).toBe('Landing page');
});

test('a timer running ten hours offers to stop it at a chosen time', async ({ context }) => {
  await seed(context, { projects: [project('Website')], entries: [entry('Website', NOW - 11 * HOUR)] });
  const panel = await openPanel(context);
  await expect(panel.getByText('Forgot to stop?')).toBeVisible();
  const select = panel.getByRole('combobox', { name: 'Stop at' });
  await expect(select.getByRole('option')).toHaveText([
    'Stop at…',
    '1 h after start (5:00 AM)',
    '2 h after start (6:00 AM)',
    '4 h after start (8:00 AM)',
    '8 h after start (12:00 PM)',
    'Now',
  ]);
  await select.selectOption('2 h after start (6:00 AM)');
  await expect(startTracking(panel)).toBeVisible();
  expect((await stored(panel)).entries).toMatchObject([{ start: NOW - 11 * HOUR, end: NOW - 9 * HOUR }]);
});

test.describe('away time', () => {
  const away = [{ start: NOW - HOUR, end: NOW - 35 * MINUTE }];

  test('Stop asks first; Discard cuts the away time out of the entry', async ({ context }) => {
    await seed(context, { projects: [project('Website')], entries: [entry('Website', NOW - 2 * HOUR)], away });
    const panel = await openPanel(context);
    await panel.getByRole('button', { name: 'Stop', exact: true }).click();
    const question = panel.getByRole('dialog', { name: 'Keep the 0:25 away?' });
    await expect(question).toContainText(
      'There was no activity while you were away from the keyboard, the computer was asleep or Ombravel was closed. Discard removes that time from the entry before it stops.',
    );
    await question.getByRole('button', { name: 'Discard' }).click();
    await expect(startTracking(panel)).toBeVisible();
    expect((await stored(panel)).entries).toMatchObject([
      { start: NOW - 2 * HOUR, end: NOW - HOUR },
      { start: NOW - 35 * MINUTE, end: NOW },
    ]);
  });

  test('Stop keeps the away time when the question is closed with Escape', async ({ context }) => {
    await seed(context, { projects: [project('Website')], entries: [entry('Website', NOW - 2 * HOUR)], away });
    const panel = await openPanel(context);
    await panel.getByRole('button', { name: 'Stop', exact: true }).click();
    await expect(panel.getByRole('dialog', { name: 'Keep the 0:25 away?' })).toBeVisible();
    await panel.keyboard.press('Escape');
    await expect(startTracking(panel)).toBeVisible();
    expect((await stored(panel)).entries).toMatchObject([{ start: NOW - 2 * HOUR, end: NOW }]);
  });
});

test('in a browser, Open Ombravel leads to the main window and there is nothing to quit', async ({ context }) => {
  await seed(context, { projects: [project('Website')] });
  const panel = await openPanel(context);
  await expect(panel.getByRole('button', { name: 'Quit' })).toHaveCount(0);
  await panel.getByRole('link', { name: 'Open Ombravel' }).click();
  await expect(panel.getByRole('navigation', { name: 'Sections' })).toBeVisible();
});

/** No scrolling in the panel's 320 × 440 window, and no accessibility findings in either colour theme. */
async function expectFitAndAccessible(panel: Page): Promise<void> {
  expect(await panel.evaluate(() => document.documentElement.scrollHeight)).toBeLessThanOrEqual(440);
  for (const colorScheme of ['dark', 'light'] as const) {
    await panel.emulateMedia({ colorScheme });
    await expectAccessible(panel);
  }
}

test('the panel fits its window without scrolling and passes the accessibility checks', async ({ context }) => {
  const projects = ['Alpha', 'Beta', 'Gamma', 'Delta', 'Epsilon', 'Zeta', 'A project with a long name'].map((name) => project(name, 'GLOBEX'));
  await seed(context, { projects, entries: [entry('Alpha', NOW - 11 * HOUR, undefined, 'Release notes')], weeklyGoalHours: 40 });
  const panel = await openPanel(context);
  await expect(panel.getByRole('combobox', { name: 'Stop at' })).toBeVisible();
  expect(await offered(panel)).toHaveLength(6);
  await expectFitAndAccessible(panel);

  await panel.getByRole('button', { name: 'Stop', exact: true }).click();
  await expect(startTracking(panel)).toBeVisible();
  await expectFitAndAccessible(panel);
});

test('project names of 30 characters show whole, the suggested one too, in the panel that fits its window', async ({ context }) => {
  const names = ['Website Redesign and Migration', 'Brand Guidelines Workshop 2027', 'Mobile Onboarding Flow Reviews', 'Quarterly Maintenance Support', 'API', 'Logo'];
  const projects = names.map((name, index) => project(name, index % 2 ? 'GLOBEX' : 'ACME'));
  const entries = names.map((name, index) => entry(name, NOW - (20 + index) * HOUR, NOW - (19 + index) * HOUR));
  await seed(context, { projects, entries: [...entries, entry('Logo', NOW - 11 * HOUR)], weeklyGoalHours: 40 });
  await context.addInitScript((nudge) => localStorage.setItem('ombravel-nudge', nudge), JSON.stringify({ suggested: names[0], since: NOW - 10 * MINUTE }));
  const panel = await openPanel(context);
  const wholeNames = () =>
    panel.locator('.projects .name').evaluateAll((found) => found.map((name) => `${name.textContent} ${name.scrollWidth <= name.clientWidth ? 'whole' : 'cut'}`));

  await expect(panel.getByRole('combobox', { name: 'Stop at' })).toBeVisible();
  expect(await wholeNames()).toEqual(names.slice(0, 5).map((name) => `${name} whole`));
  // A short name leaves room for its client beside it.
  const apiClient = panel.getByRole('button', { name: 'Start API Acme Co' }).locator('.client');
  await expect(apiClient).toBeInViewport({ ratio: 1 });
  expect(await apiClient.evaluate((client) => client.scrollWidth <= client.clientWidth)).toBe(true);
  await expectFitAndAccessible(panel);

  await panel.getByRole('button', { name: 'Stop', exact: true }).click();
  await expect(panel.getByText('Suggested')).toBeVisible();
  expect((await wholeNames()).sort()).toEqual(names.map((name) => `${name} whole`).sort());
  await expectFitAndAccessible(panel);
});
