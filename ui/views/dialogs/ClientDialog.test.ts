// @vitest-environment jsdom
import { cleanup, fireEvent, render, screen } from '@testing-library/svelte';
import { beforeAll, expect, it, vi } from 'vitest';
import { workStore } from '../../core/fixtures/work-store';
import { showDocument, stored, supportModalDialogs } from '../test-window';
import ClientDialog from './ClientDialog.svelte';

beforeAll(supportModalDialogs);

async function openDialog(clientId?: string) {
  const ui = await showDocument(workStore());
  const onclose = vi.fn();
  render(ClientDialog, { clientId, onclose });
  return { ui, onclose };
}

const field = (name: string) => screen.getByLabelText(name) as HTMLInputElement;
const type = (name: string, value: string) => fireEvent.input(field(name), { target: { value } });
const messages = () => [...document.querySelectorAll('.message')].map((line) => line.textContent).filter(Boolean);
const saveButton = () => screen.getByRole('button', { name: 'Save' }) as HTMLButtonElement;

it.each<[string, Record<string, string>, string]>([
  ['another client’s name, spaced', { Name: '  beta ' }, 'A client with this name already exists.'],
  ['an unreadable rate', { Name: 'Gamma', 'Hourly rate': 'abc' }, 'Enter a number like 120 or 120.50'],
  ['too many days', { Name: 'Gamma', 'Due in (days)': '121' }, 'Enter a whole number of days, 0 to 120'],
  ['an unreadable tax', { Name: 'Gamma', 'Tax %': 'ten' }, 'Enter a percentage like 20 or 8.5'],
])('with %s shows the reason beside the field and cannot be saved', async (_, changes, reason) => {
  await openDialog();
  await fireEvent.click(field('Custom terms'));
  for (const [label, value] of Object.entries(changes)) await type(label, value);
  expect(messages()).toEqual([reason]);
  expect(saveButton().disabled).toBe(true);
});

it('lets a client keep its own name in another case, and saves it trimmed', async () => {
  const { onclose } = await openDialog('acme');
  expect(screen.getByRole('heading').textContent).toBe('Edit Client');
  await type('Name', ' ACME ');
  expect(messages()).toEqual([]);
  await fireEvent.click(saveButton());
  await vi.waitFor(() => expect(stored().clients[0].name).toBe('ACME'));
  expect(onclose).toHaveBeenCalled();
});

it('shows the default terms until custom terms are on, and stores terms only then', async () => {
  await openDialog();
  expect(screen.getByText('Defaults: due in 14 days · Tax 0%')).toBeTruthy();
  await type('Name', 'Gamma');
  await fireEvent.click(field('Custom terms'));
  await type('Due in (days)', '30');
  await type('Tax %', '');
  await fireEvent.click(saveButton());
  await vi.waitFor(() => expect(stored().clients[2]).toMatchObject({ name: 'Gamma', dueDays: 30, taxBasisPoints: 0 }));
});

it('asks for the e-invoice details only while e-invoicing is on, and stores them', async () => {
  await openDialog('acme');
  expect(screen.queryByLabelText('Country')).toBeNull();
  await fireEvent.click(field('E-invoicing'));
  const country = field('Country');
  await fireEvent.input(country, { target: { value: 'France' } });
  expect(messages()).toEqual(['Enter a two-letter country code such as FR']);
  expect(saveButton().disabled).toBe(true);
  await fireEvent.input(country, { target: { value: 'fr' } });
  await type('City', 'Paris');
  await type('VAT ID / tax ID', 'FR12345678901');
  await type('Electronic address', 'ap@acme.test');
  await fireEvent.click(saveButton());
  await vi.waitFor(() =>
    expect(stored().clients[0]).toMatchObject({ eInvoicing: true, country: 'FR', city: 'Paris', taxID: 'FR12345678901', electronicAddress: 'ap@acme.test' }),
  );
});

it('stores the invoice language chosen for a client, and clears it when English is chosen again', async () => {
  await openDialog('acme');
  const language = () => screen.getByLabelText('Invoice language') as HTMLSelectElement;
  expect([...language().options].map((option) => option.text)).toEqual(['English', 'German', 'French', 'Spanish', 'Italian', 'Dutch', 'Portuguese']);
  expect(language().value).toBe('en');
  await fireEvent.change(language(), { target: { value: 'de' } });
  await fireEvent.click(saveButton());
  await vi.waitFor(() => expect(stored().clients[0].invoiceLanguage).toBe('de'));

  cleanup();
  render(ClientDialog, { clientId: 'acme', onclose: vi.fn() });
  expect(language().value).toBe('de');
  await fireEvent.change(language(), { target: { value: 'en' } });
  await fireEvent.click(saveButton());
  await vi.waitFor(() => expect(stored().clients[0]).not.toHaveProperty('invoiceLanguage'));
});
