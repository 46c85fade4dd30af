// @vitest-environment jsdom
import { fireEvent, render, screen } from '@testing-library/svelte';
import { expect, it } from 'vitest';
import { formatTime } from '../../core/dates';
import { HOUR, MINUTE, workStore } from '../../core/fixtures/work-store';
import type { Store } from '../../core/document/store-types';
import { showDocument } from '../test-window';
import LongRunningWarning from './LongRunningWarning.svelte';

/** "web" running for the given hours, with away time from its third hour when asked for. */
function running(hours: number, away = false): { store: Store; start: number } {
  const store = workStore();
  const start = Date.now() - hours * HOUR;
  store.entries = [{ id: 'run', projectId: 'web', start, notes: '' }];
  if (away) store.timer = { away: [{ start: start + 2 * HOUR, end: start + 2 * HOUR + 30 * MINUTE }] };
  return { store, start };
}

const options = () => [...document.querySelectorAll('option')].map((option) => option.textContent);

it('stays hidden before 10 hours', async () => {
  await showDocument(running(9.9).store);
  render(LongRunningWarning);
  expect(screen.queryByRole('combobox')).toBeNull();
});

it('offers to stop when the computer slept, 1 to 8 hours after the start, or now', async () => {
  const { store, start } = running(11, true);
  await showDocument(store);
  render(LongRunningWarning);
  expect(screen.getByText('Running a long time — forgot to stop?')).toBeTruthy();
  expect(options()).toEqual([
    'Stop at…',
    `When the computer slept (${formatTime(start + 2 * HOUR)})`,
    ...[1, 2, 4, 8].map((hours) => `${hours} h after start (${formatTime(start + hours * HOUR)})`),
    'Now',
  ]);
});

it('in its narrow form stops at the chosen time without a question', async () => {
  const { store, start } = running(11);
  const ui = await showDocument(store);
  render(LongRunningWarning, { compact: true });
  expect(screen.getByText('Forgot to stop?')).toBeTruthy();
  const selector = screen.getByRole('combobox', { name: 'Stop at' }) as HTMLSelectElement;
  await fireEvent.change(selector, { target: { value: '1' } });
  expect(ui.store.entries[0].end).toBe(start + 2 * HOUR);
  expect(screen.queryByRole('combobox')).toBeNull();
});
