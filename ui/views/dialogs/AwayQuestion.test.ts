// @vitest-environment jsdom
import { fireEvent, render, screen } from '@testing-library/svelte';
import { beforeAll, expect, it } from 'vitest';
import { defaultStore } from '../../core/document/store';
import { showDocument, supportModalDialogs } from '../test-window';
import AwayQuestion from './AwayQuestion.svelte';

beforeAll(supportModalDialogs);

/** Asks about 25 minutes and answers the way the test chooses. */
async function answered(choose: () => Promise<unknown>) {
  const ui = await showDocument(defaultStore());
  render(AwayQuestion);
  const answer = ui.awayQuestion.ask(25 * 60);
  await screen.findByRole('heading', { name: 'Keep the 0:25 away?' });
  await choose();
  return answer;
}

const sheet = () => document.querySelector('dialog')!;

it('states what away time is and that only Discard removes it', async () => {
  await answered(async () => {
    expect(screen.getByRole('dialog').textContent!.replace(/\s+/g, ' ')).toContain(
      'There was no activity while you were away from the keyboard, the computer was asleep or Ombravel was closed. Discard removes that time from the entry before it stops.',
    );
    await fireEvent.click(screen.getByRole('button', { name: 'Keep' }));
  });
  expect(document.querySelector('dialog')).toBeNull();
});

it.each<[string, () => Promise<unknown>, string]>([
  ['Keep', () => fireEvent.click(screen.getByRole('button', { name: 'Keep' })), 'keep'],
  ['Discard', () => fireEvent.click(screen.getByRole('button', { name: 'Discard' })), 'discard'],
  ['Escape', () => fireEvent(sheet(), new Event('cancel', { cancelable: true })), 'keep'],
  ['a click beside the sheet', () => fireEvent.click(sheet()), 'keep'],
])('%s answers %s', async (_, choose, answer) => {
  expect(await answered(choose)).toBe(answer);
});
