// @vitest-environment jsdom
import { fireEvent, render, screen } from '@testing-library/svelte';
import { afterEach, expect, it } from 'vitest';
import { formatTime } from '../../core/dates';
import { entry, HOUR, MINUTE, workStore } from '../../core/fixtures/work-store';
import { showDocument, stored } from '../test-window';
import { activity } from '../state/activity.svelte';
import AwayBanner from './AwayBanner.svelte';
import NudgeBanner from './NudgeBanner.svelte';

const since = Date.now() - 10 * MINUTE;

afterEach(() => {
  activity.reminders.state = undefined;
  localStorage.clear();
});

const options = () => [...document.querySelectorAll('option')].map((option) => [option.value, option.textContent]);

it.each([
  ['the proposed project', 'web', 'web'],
  ['else the project of the latest entry', undefined, 'logo'],
])('the nudge offers to start from when the work began, with %s chosen', async (_, projectId, chosen) => {
  const store = workStore();
  store.entries = [entry('logo', '2026-03-09T09:00', '2026-03-09T10:00')];
  store.projects.push({ id: 'lone', clientId: 'gone', name: 'Alone', colorHex: '#4F7CFF', isArchived: false });
  await showDocument(store);
  activity.reminders.state = { since, projectId };
  render(NudgeBanner);
  expect(screen.getByRole('alert').textContent).toBe(`Working since ${formatTime(since)}, not tracked`);
  expect(options()).toEqual([
    ['lone', 'Alone'],
    ['logo', 'Logo · Beta'],
    ['web', 'Website · Acme'],
  ]);
  expect((screen.getByRole('combobox', { name: 'Project to start' }) as HTMLSelectElement).value).toBe(chosen);

  await fireEvent.click(screen.getByRole('button', { name: `Start from ${formatTime(since)}` }));
  expect(stored().entries.at(-1)).toMatchObject({ projectId: chosen, start: since });
  expect(screen.queryByRole('alert')).toBeNull();
});

it.each([
  ['the nudge is down', undefined, () => {}],
  ['a timer runs', since, (store: ReturnType<typeof workStore>) => store.entries.push(entry('web', '2026-03-09T09:00'))],
  ['every project is archived', since, (store: ReturnType<typeof workStore>) => store.projects.forEach((project) => (project.isArchived = true))],
])('no nudge banner while %s', async (_, raisedSince, change) => {
  const store = workStore();
  change(store);
  await showDocument(store);
  activity.reminders.state = raisedSince === undefined ? { suggested: 'web' } : { since: raisedSince };
  render(NudgeBanner);
  expect(screen.queryByRole('region')).toBeNull();
});

it('the compact away banner keeps the away time in the entry', async () => {
  const store = workStore();
  const start = Date.now() - 2 * HOUR;
  store.entries = [{ id: 'run', projectId: 'web', start, notes: '' }];
  store.timer = { away: [{ start: start + HOUR, end: start + HOUR + 30 * MINUTE }] };
  await showDocument(store);
  render(AwayBanner, { compact: true });
  expect(screen.getByText('No activity for 0:30. Keep it?')).toBeTruthy();
  expect(screen.getByRole('button', { name: 'Discard' }).title).toBe(`Remove the away time from this entry (first away at ${formatTime(start + HOUR)})`);
  await fireEvent.click(screen.getByRole('button', { name: 'Keep' }));
  expect(stored().timer?.away).toEqual([]);
  expect(stored().entries).toEqual([{ id: 'run', projectId: 'web', start, notes: '' }]);
  expect(screen.queryByRole('button', { name: 'Keep' })).toBeNull();
});
