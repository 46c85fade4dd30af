import { expect, test, type Page } from '@playwright/test';
import { expectAccessible, openMain, stored } from './support';

// The welcome tour over the main window in a plain browser: it opens by itself on a new
// library, and the sidebar opens it again.

test.use({ locale: 'en-US' });

const tour = (page: Page) => page.getByRole('dialog', { name: 'Welcome tour' });
const counter = (page: Page) => tour(page).getByText(/^\d\d \/ 06$/);
const heading = (page: Page) => tour(page).getByRole('heading', { level: 2 });

test('opens on a new library; Escape on the first page closes it for good', async ({ page }) => {
  await page.goto('/');
  await expect(heading(page)).toHaveText('Track from the system tray');
  await expect(counter(page)).toHaveText('01 / 06');
  await expect(tour(page).getByText('Drag to look around')).toBeVisible();
  await expect(tour(page).getByRole('button', { name: 'Back' })).toBeHidden();
  await expect(tour(page).locator('kbd')).toHaveText(['Ctrl+Alt+Shift+T']);
  await expect(tour(page).getByRole('listitem')).toHaveText(['Ctrl+Alt+Shift+T start or stop']);

  await page.keyboard.press('Escape');
  await expect(tour(page)).toBeHidden();
  await expect.poll(async () => (await stored(page)).settings.didOnboard).toBe(true);
  await page.reload();
  await expect(page.getByRole('navigation', { name: 'Sections' })).toBeVisible();
  await expect(tour(page)).toBeHidden();
});

test('the keys and buttons move through the pages, and the last one closes it', async ({ page }) => {
  await page.emulateMedia({ reducedMotion: 'reduce' });
  await openMain(page);
  await page.keyboard.press('Control+2');
  await page.getByRole('complementary').getByRole('button', { name: 'Welcome Tour' }).click();
  await expect(counter(page)).toHaveText('01 / 06');

  await page.keyboard.press('ArrowRight');
  await expect(counter(page)).toHaveText('02 / 06');
  await expect(heading(page)).toHaveText('Every hour, in one place');
  await page.keyboard.press('Enter');
  await expect(counter(page)).toHaveText('03 / 06');
  await expect(tour(page).locator('kbd')).toHaveText(['Ctrl+2', 'Ctrl+3']);
  await page.keyboard.press('ArrowLeft');
  await expect(counter(page)).toHaveText('02 / 06');
  // The section's shortcuts wait while the tour is open.
  await page.keyboard.press('Control+3');
  await page.keyboard.press('Control+n');
  await expect(counter(page)).toHaveText('02 / 06');
  await expect(page.getByRole('dialog')).toHaveCount(1);

  await tour(page).getByRole('button', { name: 'Page 5' }).click();
  await expect(heading(page)).toHaveText('Everything is a keystroke away');
  await expect(tour(page).locator('kbd')).toHaveText(['Ctrl+1–4', 'Ctrl+N', 'Ctrl+,']);
  await tour(page).getByRole('button', { name: 'Back' }).click();
  await expect(counter(page)).toHaveText('04 / 06');
  await tour(page).getByRole('button', { name: 'Next' }).click();
  await page.keyboard.press('ArrowRight');
  await expect(counter(page)).toHaveText('06 / 06');
  await expect(heading(page)).toHaveText('Start the clock');
  await expect(tour(page).getByRole('listitem')).toHaveText(['Ctrl+2 clients', 'Ctrl+Alt+Shift+T start the timer']);
  await expect(tour(page).getByRole('button', { name: 'Skip tour' })).toBeHidden();
  await expect(tour(page).getByRole('button', { name: 'Get Started' })).toBeVisible();
  await page.keyboard.press('ArrowRight');
  await expect(tour(page)).toBeHidden();
  await expect(page.getByRole('main').getByRole('heading', { level: 1 })).toHaveText('Clients');
});

test('Skip tour closes it from any page', async ({ page }) => {
  await page.goto('/');
  // The tour is loaded after the window's first frame: the keys reach it once it shows.
  await expect(counter(page)).toHaveText('01 / 06');
  await page.keyboard.press('ArrowRight');
  await expect(counter(page)).toHaveText('02 / 06');
  await tour(page).getByRole('button', { name: 'Skip tour' }).click();
  await expect(tour(page)).toBeHidden();
  await expect.poll(async () => (await stored(page)).settings.didOnboard).toBe(true);
});

test('with reduced motion the picture stands still until it is dragged or the colours change', async ({ page }) => {
  await page.emulateMedia({ reducedMotion: 'reduce', colorScheme: 'dark' });
  await page.goto('/');
  const canvas = tour(page).locator('canvas');
  await expect(canvas).toBeVisible();
  const picture = () => canvas.evaluate((element: HTMLCanvasElement) => element.toDataURL());
  const first = await picture();
  await page.waitForTimeout(300);
  expect(await picture()).toBe(first);

  const box = (await canvas.boundingBox())!;
  await page.mouse.move(box.x + box.width / 2, box.y + 150);
  await page.mouse.down();
  await page.mouse.move(box.x + box.width / 2 - 200, box.y + 250, { steps: 5 });
  await page.mouse.up();
  const dragged = await picture();
  expect(dragged).not.toBe(first);

  await page.emulateMedia({ colorScheme: 'light' });
  await expect.poll(picture).not.toBe(dragged);
});

for (const colorScheme of ['dark', 'light'] as const) {
  test(`the tour is accessible in ${colorScheme}`, async ({ page }) => {
    await page.emulateMedia({ colorScheme, reducedMotion: 'reduce' });
    await page.goto('/');
    await expect(heading(page)).toHaveText('Track from the system tray');
    await expectAccessible(page, 'dialog');
    await page.keyboard.press('ArrowRight');
    await expect(heading(page)).toHaveText('Every hour, in one place');
    await expectAccessible(page, 'dialog');
  });
}

for (const size of [
  { width: 1080, height: 720 },
  { width: 900, height: 600 },
]) {
  test(`at ${size.width}×${size.height} the page counter and the drag hint sit on the text card on every page, off the picture`, async ({
    page,
  }) => {
    await page.setViewportSize(size);
    await page.emulateMedia({ reducedMotion: 'reduce' });
    await page.goto('/');
    const card = tour(page).locator('.bottom');
    const hint = tour(page).getByText('Drag to look around');
    for (let number = 1; number <= 6; number++) {
      await tour(page).getByRole('button', { name: `Page ${number}` }).click();
      await expect(counter(page)).toHaveText(`0${number} / 06`);
      const outer = (await card.boundingBox())!;
      for (const inner of [(await counter(page).boundingBox())!, (await hint.boundingBox())!]) {
        expect(inner.x).toBeGreaterThanOrEqual(outer.x);
        expect(inner.y).toBeGreaterThanOrEqual(outer.y);
        expect(inner.x + inner.width).toBeLessThanOrEqual(outer.x + outer.width);
        expect(inner.y + inner.height).toBeLessThanOrEqual(outer.y + outer.height);
      }
    }
  });
}

test('the picture draws no menu bar, and its invoice names each project once', async ({ page }) => {
  // Every text the picture draws, once per place.
  await page.addInitScript(() => {
    const drawn = new Set<string>();
    (window as unknown as { drawnTexts: Set<string> }).drawnTexts = drawn;
    const fillText = CanvasRenderingContext2D.prototype.fillText;
    CanvasRenderingContext2D.prototype.fillText = function (text: string, x: number, y: number, maxWidth?: number) {
      drawn.add(`${x},${y} ${text}`);
      return fillText.call(this, text, x, y, maxWidth);
    };
  });
  // The still picture shows the invoice whole.
  await page.emulateMedia({ reducedMotion: 'reduce' });
  await page.goto('/');
  await expect(heading(page)).toHaveText('Track from the system tray');
  const texts = await page.evaluate(() => [...(window as unknown as { drawnTexts: Set<string> }).drawnTexts].map((entry) => entry.split(' ').slice(1).join(' ')));
  expect(texts).toContain('Tue 9:41');
  expect(texts.filter((text) => /\b(File|Edit|View|Window)\b/.test(text))).toEqual([]);
  const projectLines = texts.filter((text) => / · [\d.]+ h$/.test(text)).map((text) => text.split(' · ')[0]);
  expect(projectLines.length).toBeGreaterThan(1);
  expect(new Set(projectLines).size).toBe(projectLines.length);
});

test('the picture moves while the camera flies, then rests until the page changes', async ({ page }) => {
  await page.emulateMedia({ colorScheme: 'dark' });
  await page.goto('/');
  const canvas = tour(page).locator('canvas');
  await expect(canvas).toBeVisible();
  const picture = () => canvas.evaluate((element: HTMLCanvasElement) => element.toDataURL());
  /** The picture once two looks a moment apart see the same. */
  async function resting() {
    let last = '';
    await expect
      .poll(async () => {
        const now = await picture();
        const same = now === last;
        last = now;
        return same;
      }, { intervals: [250] })
      .toBe(true);
    return last;
  }
  const first = await resting();

  await page.keyboard.press('ArrowRight');
  await expect.poll(picture).not.toBe(first);
  const landed = await resting();
  expect(landed).not.toBe(first);
  await page.waitForTimeout(500);
  expect(await picture()).toBe(landed);
});
