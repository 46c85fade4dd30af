// @vitest-environment jsdom
import { afterEach, beforeEach, expect, it, vi } from 'vitest';
import type { WindowLabel } from '../../core/host-commands';
import { defaultStore } from '../../core/document/store';
import type { Store } from '../../core/document/store-types';
import { toStoredText } from '../../core/document/stored-text';
import { installFakeHost, uninstallFakeHost } from '../../platform/fake-host';

let saveFailure = '';

/**
 * The native program as a window sees it: the store file as a text with a revision,
 * whose writes fail with `saveFailure` while it is set.
 */
function installHost(label: WindowLabel, json: string = toStoredText(defaultStore())) {
  saveFailure = '';
  return installFakeHost(
    {
      set_store: (args, host) => {
        if (saveFailure) throw new Error(saveFailure);
        return host.writeStore(args);
      },
      quit_ready: () => null,
    },
    { label, store: json },
  );
}

/** A window's state on fresh modules, so that no earlier test's listeners remain. */
async function openWindow(...repairs: ((store: Store) => boolean)[]) {
  vi.resetModules();
  const { UiState } = await import('./ui.svelte');
  return new UiState(repairs);
}

const settle = () => vi.advanceTimersByTimeAsync(0);

beforeEach(() => {
  vi.useFakeTimers();
});

afterEach(() => {
  vi.useRealTimers();
  uninstallFakeHost();
  delete (document as { visibilityState?: unknown }).visibilityState;
});

it('shows the document only once it is loaded and repaired, and saves the repair', async () => {
  const host = installHost('main');
  const ui = await openWindow((store) => {
    store.profile.name = 'Repaired';
    return true;
  });
  expect(ui.ready).toBe(false);

  await ui.init();
  expect(ui.ready).toBe(true);
  expect(ui.store.profile.name).toBe('Repaired');
  await vi.advanceTimersByTimeAsync(250);
  expect(host.stored().profile.name).toBe('Repaired');
});

it('saves typing once it pauses for 250 ms, and discrete actions at once', async () => {
  const host = installHost('main');
  const ui = await openWindow();
  await ui.init();

  for (const name of ['A', 'Ac', 'Acme']) {
    ui.store.profile.name = name;
    ui.save();
    await vi.advanceTimersByTimeAsync(200);
  }
  expect(host.commands).not.toContain('set_store');
  await vi.advanceTimersByTimeAsync(50);
  expect(host.commands.filter((command) => command === 'set_store')).toHaveLength(1);
  expect(host.stored().profile.name).toBe('Acme');

  ui.store.profile.email = 'hello@acme.example';
  ui.save(true);
  await settle();
  expect(host.stored().profile.email).toBe('hello@acme.example');
});

it('an edit saves at once, typing once it pauses, and a change that answers false not at all', async () => {
  const host = installHost('main');
  const ui = await openWindow();
  await ui.init();

  expect(ui.edit((store) => (store.profile.email = 'hello@acme.example'))).toBe('hello@acme.example');
  await settle();
  expect(host.stored().profile.email).toBe('hello@acme.example');

  ui.edit((store) => void (store.profile.name = 'Acme'), { typing: true });
  await vi.advanceTimersByTimeAsync(200);
  expect(host.stored().profile.name).toBe('');
  await vi.advanceTimersByTimeAsync(50);
  expect(host.stored().profile.name).toBe('Acme');

  const commands = host.commands.length;
  expect(ui.edit(() => false)).toBe(false);
  await vi.advanceTimersByTimeAsync(250);
  expect(host.commands).toHaveLength(commands);
});

it('reloads when another window saved, but not after its own saves', async () => {
  const host = installHost('panel');
  const ui = await openWindow();
  await ui.init();
  const theirs = defaultStore();
  theirs.profile.name = 'Written by the main window';
  host.store.json = toStoredText(theirs);
  host.store.rev += 1;

  host.emit('store-changed', 'panel');
  await settle();
  expect(ui.store.profile.name).toBe('');

  host.emit('store-changed', 'main');
  await settle();
  expect(ui.store.profile.name).toBe('Written by the main window');
});

it.each([
  ['the save succeeds', ''],
  ['the save fails', 'The disk is full'],
])('on quit, saves pending typing, then tells the host it is ready, when %s', async (_, failure) => {
  const host = installHost('main');
  const ui = await openWindow();
  await ui.init();
  saveFailure = failure;

  ui.store.profile.name = 'Acme';
  ui.save();
  host.emit('quit-requested', null);
  await settle();
  expect(host.commands.slice(-2)).toEqual(['set_store', 'quit_ready']);
});

it('reads nothing while it waits to start, yet answers a quit at once', async () => {
  const host = installHost('panel');
  const ui = await openWindow();
  let needed = () => {};
  void ui.init(new Promise((resolve) => (needed = resolve)));
  host.emit('quit-requested', null);
  await settle();
  expect(host.commands).toEqual(['quit_ready']);

  needed();
  await settle();
  expect(ui.ready).toBe(true);
  expect(host.commands).toEqual(['quit_ready', 'load_store']);
});

it('moves its clock every second while shown, and not at all while hidden', async () => {
  installHost('panel');
  const ui = await openWindow();
  await ui.init();
  const shownAt = ui.clock.now;
  await vi.advanceTimersByTimeAsync(3000);
  expect(ui.clock.now - shownAt).toBe(3000);

  let visibility: DocumentVisibilityState = 'hidden';
  Object.defineProperty(document, 'visibilityState', { configurable: true, get: () => visibility });
  document.dispatchEvent(new Event('visibilitychange'));
  const hiddenAt = ui.clock.now;
  await vi.advanceTimersByTimeAsync(60_000);
  expect(ui.clock.now).toBe(hiddenAt);

  visibility = 'visible';
  document.dispatchEvent(new Event('visibilitychange'));
  expect(ui.clock.now - hiddenAt).toBe(60_000);
  await vi.advanceTimersByTimeAsync(1000);
  expect(ui.clock.now - hiddenAt).toBe(61_000);
});

it('stays on the load error without writing until the file can be read, then starts', async () => {
  const host = installHost('main', '{"version": 1,');
  const ui = await openWindow();

  await ui.init();
  expect(ui.loadError).toMatch(/^The data file is damaged \(/);
  expect(ui.ready).toBe(false);
  await vi.advanceTimersByTimeAsync(120_000);
  expect(host.commands).not.toContain('set_store');

  host.store.json = toStoredText(defaultStore());
  await ui.init();
  expect(ui.loadError).toBe('');
  expect(ui.ready).toBe(true);
});

it('shows the load error, not the views, when a repair fails', async () => {
  installHost('main');
  const ui = await openWindow(() => {
    throw new RangeError('Invalid time value');
  });
  await ui.init();
  expect(ui.loadError).toBe("Couldn't open your data: Invalid time value");
  expect(ui.ready).toBe(false);
});

it('shows one toast at a time, each for its full 3 seconds', async () => {
  installHost('main');
  const ui = await openWindow();
  ui.notices.flash('Website archived');
  await vi.advanceTimersByTimeAsync(2000);
  ui.notices.flash('Website deleted');
  await vi.advanceTimersByTimeAsync(2999);
  expect(ui.notices.toast).toBe('Website deleted');
  await vi.advanceTimersByTimeAsync(1);
  expect(ui.notices.toast).toBe('');
});

it('asks one away question at a time: flows that ask meanwhile wait for the same answer', async () => {
  installHost('main');
  const ui = await openWindow();
  const first = ui.awayQuestion.ask(1500);
  const second = ui.awayQuestion.ask(1500);
  expect(ui.awayQuestion.asked).toEqual({ seconds: 1500 });

  ui.awayQuestion.answer('discard');
  expect(await Promise.all([first, second])).toEqual(['discard', 'discard']);
  expect(ui.awayQuestion.asked).toBeUndefined();
  const next = ui.awayQuestion.ask(60);
  ui.awayQuestion.answer('keep');
  expect(await next).toBe('keep');
});
