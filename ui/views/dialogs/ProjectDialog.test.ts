// @vitest-environment jsdom
import { fireEvent, render, screen } from '@testing-library/svelte';
import { beforeAll, describe, expect, it, vi } from 'vitest';
import { billed, entry, workStore } from '../../core/fixtures/work-store';
import type { Store } from '../../core/document/store-types';
import { showDocument, stored, supportModalDialogs } from '../test-window';
import ProjectDialog from './ProjectDialog.svelte';

beforeAll(supportModalDialogs);

async function openDialog(store: Store, projectId?: string) {
  const ui = await showDocument(store);
  const onclose = vi.fn();
  render(ProjectDialog, { projectId, onclose });
  return { ui, onclose };
}

const field = (name: string) => screen.getByLabelText(name) as HTMLInputElement;
const type = (name: string, value: string) => fireEvent.input(field(name), { target: { value } });
const messages = () => [...document.querySelectorAll('.message')].map((line) => line.textContent).filter(Boolean);
const saveButton = () => screen.getByRole('button', { name: 'Save' }) as HTMLButtonElement;

it.each<[string, string, string]>([
  ['Rate override', '-5', 'Enter a number like 120 or 120.50'],
  ['Budget (hours)', '0.4', 'Enter whole hours, at least 1'],
])('with %s %j shows the reason beside the field and cannot be saved', async (label, value, reason) => {
  await openDialog(workStore());
  await type('Name', 'Mobile app');
  await type(label, value);
  expect(messages()).toEqual([reason]);
  expect(saveButton().disabled).toBe(true);
});

it('proposes the next palette colour and the first client by name, and saves a budget in whole hours', async () => {
  await openDialog(workStore());
  expect((screen.getByRole('radio', { name: 'Pink' }) as HTMLInputElement).checked).toBe(true);
  expect(field('Client').value).toBe('acme');
  await type('Name', ' Mobile app ');
  await type('Budget (hours)', '1.5');
  await fireEvent.click(saveButton());
  await vi.waitFor(() =>
    expect(stored().projects[3]).toMatchObject({ name: 'Mobile app', clientId: 'acme', colorHex: '#FF8FB0', budgetHours: 2 }),
  );
});

it('without clients only asks for one', async () => {
  const store = workStore();
  store.clients = [];
  await openDialog(store);
  expect(screen.getByText('Add a client first.')).toBeTruthy();
  expect(screen.queryByLabelText('Name')).toBeNull();
});

describe('removal', () => {
  it.each<[string, () => Store, string, string, string]>([
    ['one entry', () => withEntries(entry('web', '2026-03-09T09:00', '2026-03-09T10:00')), 'This deletes its 1 time entry.', 'Delete Project', 'Website deleted'],
    ['no entries', () => withEntries(), 'This deletes its 0 time entries.', 'Delete Project', 'Website deleted'],
    [
      'invoiced time',
      () => withEntries(billed('web', '2026-03-09T09:00', '2026-03-09T10:00')),
      'It has invoiced time, so it will be archived instead of deleted to keep your invoices intact.',
      'Archive Project',
      'Website archived',
    ],
  ])('of a project with %s explains itself, confirms and tells what happened', async (_, store, note, confirm, toast) => {
    const { ui, onclose } = await openDialog(store(), 'web');
    await fireEvent.click(screen.getByRole('button', { name: 'Delete…' }));
    expect(screen.getByText(note)).toBeTruthy();
    await fireEvent.click(screen.getByRole('button', { name: confirm }));
    await vi.waitFor(() => expect(onclose).toHaveBeenCalled());
    expect(ui.notices.toast).toBe(toast);
  });

  it('is not offered for an archived project with invoiced time', async () => {
    const store = withEntries(billed('old', '2026-03-09T09:00', '2026-03-09T10:00'));
    await openDialog(store, 'old');
    expect(screen.queryByRole('button', { name: 'Delete…' })).toBeNull();
  });
});

function withEntries(...entries: Store['entries']): Store {
  const store = workStore();
  store.entries = entries;
  return store;
}
