// @vitest-environment jsdom
// The document is plain data and its records change in place; views that keep a record
// still show each change once it is saved.
import { fireEvent, render, screen } from '@testing-library/svelte';
import { expect, it } from 'vitest';
import { entry, workStore } from '../core/fixtures/work-store';
import { saveProjectFlow } from '../core/projects';
import { stopTimer } from '../core/timer';
import RunningCard from './shell/RunningCard.svelte';
import { showDocument } from './test-window';
import { timerContext } from './timer-actions';
import Timesheet from './timesheet/Timesheet.svelte';

it('the timer card, the listed row and the sidebar follow notes, a renamed project and a stop', async () => {
  const store = workStore();
  store.entries = [entry('web', new Date(Date.now() - 60_000).toISOString().slice(0, 19), undefined, { notes: 'Draft' })];
  const ui = await showDocument(store);
  render(Timesheet);
  render(RunningCard);
  const row = () => document.querySelector('[data-entry-row]')!.closest('li')!;
  const timerCard = screen.getByRole('region', { name: 'Now tracking' });
  const sidebar = screen.getByRole('region', { name: 'Running timer' });

  await fireEvent.input(screen.getByRole('textbox', { name: 'Notes' }), { target: { value: 'Landing page' } });
  expect(row().querySelector('.notes')!.textContent).toBe('Landing page');

  await saveProjectFlow(timerContext, 'web', { name: 'Web shop', clientId: 'acme', colorHex: '#4F7CFF', isArchived: false });
  ui.save(true);
  await Promise.resolve();
  expect(timerCard.querySelector('.project')!.textContent).toBe('Web shop');
  expect(sidebar.querySelector('.name')!.textContent).toBe('Web shop');
  expect(row().querySelector('.project')!.textContent).toBe('Web shop');

  stopTimer(ui.store, Date.now());
  ui.save(true);
  await Promise.resolve();
  expect(row().textContent).not.toContain('Live');
  expect(screen.queryByRole('region', { name: 'Running timer' })).toBeNull();
});
