import { expect, test, type BrowserContext, type Page } from '@playwright/test';
import type { ActivitySpan } from '../core/host-commands';
import type { Entry, Store } from '../core/document/store-types';
import { clientsStore, expectAccessible, HOUR, MINUTE, storeKey, stored } from './support';

// Activity in a plain browser: the main window samples the page's own input every 30
// seconds on a fake clock, keeps the log in local storage and passes the nudge to the
// tray panel (a second page at /panel) through local storage too. The pages of a context
// share one clock; it runs again before the accessibility checks, which need timers.

/** Wednesday 11 March 2026, 15:00 in Berlin. */
const NOW = Date.parse('2026-03-11T15:00:00+01:00');
/**
 * Where the main window's clock stops after loading; the page starts watching input before it.
 * The clock runs in real time until then: a loaded machine may take many seconds to load the
 * page, and the pause must come before the first sample, 30 seconds after the page started.
 */
const PAUSED = NOW + 25_000;
const SAMPLE = 30_000;

test.use({ locale: 'en-US', timezoneId: 'Europe/Berlin' });

const website = { id: 'Website', clientId: 'ACME', name: 'Website', colorHex: '#4F7CFF', isArchived: false };

async function seed(context: BrowserContext, entries: Entry[] = [], log: ActivitySpan[] = []): Promise<void> {
  const store: Store = { ...clientsStore(), projects: [website], entries };
  await context.addInitScript(
    ([key, json, log]) => {
      if (localStorage.getItem(key) === null) localStorage.setItem(key, json);
      if (localStorage.getItem('ombravel-activity') === null) localStorage.setItem('ombravel-activity', log);
    },
    [storeKey, JSON.stringify(store), JSON.stringify(log)],
  );
}

/** The main window, its clock paused just after it started sampling. */
async function openMain(context: BrowserContext): Promise<Page> {
  const page = await context.newPage();
  await page.clock.install({ time: NOW });
  await page.goto('/');
  await expect(page.getByRole('navigation', { name: 'Sections' })).toBeVisible();
  await page.clock.pauseAt(PAUSED);
  return page;
}

/** The user works: a mouse move, then the clock runs on to the next sample, that many times. */
async function work(page: Page, samples: number): Promise<void> {
  for (let step = 0; step < samples; step++) {
    await page.mouse.move(200 + (step % 7) * 10, 300 + (step % 5) * 10);
    await page.clock.runFor(SAMPLE);
  }
}

test('five minutes of work without a timer raise the nudge; the panel starts the entry from when the work began', async ({ context }) => {
  await seed(context);
  const main = await openMain(context);
  const banner = main.getByRole('region', { name: 'Working without a timer' });

  await work(main, 9);
  await expect(banner).toHaveCount(0);
  await work(main, 1);
  await expect(banner.getByRole('alert')).toHaveText('Working since 3:00 PM, not tracked');

  const panel = await context.newPage();
  await panel.setViewportSize({ width: 320, height: 440 });
  await panel.goto('/panel');
  const panelBanner = panel.getByRole('region', { name: 'Working without a timer' });
  await expect(panelBanner.getByRole('alert')).toHaveText('Working since 3:00 PM, not tracked');
  await expect(panelBanner.getByRole('combobox', { name: 'Project to start' })).toHaveValue('Website');
  expect(await panel.evaluate(() => document.documentElement.scrollHeight)).toBeLessThanOrEqual(440);
  await panel.clock.resume();
  await expectAccessible(panel, 'main');

  const since: number = await panel.evaluate(() => JSON.parse(localStorage.getItem('ombravel-nudge')!).since);
  expect(since).toBeGreaterThanOrEqual(NOW);
  expect(since).toBeLessThanOrEqual(PAUSED);
  await panelBanner.getByRole('button', { name: 'Start from 3:00 PM' }).click();

  await expect(panel.getByRole('heading', { name: 'Now tracking' })).toBeVisible();
  expect((await stored(panel)).entries).toEqual([{ id: expect.any(String), projectId: 'Website', start: since, notes: '' }]);
  // The main window follows: the timer runs there and the nudge is down.
  await expect(main.getByRole('region', { name: 'Running timer' })).toBeVisible();
  await expect(banner).toHaveCount(0);
});

test('dismissed in the main window, the nudge stays down while the work goes on', async ({ context }) => {
  await seed(context);
  const main = await openMain(context);
  await work(main, 10);
  const banner = main.getByRole('region', { name: 'Working without a timer' });
  await banner.getByRole('button', { name: 'Dismiss' }).click();
  await expect(banner).toHaveCount(0);
  await work(main, 4);
  await expect(banner).toHaveCount(0);
  expect(await main.evaluate(() => localStorage.getItem('ombravel-nudge'))).toBeNull();
});

test('25 idle minutes under a running timer become away time to keep or discard', async ({ context }) => {
  await seed(context, [{ id: 'E1', projectId: 'Website', start: NOW - HOUR, notes: '' }]);
  const main = await openMain(context);
  await work(main, 2);
  await main.clock.runFor(25 * MINUTE);
  await work(main, 1);

  const away = main.getByText('(idle, asleep or Ombravel closed). Keep that time?');
  await expect(away).toHaveText(/^No activity for 0:2[45] /);
  const discard = main.getByRole('button', { name: 'Discard' });
  await expect(discard).toHaveAttribute('title', /^Remove the away time from this entry \(first away at 3:00 PM\)$/);
  await main.clock.resume();
  await expectAccessible(main, '.away');

  await discard.click();
  await expect(away).toHaveCount(0);
  const entries = (await stored(main)).entries;
  expect(entries).toHaveLength(2);
  expect(entries[0]).toMatchObject({ start: NOW - HOUR, end: expect.any(Number) });
  expect(entries[1].end).toBeUndefined();
  expect(entries[1].start - entries[0].end!).toBeGreaterThanOrEqual(24 * MINUTE);
});

test('untracked time from the log can be added as an entry or hidden', async ({ context }) => {
  const log = [
    { start: NOW - 3 * HOUR, end: NOW - 2 * HOUR - 20 * MINUTE, app: 'Figma' },
    { start: NOW - 2 * HOUR, end: NOW - HOUR - 50 * MINUTE, app: 'Slack' },
  ];
  await seed(context, [], log);
  const main = await openMain(context);
  const card = main.getByRole('region', { name: 'Untracked time' });
  await card.getByRole('button', { name: /^Untracked · 50m/ }).click();
  await expect(card.getByRole('listitem')).toHaveCount(2);
  const [later, earlier] = [card.getByRole('listitem').first(), card.getByRole('listitem').last()];
  await expect(later).toContainText('1:00 PM–1:10 PM');
  await expect(later).toContainText('Slack');
  await expect(earlier).toContainText('12:00 PM–12:40 PM');
  await main.clock.resume();
  await expectAccessible(main, '[aria-label="Untracked time"]');

  await earlier.getByRole('combobox').selectOption('Website');
  await earlier.getByRole('button', { name: 'Add' }).click();
  await expect(card.getByRole('listitem')).toHaveCount(1);
  await later.getByRole('button', { name: 'Not work — hide this' }).click();
  await expect(card).toHaveCount(0);

  const saved = await stored(main);
  expect(saved.entries).toMatchObject([{ projectId: 'Website', start: NOW - 3 * HOUR, end: NOW - 2 * HOUR - 20 * MINUTE, notes: '' }]);
  expect(saved.settings.untrackedHidden).toEqual([NOW - 2 * HOUR]);
});
