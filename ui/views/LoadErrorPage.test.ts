// @vitest-environment jsdom
import { fireEvent, render, screen } from '@testing-library/svelte';
import { expect, it, vi } from 'vitest';
import LoadErrorPage from './LoadErrorPage.svelte';

const message = "Couldn't read your data: Permission denied";

it('says what failed and where the daily copies are', () => {
  render(LoadErrorPage, { message, onRetry: () => {} });
  expect(screen.getByRole('heading').textContent).toBe("Ombravel couldn't open your data");
  expect(screen.getByText(message)).toBeTruthy();
  expect(
    screen.getByText(
      "Nothing was changed. If another program is using the file (a sync or antivirus tool), wait a moment and try again. Daily copies are in the Backups folder next to store.json in Ombravel's data folder.",
      { normalizer: (text) => text.replace(/\s+/g, ' ').trim() },
    ),
  ).toBeTruthy();
});

it('tries again from its button and whenever the window gains focus', async () => {
  const onRetry = vi.fn();
  render(LoadErrorPage, { message, onRetry });
  await fireEvent.click(screen.getByRole('button', { name: 'Try Again' }));
  await fireEvent.focus(window);
  expect(onRetry).toHaveBeenCalledTimes(2);
});
