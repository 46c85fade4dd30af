// @vitest-environment jsdom
import { fireEvent, render, screen } from '@testing-library/svelte';
import { beforeAll, describe, expect, it, vi } from 'vitest';
import { addDays } from '../../core/calendar';
import { formatDateField, formatTime } from '../../core/dates';
import { at, billed, entry, HOUR, workStore } from '../../core/fixtures/work-store';
import type { Entry, Store } from '../../core/store-types';
import { showDocument, stored, supportModalDialogs } from '../test-window';
import EntryDialog from './EntryDialog.svelte';

beforeAll(supportModalDialogs);

/** The dialog over a document, for the entry (a new one without an id). */
async function openDialog(store: Store, props: { entryId?: string; day?: number } = {}) {
  const ui = await showDocument(store);
  const onclose = vi.fn();
  render(EntryDialog, { ...props, onclose });
  return { ui, onclose };
}

function withEntries(...entries: Entry[]): Store {
  const store = workStore();
  store.entries = entries;
  return store;
}

const field = (name: string) => screen.getByLabelText(name) as HTMLInputElement;
const message = () => document.querySelector('.message')!.textContent;
const saveButton = () => screen.getByRole('button', { name: 'Save' }) as HTMLButtonElement;

describe('an entry being edited', () => {
  it.each<[string, Record<string, string>, string]>([
    ['no date', { Date: '' }, 'Enter a valid date.'],
    ['no end', { End: '' }, 'Enter an end time.'],
    ['the same start and end', { Start: '10:00', End: '10:00' }, 'End must be after the start.'],
  ])('with %s shows the reason in place and cannot be saved', async (_, changes, reason) => {
    await openDialog(withEntries(entry('web', '2026-03-09T09:00', '2026-03-09T10:30', { id: 'e' })), { entryId: 'e' });
    expect(message()).toBe('');
    for (const [label, value] of Object.entries(changes)) await fireEvent.input(field(label), { target: { value } });
    expect(message()).toBe(reason);
    expect(saveButton().disabled).toBe(true);
  });

  it('shows a typed time in the form of the rows once the field is left, and keeps what is no time', async () => {
    await openDialog(withEntries(entry('web', '2026-03-09T09:00', '2026-03-09T10:30', { id: 'e' })), { entryId: 'e' });
    await fireEvent.input(field('Start'), { target: { value: '8am' } });
    await fireEvent.blur(field('Start'));
    expect(field('Start').value).toBe(formatTime(at('2026-03-09T08:00')));
    await fireEvent.input(field('End'), { target: { value: 'soon' } });
    await fireEvent.blur(field('End'));
    expect(field('End').value).toBe('soon');
    expect(message().replace(/\s/gu, ' ')).toMatch(/^Enter the end as a time like .+\.$/);
  });

  it('moves a time by a quarter of an hour with Arrow Up and Down', async () => {
    await openDialog(withEntries(entry('web', '2026-03-09T09:00', '2026-03-09T10:30', { id: 'e' })), { entryId: 'e' });
    await fireEvent.keyDown(field('Start'), { key: 'ArrowDown' });
    expect(field('Start').value).toBe(formatTime(at('2026-03-09T08:45')));
    await fireEvent.keyDown(field('End'), { key: 'ArrowUp' });
    await fireEvent.keyDown(field('End'), { key: 'ArrowUp' });
    expect(field('End').value).toBe(formatTime(at('2026-03-09T11:00')));
  });

  it('whose project is gone asks for one', async () => {
    await openDialog(withEntries(entry('gone', '2026-03-09T09:00', '2026-03-09T10:30', { id: 'e' })), { entryId: 'e' });
    expect(message()).toBe('Choose a project.');
    await fireEvent.change(field('Project'), { target: { value: 'logo' } });
    expect(message()).toBe('');
  });

  it('saves the fields and closes; an end before the start crosses midnight', async () => {
    const { onclose } = await openDialog(withEntries(entry('web', '2026-03-09T09:00', '2026-03-09T10:30', { id: 'e' })), {
      entryId: 'e',
    });
    await fireEvent.change(field('Project'), { target: { value: 'logo' } });
    await fireEvent.input(field('Start'), { target: { value: '23:00' } });
    await fireEvent.input(field('End'), { target: { value: '01:00' } });
    await fireEvent.input(field('Notes'), { target: { value: 'Night shift' } });
    await fireEvent.click(saveButton());
    await vi.waitFor(() => expect(stored().entries).toMatchObject([{ projectId: 'logo', start: at('2026-03-09T23:00'), end: at('2026-03-10T01:00'), notes: 'Night shift' }]));
    expect(onclose).toHaveBeenCalled();
  });

  it('is deleted only after "Delete…" turned into "Delete Entry"', async () => {
    const { ui, onclose } = await openDialog(withEntries(entry('web', '2026-03-09T09:00', '2026-03-09T10:30', { id: 'e' })), {
      entryId: 'e',
    });
    await fireEvent.click(screen.getByRole('button', { name: 'Delete…' }));
    expect(ui.store.entries).toHaveLength(1);
    await fireEvent.click(screen.getByRole('button', { name: 'Delete Entry' }));
    expect(ui.store.entries).toEqual([]);
    expect(onclose).toHaveBeenCalled();
  });

  it('on an invoice is shown locked: every field disabled, nothing to save or delete, only Close', async () => {
    await openDialog(withEntries({ ...billed('web', '2026-03-09T09:00', '2026-03-09T10:30'), id: 'e' }), { entryId: 'e' });
    expect(screen.getByText("On an invoice, so it's locked. Delete the invoice to release it.")).toBeTruthy();
    for (const label of ['Project', 'Date', 'Start', 'End', 'Notes']) expect(field(label).disabled).toBe(true);
    expect(screen.getAllByRole('button').map((button) => button.textContent)).toEqual(['Close']);
  });
});

describe('a running entry', () => {
  it('shows "Running" for its end, and takes the end when it is stopped elsewhere meanwhile', async () => {
    const { ui } = await openDialog(withEntries(entry('web', '2026-03-09T09:00', undefined, { id: 'e' })), { entryId: 'e' });
    expect(screen.getByLabelText('End').textContent).toBe('Running');
    ui.store.entries[0].end = at('2026-03-09T11:45');
    ui.save();
    await vi.waitFor(() => expect(field('End').value).toBe(formatTime(at('2026-03-09T11:45'))));
  });

  it('cannot start in the future', async () => {
    const started = Date.now() - 2 * HOUR;
    await openDialog(withEntries({ id: 'e', projectId: 'web', start: started, notes: '' }), { entryId: 'e' });
    await fireEvent.input(field('Date'), { target: { value: formatDateField(addDays(started, 1)) } });
    expect(message()).toBe("Start can't be in the future.");
  });
});

describe('a new entry', () => {
  it('starts at 09:00 of its day for an hour on the project used last, its times shown as the rows show them', async () => {
    await openDialog(withEntries(entry('logo', '2026-03-05T09:00', '2026-03-05T10:00')), { day: at('2026-03-09T15:00') });
    expect(screen.getByRole('heading').textContent).toBe('New Entry');
    expect([field('Project'), field('Date'), field('Start'), field('End'), field('Notes')].map((input) => input.value)).toEqual([
      'logo',
      '2026-03-09',
      formatTime(at('2026-03-09T09:00')),
      formatTime(at('2026-03-09T10:00')),
      '',
    ]);
  });

  it('without projects asks for a client and a project first', async () => {
    const store = workStore();
    store.projects = [];
    await openDialog(store);
    expect(screen.getByText('Add a client and a project first.')).toBeTruthy();
    expect(screen.queryByRole('button', { name: 'Save' })).toBeNull();
  });
});
