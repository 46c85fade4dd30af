import { expect, test, type Page } from '@playwright/test';

// The interface in a plain browser keeps its document in local storage, which the tabs
// of one browser share: two tabs are two windows of the program, and the browser's
// storage notification stands in for the host's store-changed event. The tests change the
// document the way views do, through the window's own state module, which the page
// loaded from the development server and which a dynamic import hands back as is.

type UiStateModule = typeof import('../views/state/ui.svelte');

const key = 'ombravel-store';

async function openWindow(page: Page, path: string, title: string): Promise<void> {
  await page.goto(path);
  await expect(page.getByRole('heading', { name: title, exact: true })).toBeVisible();
}

/** Adds a client to the window's document and marks it changed, without saving yet. */
function addClient(page: Page, name: string): Promise<void> {
  return page.evaluate(async (name) => {
    const { ui } = (await import('/views/state/ui.svelte.ts' as string)) as UiStateModule;
    ui.store.clients.push({
      id: crypto.randomUUID().toUpperCase(),
      name,
      email: '',
      address: '',
      currencyCode: 'EUR',
      hourlyRateCents: 9000,
      createdAt: Date.now(),
    });
    ui.touch();
  }, name);
}

function flush(page: Page): Promise<void> {
  return page.evaluate(async () => {
    const { ui } = (await import('/views/state/ui.svelte.ts' as string)) as UiStateModule;
    await ui.flush();
  });
}

function clientsInWindow(page: Page): Promise<string[]> {
  return page.evaluate(async () => {
    const { ui } = (await import('/views/state/ui.svelte.ts' as string)) as UiStateModule;
    return ui.store.clients.map((client) => client.name).sort();
  });
}

function storedClients(page: Page): Promise<string[]> {
  return page.evaluate((key) => {
    const stored = JSON.parse(localStorage.getItem(key) ?? '{}') as { clients?: { name: string }[] };
    return (stored.clients ?? []).map((client) => client.name).sort();
  }, key);
}

test('two windows that change the document at the same time both keep their changes', async ({ context }) => {
  const main = await context.newPage();
  const panel = await context.newPage();
  await Promise.all([openWindow(main, '/', 'Timesheet'), openWindow(panel, '/panel', 'Start tracking')]);

  const expected: string[] = [];
  for (let round = 1; round <= 4; round++) {
    // Both windows change the same version; one saves, and the other, told of that
    // write while its own change is unsaved, merges the two and writes the result.
    await Promise.all([addClient(main, `Main ${round}`), addClient(panel, `Panel ${round}`)]);
    await flush(round % 2 === 1 ? main : panel);
    expected.push(`Main ${round}`, `Panel ${round}`);
    expected.sort();

    await expect.poll(() => storedClients(main)).toEqual(expected);
    await expect.poll(() => clientsInWindow(main)).toEqual(expected);
    await expect.poll(() => clientsInWindow(panel)).toEqual(expected);
  }
});

test('a damaged document shows the load error, is left as it is, and loads after Try Again once repaired', async ({ page }) => {
  await openWindow(page, '/', 'Timesheet');
  const damaged = '{"version": 1, "clients": [';
  await page.evaluate(([key, damaged]) => localStorage.setItem(key, damaged), [key, damaged]);
  await page.reload();

  await expect(page.getByRole('heading', { name: "Ombravel couldn't open your data" })).toBeVisible();
  await expect(page.getByText(/^The data file is damaged \(/)).toBeVisible();
  await page.getByRole('button', { name: 'Try Again' }).click();
  await expect(page.getByRole('button', { name: 'Try Again' })).toBeVisible();
  expect(await page.evaluate((key) => localStorage.getItem(key), key)).toBe(damaged);

  await page.evaluate((key) => localStorage.setItem(key, '{"version": 1}'), key);
  await page.getByRole('button', { name: 'Try Again' }).click();
  await expect(page.getByRole('heading', { name: 'Timesheet', exact: true })).toBeVisible();
});

test('the colour theme follows the system unless the appearance forces one', async ({ page }) => {
  const background = () => page.evaluate(() => getComputedStyle(document.body).backgroundColor);
  const appearance = (value: string) =>
    page.evaluate(async (value) => {
      const { applyAppearance } = (await import('/views/appearance.ts' as string)) as typeof import('../views/appearance');
      applyAppearance(value as 'system' | 'dark' | 'light');
    }, value);
  const white = 'rgb(255, 255, 255)';
  const black = 'rgb(0, 0, 0)';

  await page.emulateMedia({ colorScheme: 'light' });
  await openWindow(page, '/', 'Timesheet');
  expect(await background()).toBe(white);
  await appearance('dark');
  expect(await background()).toBe(black);
  await appearance('system');
  expect(await background()).toBe(white);
  await page.emulateMedia({ colorScheme: 'dark' });
  expect(await background()).toBe(black);
  await appearance('light');
  expect(await background()).toBe(white);
});

test('the interface typeface comes from the program\'s own files', async ({ page }) => {
  await openWindow(page, '/', 'Timesheet');
  const loaded = await page.evaluate(async () => {
    const faces = await Promise.all(['400', '600', '700'].map((weight) => document.fonts.load(`${weight} 14px Inter`)));
    return faces.map((found) => found.map((face) => `${face.family} ${face.weight} ${face.status}`));
  });
  expect(loaded).toEqual([['Inter 400 loaded'], ['Inter 600 loaded'], ['Inter 700 loaded']]);
});
