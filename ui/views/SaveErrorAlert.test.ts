// @vitest-environment jsdom
import { render, screen } from '@testing-library/svelte';
import { expect, it } from 'vitest';
import SaveErrorAlert from './SaveErrorAlert.svelte';

const keepsTrying = 'Ombravel keeps trying; your changes are kept while it stays open.';

it.each([
  ["Couldn't save: The disk is full", `Not saved. Couldn't save: The disk is full. ${keepsTrying}`],
  ["Couldn't save: another window kept saving. Try again.", `Not saved. Couldn't save: another window kept saving. Try again. ${keepsTrying}`],
  ["Couldn't read your data: No such file", "Couldn't read your data: No such file."],
  ['This data was saved by a newer version of Ombravel. Update Ombravel to open it.', 'This data was saved by a newer version of Ombravel. Update Ombravel to open it.'],
  ['Is the disk full?', 'Is the disk full?'],
  ['Stop!', 'Stop!'],
])('shows %j as %j', (text, shown) => {
  render(SaveErrorAlert, { text, edge: 'bottom' });
  const alert = screen.getByRole('alert');
  expect(alert.textContent!.replace(/\s+/g, ' ').trim()).toBe(shown);
  expect(alert.querySelector('strong')?.textContent ?? null).toBe(text.startsWith("Couldn't save") ? 'Not saved.' : null);
});
