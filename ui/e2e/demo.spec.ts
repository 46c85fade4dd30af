import { expect, test } from '@playwright/test';
import { storeKey } from './support';

test.use({ locale: 'en-US' });

test('with ?demo the window shows the sample library, kept for the page alone', async ({ page }) => {
  await page.goto('/?demo');
  const card = page.getByRole('region', { name: 'Running timer' });
  await expect(card).toHaveText(/^\s*Website Redesign\s+0:47:\d\d\s*$/);
  await page.keyboard.press('Control+2');
  await expect(page.getByRole('main')).toContainText('Initech');

  // Stopping the timer is kept across a reload of the page, and the own library stays untouched.
  await card.getByRole('button', { name: 'Stop timer' }).click();
  await expect(card).toBeHidden();
  await page.reload();
  await expect(page.getByRole('navigation', { name: 'Sections' })).toBeVisible();
  await expect(card).toBeHidden();
  expect(await page.evaluate((key) => localStorage.getItem(key), storeKey)).toBeNull();
  expect(await page.evaluate(() => JSON.parse(sessionStorage.getItem('ombravel-demo')!).clients.length)).toBe(3);
});
