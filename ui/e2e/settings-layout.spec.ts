import { expect, test, type Locator, type Page } from '@playwright/test';
import { expectAccessible, openMain } from './support';

// The settings sheet in the program's usual window and in its smallest one, in both
// colour schemes: what must stay in view while a tab's content scrolls.

test.use({ locale: 'en-US' });

const dialog = (page: Page) => page.getByRole('dialog', { name: 'Settings' });
const tabs = ['Business', 'Invoices', 'Templates', 'Tracking', 'Permissions', 'General'];
const windows = [
  { width: 1080, height: 720 },
  { width: 900, height: 600 },
];
const cases = windows.flatMap((size) => (['light', 'dark'] as const).map((colorScheme) => ({ size, colorScheme })));

async function box(part: Locator) {
  return (await part.boundingBox())!;
}

async function openSettings(page: Page, { size, colorScheme }: (typeof cases)[number]): Promise<Locator> {
  await page.setViewportSize(size);
  await page.emulateMedia({ colorScheme });
  await openMain(page);
  await page.keyboard.press('Control+,');
  return dialog(page);
}

for (const setup of cases) {
  const { width, height } = setup.size;

  test(`${width}×${height}, ${setup.colorScheme}: on every tab the tab list and Done stay in view and in place as the tab scrolls, the sheet keeps its box`, async ({
    page,
  }) => {
    const settings = await openSettings(page, setup);
    const fixed = [settings.getByRole('tablist', { name: 'Settings' }), settings.getByRole('button', { name: 'Done' })];
    const sheet = await box(settings);
    for (const tab of tabs) {
      await settings.getByRole('tab', { name: tab }).click();
      const panel = settings.getByRole('tabpanel', { name: tab });
      await expect(panel).toBeVisible();
      expect(await box(settings), tab).toEqual(sheet);
      for (const part of fixed) await expect(part, tab).toBeInViewport({ ratio: 1 });
      const before = await Promise.all(fixed.map(box));
      const end = panel.locator(':scope > *').last();
      await end.scrollIntoViewIfNeeded();
      await expect(end, tab).toBeInViewport();
      expect(await Promise.all(fixed.map(box)), tab).toEqual(before);
      await expectAccessible(page, 'dialog');
    }
  });

  test(`${width}×${height}, ${setup.colorScheme}: what Import CSV… reports shows in view, by the button`, async ({ page }) => {
    const settings = await openSettings(page, setup);
    await settings.getByRole('tab', { name: 'General' }).click();
    const csv = 'Start date,Start time,End date,End time,Client,Project,Description\r\n2026-03-10,9:00,2026-03-10,10:00,Initech,Audit,Kick-off\r\n';
    // Scrolled just far enough to show the button at the tab's lower edge.
    const button = settings.getByRole('button', { name: 'Import CSV…' });
    await button.evaluate((element) => element.scrollIntoView({ block: 'end' }));
    const chooser = page.waitForEvent('filechooser');
    await button.click();
    await (await chooser).setFiles({ name: 'report.csv', mimeType: 'text/csv', buffer: Buffer.from(csv) });
    const result = settings.getByRole('status').filter({ hasText: 'Imported 1 entry. New clients: Initech — set their rates in Clients.' });
    await expect(result).toBeInViewport({ ratio: 1 });
    await expect(button).toBeInViewport({ ratio: 1 });
    await expectAccessible(page, 'dialog');
  });
}
