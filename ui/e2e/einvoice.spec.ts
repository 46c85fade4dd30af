import { PDFDocument } from '@cantoo/pdf-lib';
import { expect, test, type Page } from '@playwright/test';
import { readFile } from 'node:fs/promises';
import { defaultStore } from '../core/document/store';
import type { Store } from '../core/document/store-types';
import { expectAccessible, openMain, stored } from './support';

// E-invoicing in a plain browser: a client is switched to e-invoices in its dialog, the
// invoice page names what is missing until the client's details are in, XRechnung exports
// as a download, and the PDF carries the invoice's XML.

test.use({ locale: 'en-US', timezoneId: 'Europe/Berlin', viewport: { width: 1300, height: 900 } });

/** A German business with everything an XRechnung needs of it, and a draft for Amt Nord under its Leitweg-ID. */
function publicClientStore(): Store {
  const store = defaultStore();
  Object.assign(store.profile, {
    name: 'Studio Süd & Co',
    email: 'mail@studio.example',
    taxID: 'DE123456789',
    phone: '+49 89 123456',
    country: 'DE',
    postcode: '80331',
    city: 'München',
    street: 'Weg 2',
    electronicAddress: 'rechnung@studio.example',
  });
  store.clients = [{ id: 'AMT', name: 'Amt Nord', email: '', address: '', currencyCode: 'EUR', hourlyRateCents: 9000, createdAt: 0 }];
  store.invoices = [
    {
      id: 'A',
      number: 'RE-2026-001',
      clientId: 'AMT',
      issueDate: Date.parse('2026-03-01T12:00:00+01:00'),
      dueDate: Date.parse('2026-03-15T12:00:00+01:00'),
      periodStart: Date.parse('2026-02-01T00:00:00+01:00'),
      periodEnd: Date.parse('2026-03-01T00:00:00+01:00'),
      status: 'draft',
      wasIssued: false,
      roundingMinutes: 6,
      taxRateBasisPoints: 1900,
      currencyCode: 'EUR',
      roundsToCurrencyUnit: false,
      roundsHalfCentsExactly: true,
      notes: '',
      showsEntryDetails: true,
      reference: '991-12345-67',
      templateID: '',
      extraLines: [{ id: 'X', description: 'Workshop', quantityHundredths: 100, unitPriceCents: 100000 }],
      discountKind: 'none',
      discountValue: 0,
    },
  ];
  return store;
}

const section = (page: Page) => page.getByRole('main');
const detail = (page: Page) => section(page).getByRole('article');
const missingLine = (page: Page) => detail(page).getByRole('status', { name: 'Missing for an e-invoice' });

async function editClient(page: Page, fill: (dialog: ReturnType<Page['getByRole']>) => Promise<void>): Promise<void> {
  await page.keyboard.press('Control+2');
  await section(page).getByRole('article', { name: 'Amt Nord' }).getByRole('button', { name: 'Edit' }).click();
  const dialog = page.getByRole('dialog', { name: 'Edit Client' });
  await fill(dialog);
  await dialog.getByRole('button', { name: 'Save' }).click();
  await expect(dialog).toBeHidden();
  await page.keyboard.press('Control+4');
}

test('a client switched to e-invoicing: its details in the dialog, what is missing on the invoice, and an XRechnung download', async ({ page }) => {
  await openMain(page, publicClientStore());
  await page.keyboard.press('Control+4');
  await expect(detail(page).getByRole('button', { name: 'Export XRechnung…' })).toBeHidden();

  await editClient(page, (dialog) => dialog.getByRole('switch', { name: 'E-invoicing' }).check());
  await expect(missingLine(page)).toHaveText("Add the client's country to send an e-invoice.");
  await detail(page).getByRole('button', { name: 'Export XRechnung…' }).click();
  await expect(detail(page).getByRole('alert')).toContainText("Add the client's country to send an e-invoice.");
  await expect(detail(page).getByRole('alert')).toContainText("Add the client's electronic address to send an XRechnung.");

  await editClient(page, async (dialog) => {
    await dialog.getByLabel('Country').fill('Deutschland');
    await expect(dialog.getByText('Enter a two-letter country code such as FR')).toBeVisible();
    for (const colorScheme of ['light', 'dark'] as const) {
      await page.emulateMedia({ colorScheme });
      await expectAccessible(page, 'dialog');
    }
    await dialog.getByRole('textbox', { name: /^Country/ }).fill('de');
    await dialog.getByLabel('Postcode').fill('20095');
    await dialog.getByLabel('City').fill('Hamburg');
    await dialog.getByLabel('Street').fill('Rathausmarkt 1');
    await dialog.getByLabel('VAT ID / tax ID').fill('DE 987 654 321');
    await dialog.getByLabel('Electronic address').fill('0204:991-12345-67');
  });
  await expect(missingLine(page)).toBeHidden();
  expect((await stored(page)).clients[0]).toMatchObject({ eInvoicing: true, country: 'DE', city: 'Hamburg' });

  const download = page.waitForEvent('download');
  await detail(page).getByRole('button', { name: 'Export XRechnung…' }).click();
  expect((await download).suggestedFilename()).toBe('xrechnung.xml');
  const xml = (await readFile(await (await download).path())).toString('utf8');
  expect(xml).toContain('<ram:BuyerReference>991-12345-67</ram:BuyerReference>');
  expect(xml).toContain('Studio Süd &amp; Co');
  expect(xml).toMatch(/<ram:GrandTotalAmount>1190\.00<\/ram:GrandTotalAmount>/);
  await expect(detail(page).getByRole('alert')).toBeHidden();

  // An exempt small business charges no VAT and says why.
  await detail(page).getByRole('button', { name: 'Invoice options' }).click();
  await detail(page).getByLabel('VAT treatment').selectOption('Exempt small business');
  await expect(missingLine(page)).toHaveText('Set the tax rate to 0% for a VAT-exempt invoice. Add the exemption text to send a VAT-exempt invoice.');
  await expectAccessible(page, 'main');
  await detail(page).getByLabel('Tax %').fill('0');
  await detail(page).getByLabel('Exemption text').fill('Kleinunternehmer, § 19 UStG');
  await expect(missingLine(page)).toBeHidden();
  await expect.poll(async () => (await stored(page)).invoices[0]).toMatchObject({ vatTreatment: 'E', vatExemptionText: 'Kleinunternehmer, § 19 UStG' });
});

test('an e-invoicing client’s invoice is issued and exported only complete, its PDF carrying the XML', async ({ page }) => {
  const store = publicClientStore();
  Object.assign(store.clients[0], { eInvoicing: true, postcode: '20095', city: 'Hamburg', street: 'Rathausmarkt 1', taxID: 'DE987654321' });
  await openMain(page, store);
  await page.keyboard.press('Control+4');
  const alert = detail(page).getByRole('alert');
  const missing = "Add the client's country to send an e-invoice.";
  await expect(missingLine(page)).toHaveText(missing);

  await detail(page).getByRole('button', { name: 'Mark Sent' }).click();
  await detail(page).getByRole('group', { name: 'Confirm' }).getByRole('button', { name: /^Keep / }).click();
  await expect(alert).toHaveText(missing);
  expect((await stored(page)).invoices[0]).toMatchObject({ status: 'draft', wasIssued: false, issueDate: store.invoices[0].issueDate });
  await detail(page).getByRole('button', { name: 'Export PDF…' }).click();
  await expect(alert).toHaveText(missing);

  await editClient(page, (dialog) => dialog.getByRole('textbox', { name: /^Country/ }).fill('DE'));
  await expect(missingLine(page)).toBeHidden();
  const download = page.waitForEvent('download');
  await detail(page).getByRole('button', { name: 'Export PDF…' }).click();
  const saved = await readFile(await (await download).path());
  expect(saved.toString('latin1')).toContain('<pdfaid:part>3</pdfaid:part>');
  const [attachment] = (await PDFDocument.load(saved)).getAttachments();
  expect(attachment).toMatchObject({ name: 'factur-x.xml', afRelationship: 'Alternative', mimeType: 'text/xml' });
  expect(new TextDecoder().decode(attachment.data)).toContain('<ram:GrandTotalAmount>1190.00</ram:GrandTotalAmount>');
  await expect(alert).toBeHidden();
});

test('the Business tab asks for the e-invoice details once a client receives e-invoices, the country defaulting to the region', async ({ page }) => {
  const store = publicClientStore();
  store.profile = { ...defaultStore().profile, name: 'Studio Süd' };
  await openMain(page, store);
  const settings = page.getByRole('dialog', { name: 'Settings' });
  await page.keyboard.press('Control+,');
  await settings.getByRole('tab', { name: 'Business' }).click();
  await expect(settings.getByRole('heading', { name: 'Details' })).toBeVisible();
  await expect(settings.getByRole('heading', { name: 'E-invoicing' })).toBeHidden();
  await page.keyboard.press('Escape');

  await editClient(page, (dialog) => dialog.getByRole('switch', { name: 'E-invoicing' }).check());
  await page.keyboard.press('Control+,');
  await settings.getByRole('tab', { name: 'Business' }).click();
  const country = settings.getByLabel('Country');
  await expect(country).toHaveAttribute('placeholder', 'US');
  await country.fill('Germany');
  await expect(country).toHaveAccessibleDescription('Enter a two-letter country code such as DE');
  for (const colorScheme of ['light', 'dark'] as const) {
    await page.emulateMedia({ colorScheme });
    await expectAccessible(page, 'dialog');
  }
  await country.fill('de');
  await settings.getByLabel('Postcode').fill('80331');
  await settings.getByLabel('City').fill('München');
  await settings.getByLabel('Street').fill('Weg 2');
  await settings.getByLabel('Phone').fill('+49 89 123456');
  await settings.getByLabel('Electronic address').fill('rechnung@studio.example');
  await expect
    .poll(async () => (await stored(page)).profile)
    .toMatchObject({ country: 'DE', postcode: '80331', city: 'München', street: 'Weg 2', phone: '+49 89 123456', electronicAddress: 'rechnung@studio.example' });
  await country.fill('');
  await expect.poll(async () => 'country' in (await stored(page)).profile).toBe(false);
});
