// @vitest-environment jsdom
// Opening the window over a stored document that holds values no view can show: it ends
// either on the document without them or on the load-error page, never on "Opening your
// data…" and never showing NaN.
import { fireEvent, screen } from '@testing-library/svelte';
import { afterEach, beforeEach, expect, it, vi } from 'vitest';
import { at, workStore } from '../core/fixtures/work-store';
import type { Store } from '../core/document/store-types';
import { toStoredText } from '../core/document/stored-text';
import { installFakeHost, uninstallFakeHost } from '../platform/fake-host';
import { storageKey, stored } from './test-window';
// Compiled once while the file loads, so that each test's fresh copy of the views only runs them.
import './App.svelte';

const opening = 'Opening your data…';
const pastDates = 8.64e15 + 1;

let unmount = () => {};

/** A document with two entries this morning, stored as the text `edit` makes of it. */
function storedWith(edit: (value: Store) => unknown): string {
  const store = workStore();
  store.settings.didOnboard = true;
  store.entries = [
    { id: 'kept', projectId: 'web', start: at('2026-03-12T08:00'), end: at('2026-03-12T09:30'), notes: 'Kept work' },
    { id: 'odd', projectId: 'web', start: at('2026-03-12T10:00'), end: at('2026-03-12T11:00'), notes: 'Odd work' },
  ];
  const value = JSON.parse(toStoredText(store));
  edit(value);
  // JSON has no infinity; a number past its range reads as one.
  return JSON.stringify(value).replace('"INFINITY"', '1e309');
}

/** The main window on fresh modules, as a plain browser page over the stored text, once it has opened. */
async function openMainWindow(text: string) {
  localStorage.setItem(storageKey, text);
  vi.resetModules();
  // Rendered with the same fresh copy of Svelte that the views use.
  const { render } = await import('@testing-library/svelte');
  const { flushSync } = await import('svelte');
  const { default: App } = await import('./App.svelte');
  const { ui } = await import('./state/ui.svelte');
  unmount = render(App).unmount;
  // The start the page began: it ends once the views have drawn the document, or failed to.
  await ui.init();
  flushSync();
  expect(document.body.textContent).not.toContain(opening);
  return { ui, text: document.body.textContent ?? '' };
}

beforeEach(() => {
  vi.useFakeTimers({ toFake: ['Date'] });
  vi.setSystemTime(at('2026-03-12T12:00'));
});

afterEach(() => {
  unmount();
  localStorage.clear();
  vi.doUnmock('../core/dates');
  vi.useRealTimers();
});

it.each<[string, (value: Store) => unknown]>([
  ['ends at 1e300', (value) => (value.entries[1].end = 1e300)],
  ['ends after the last date', (value) => (value.entries[1].end = pastDates)],
  ['ends before the first date', (value) => (value.entries[1].end = -pastDates)],
  ['ends at infinity', (value) => ((value.entries[1] as { end: unknown }).end = 'INFINITY')],
  ['starts at a text', (value) => ((value.entries[1] as { start: unknown }).start = '2026-03-12T10:00')],
])('opens without an entry on no invoice that %s', async (_, edit) => {
  const { ui, text } = await openMainWindow(storedWith(edit));
  expect(text).toContain('Kept work');
  expect(text).not.toContain('Odd work');
  expect(text).not.toContain('NaN');
  // The document is written back without it.
  await ui.flush();
  expect(stored().entries.map((entry) => entry.id)).toEqual(['kept']);
});

it.each<[string, (value: Store) => unknown, string]>([
  [
    'a billed entry that ends at 1e300',
    (value) => Object.assign(value.entries[1], { end: 1e300, invoiceId: 'inv', billedRateCents: 9000 }),
    `The data file is damaged (entry starting ${new Date(at('2026-03-12T10:00')).toISOString()}: the end is not a valid time). Replace it with a copy from the Backups folder, then try again.`,
  ],
  [
    'a client rate of 1e309',
    (value) => ((value.clients[0] as { hourlyRateCents: unknown }).hourlyRateCents = 'INFINITY'),
    'The data file is damaged (client "Acme": the hourly rate is not a whole number of cents). Replace it with a copy from the Backups folder, then try again.',
  ],
])('shows the load error for %s, and writes nothing', async (_, edit, message) => {
  const storedText = storedWith(edit);
  expect((await openMainWindow(storedText)).text).toContain(message);
  expect(screen.getByRole('heading').textContent).toBe("Ombravel couldn't open your data");
  expect(localStorage.getItem(storageKey)).toBe(storedText);
});

it('shows the load error when the views fail to draw the document, and draws it on Try Again', async () => {
  vi.doMock('../core/dates', async (original) => {
    const dates = await original<typeof import('../core/dates')>();
    const failOnce = vi.fn(dates.formatTime).mockImplementationOnce(() => {
      throw new RangeError('Invalid time value');
    });
    return { ...dates, formatTime: failOnce };
  });
  const { ui, text } = await openMainWindow(storedWith(() => {}));
  expect(text).toContain("Couldn't open your data: Invalid time value");

  await fireEvent.click(screen.getByRole('button', { name: 'Try Again' }));
  await ui.init();
  expect(document.body.textContent).toContain('Kept work');
});

it('a main window on the load error has the host start the panel all the same, so that the panel answers a quit', async () => {
  const storedText = storedWith((value) => ((value.clients[0] as { hourlyRateCents: unknown }).hourlyRateCents = 'INFINITY'));
  // The earlier windows' first frames go by before this one has a host to tell.
  await new Promise((resolve) => requestAnimationFrame(() => setTimeout(resolve)));
  const host = installFakeHost({ start_panel: () => null }, { store: storedText });
  try {
    const { text } = await openMainWindow(storedText);
    expect(text).toContain("Ombravel couldn't open your data");
    expect(host.commands).toContain('start_panel');
  } finally {
    uninstallFakeHost();
  }
});
