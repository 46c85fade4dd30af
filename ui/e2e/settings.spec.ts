import { expect, test, type Page } from '@playwright/test';
import { expectAccessible, openInFakeHost, openMain } from './support';

// The settings dialog of the main window, in a plain browser and in a page that a small
// stand-in for the program answers, so that the local API's rows can be shown.

test.use({ locale: 'en-US' });

const dialog = (page: Page) => page.getByRole('dialog', { name: 'Settings' });
const current = (page: Page) => page.getByRole('navigation', { name: 'Sections' }).locator('[aria-current="page"]');

/**
 * The program around the page: the fake host, keeping the document in memory and the
 * local API's configuration as the host would (a new token when first switched on).
 */
async function openInProgram(page: Page): Promise<void> {
  await page.addInitScript(() => {
    let info = { enabled: false, port: 47821, token: '', listening: false, error: null as string | null };
    window.__fakeHostSetUp = {
      answers: {
        tray_shown: () => true,
        api_info: () => info,
        api_configure: ({ enabled, port }) => {
          const token = info.token || (enabled ? 'f0'.repeat(32) : '');
          return (info = { enabled, port, token, listening: enabled, error: null });
        },
        api_new_token: () => (info = { ...info, token: '0f'.repeat(32) }),
      },
      // A library whose user has seen the welcome tour.
      options: { store: '{"settings": {"didOnboard": true}}' },
    };
  });
  await openInFakeHost(page);
}

test('the sidebar and Ctrl+, open the settings on the Business tab; arrows and clicks go through the tabs in order; Done and Escape close them', async ({ page }) => {
  await openMain(page);
  const settingsButton = page.getByRole('complementary').getByRole('button', { name: 'Settings' });
  await settingsButton.click();
  await expect(dialog(page).getByRole('heading', { level: 2 })).toHaveText('Settings');
  const tabs = ['Business', 'Invoices', 'Templates', 'Tracking', 'Permissions', 'General'];
  await expect(dialog(page).getByRole('tab')).toHaveText(tabs);
  await expect(dialog(page).getByRole('tab', { name: 'Business', selected: true })).toBeFocused();
  for (const tab of tabs.slice(1)) {
    await page.keyboard.press('ArrowRight');
    await expect(dialog(page).getByRole('tab', { name: tab, selected: true })).toBeFocused();
    await expect(dialog(page).getByRole('tabpanel', { name: tab })).toBeVisible();
  }
  await expect(dialog(page).getByRole('tabpanel', { name: 'General' })).toContainText('Local API');
  await page.keyboard.press('ArrowRight');
  await expect(dialog(page).getByRole('tab', { name: 'Business', selected: true })).toBeFocused();
  await dialog(page).getByRole('tab', { name: 'Templates' }).click();
  await expect(dialog(page).getByRole('tabpanel', { name: 'Templates' })).toContainText('Preview');

  // Section shortcuts wait while the settings are open.
  await page.keyboard.press('Control+2');
  await expect(current(page)).toHaveText('Timesheet');
  await dialog(page).getByRole('button', { name: 'Done' }).click();
  await expect(dialog(page)).toBeHidden();
  await expect(settingsButton).toBeFocused();

  await page.keyboard.press('Control+,');
  await expect(dialog(page)).toBeVisible();
  await page.keyboard.press('Escape');
  await expect(dialog(page)).toBeHidden();

  // Another dialog keeps Ctrl+, from stacking the settings over it.
  await page.keyboard.press('Control+2');
  await page.getByRole('button', { name: 'Add your first client' }).click();
  await page.keyboard.press('Control+,');
  await expect(page.getByRole('dialog', { name: 'New Client' })).toBeVisible();
  await expect(dialog(page)).toBeHidden();
});

test('in a plain browser the local API is for the desktop app only', async ({ page }) => {
  await openMain(page);
  await page.keyboard.press('Control+,');
  await dialog(page).getByRole('tab', { name: 'General' }).click();
  const allow = dialog(page).getByRole('switch', { name: 'Allow other apps' });
  await expect(allow).toBeDisabled();
  await expect(allow).toHaveAccessibleDescription('Desktop app only');
  await expectAccessible(page, 'dialog');
});

test('inside the program the local API switches on and shows its address, port and token', async ({ page, context }) => {
  await context.grantPermissions(['clipboard-read', 'clipboard-write']);
  await openInProgram(page);
  await page.keyboard.press('Control+,');
  const settings = dialog(page);
  await settings.getByRole('tab', { name: 'General' }).click();
  await expect(settings.getByText('Nothing leaves this computer.', { exact: false })).toBeVisible();
  await settings.getByRole('switch', { name: 'Allow other apps' }).check();
  await expect(settings.getByText('http://127.0.0.1:47821')).toBeVisible();
  await expect(settings.getByText('Listening')).toBeVisible();
  await expect(settings.getByText('•'.repeat(24))).toBeVisible();
  await expectAccessible(page, 'dialog');

  await settings.getByRole('button', { name: 'Copy' }).last().click();
  expect(await page.evaluate(() => navigator.clipboard.readText())).toBe('f0'.repeat(32));
  await expect(settings.getByRole('button', { name: 'Copied' })).toBeVisible();

  await settings.getByLabel('Port', { exact: true }).fill('80');
  await settings.getByRole('button', { name: 'Use This Port' }).click();
  await expect(settings.getByText('Choose a port between 1024 and 65535.')).toBeVisible();
  await settings.getByLabel('Port', { exact: true }).fill('48000');
  await settings.getByRole('button', { name: 'Use This Port' }).click();
  await expect(settings.getByText('http://127.0.0.1:48000')).toBeVisible();
  await expect(settings.getByText('Choose a port between 1024 and 65535.')).toBeHidden();

  await settings.getByRole('button', { name: 'Regenerate…' }).click();
  await expect(settings.getByText('Every app using the current token stops working until you give it the new one.')).toBeVisible();
  await expectAccessible(page, 'dialog');
  await settings.getByRole('button', { name: 'Regenerate', exact: true }).click();
  await settings.getByRole('button', { name: 'Reveal' }).click();
  await expect(settings.getByText('0f'.repeat(32))).toBeVisible();

  // The light colours keep every row readable too.
  await page.emulateMedia({ colorScheme: 'light' });
  await expectAccessible(page, 'dialog');
});
