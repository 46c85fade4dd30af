// @vitest-environment jsdom
import { fireEvent, render, screen } from '@testing-library/svelte';
import { afterEach, beforeEach, expect, it, vi } from 'vitest';
import type { ApiInfo } from '../../core/host-commands';
import { installFakeHost, uninstallFakeHost } from '../../platform/fake-host';
import LocalApiSection from './LocalApiSection.svelte';

const TOKEN = 'ab'.repeat(32);

/** The program around the section: its API configuration, the commands it got, and failures to give. */
function installHost(start: Partial<ApiInfo> = {}) {
  const host = {
    info: { enabled: false, port: 47821, token: '', listening: false, error: null, ...start } as ApiInfo,
    failure: '',
  };
  const failIfTold = () => {
    if (host.failure) throw new Error(host.failure);
  };
  const fake = installFakeHost({
    api_info: () => host.info,
    api_configure: (args) => {
      failIfTold();
      const token = host.info.token || (args.enabled ? TOKEN : '');
      return (host.info = { ...host.info, enabled: args.enabled, port: args.port, token, listening: args.enabled });
    },
    api_new_token: () => (failIfTold(), (host.info = { ...host.info, token: 'cd'.repeat(32) })),
    open_address: () => (failIfTold(), null),
  });
  return Object.assign(host, { calls: () => fake.calls.map(({ command, args }) => [command, args]) });
}

async function show() {
  render(LocalApiSection);
  await vi.waitFor(() => expect(errorLine().textContent).toBe(''));
  await settle();
}

const settle = () => vi.advanceTimersByTimeAsync(0);
const errorLine = () => document.querySelector('.message')!;
const allowSwitch = () => screen.getByRole('switch', { name: 'Allow other apps' }) as HTMLInputElement;
const portField = () => screen.getByLabelText('Port') as HTMLInputElement;
const button = (name: string) => screen.getByRole('button', { name });
const buttonNames = () => screen.queryAllByRole('button').map((element) => element.textContent!.trim());
const text = () => document.querySelector('section')!.textContent!.replace(/\s+/g, ' ').trim();

async function click(name: string) {
  await fireEvent.click(button(name));
  await settle();
}

async function typePort(value: string) {
  await fireEvent.input(portField(), { target: { value } });
}

beforeEach(() => {
  vi.useFakeTimers({ toFake: ['setTimeout', 'clearTimeout', 'Date'] });
  Object.defineProperty(navigator, 'clipboard', { value: { writeText: vi.fn(async () => undefined) }, configurable: true });
});

afterEach(() => {
  vi.useRealTimers();
  uninstallFakeHost();
});

it('outside the program offers nothing to switch on', async () => {
  render(LocalApiSection);
  expect(allowSwitch().disabled).toBe(true);
  expect(text()).toBe('Local API Allow other apps Desktop app only');
});

it('shows the configured port, and switching on with it shows the address, the token and the help', async () => {
  const host = installHost({ port: 50123 });
  await show();
  expect(host.calls()).toEqual([['api_info', {}]]);
  expect(text()).toBe(
    'Local API Allow other apps Lets other apps on this computer start and stop your timer and see what is running. Nothing leaves this computer.',
  );
  expect(allowSwitch().checked).toBe(false);

  await fireEvent.click(allowSwitch());
  await settle();
  expect(host.calls().at(-1)).toEqual(['api_configure', { enabled: true, port: 50123 }]);
  expect(allowSwitch().checked).toBe(true);
  expect(portField().value).toBe('50123');
  expect(text()).toBe(
    'Local API Allow other apps Lets other apps on this computer start and stop your timer and see what is running. Nothing leaves this computer. ' +
      'Address http://127.0.0.1:50123 Copy Listening ' +
      `Port Token ${'•'.repeat(24)} Reveal Copy Regenerate… ` +
      'Paste the address and the token into the other app. Anyone with the token can start and stop your timer. How to use it',
  );
  expect(screen.getByRole('link', { name: 'How to use it' }).getAttribute('href')).toMatch(/^https:\/\//);
  expect(buttonNames()).not.toContain('Use This Port');
});

it.each([
  ['the listener failed', { listening: false, error: 'Port 47821 is in use by another program.' }, 'Port 47821 is in use by another program.', true],
  ['the listener is off without a reason', { listening: false, error: null }, 'Not listening', true],
  ['the listener runs', { listening: true, error: null }, 'Listening', false],
])('when %s the status reads as it should', async (_, state, status, alarming) => {
  installHost({ enabled: true, token: TOKEN, ...state });
  await show();
  const shown = screen.getByText(status);
  expect(shown.classList.contains('off')).toBe(alarming);
});

it.each([
  ['below 1024', '1023'],
  ['above 65535', '65536'],
  ['not whole', '5000.5'],
  ['empty', ''],
])('a port %s is refused in place, and nothing is sent', async (_, typed) => {
  const host = installHost({ enabled: true, token: TOKEN, listening: true });
  await show();
  await typePort(typed);
  await click('Use This Port');
  expect(errorLine().textContent).toBe('Choose a port between 1024 and 65535.');
  await fireEvent.click(allowSwitch());
  await settle();
  expect(allowSwitch().checked).toBe(true);
  expect(host.calls()).toEqual([['api_info', {}]]);
});

it('"Use This Port" appears while the typed port differs, moves the listener there and clears an earlier error', async () => {
  const host = installHost({ enabled: true, token: TOKEN, listening: true });
  await show();
  await typePort('80');
  await click('Use This Port');
  await typePort('47821');
  expect(buttonNames()).not.toContain('Use This Port');
  await typePort('48000');
  await click('Use This Port');
  expect(host.calls().at(-1)).toEqual(['api_configure', { enabled: true, port: 48000 }]);
  expect(errorLine().textContent).toBe('');
  expect(text()).toContain('Address http://127.0.0.1:48000 Copy Listening');
  expect(buttonNames()).not.toContain('Use This Port');
});

it("a command's failure shows in the error line and the switch stays where it was", async () => {
  const host = installHost();
  await show();
  host.failure = 'Permission denied';
  await fireEvent.click(allowSwitch());
  await settle();
  expect(errorLine().textContent).toBe('Permission denied');
  expect(allowSwitch().checked).toBe(false);
});

it('reveals, hides and copies the token, each Copy reading "Copied" for 2 seconds', async () => {
  installHost({ enabled: true, token: TOKEN, listening: true });
  await show();
  await click('Reveal');
  expect(screen.getByText(TOKEN)).toBeTruthy();
  await click('Hide');
  expect(screen.queryByText(TOKEN)).toBeNull();

  const [copyAddress, copyToken] = screen.getAllByRole('button', { name: 'Copy' });
  await fireEvent.click(copyToken);
  await settle();
  await vi.advanceTimersByTimeAsync(1000);
  await fireEvent.click(copyAddress);
  await settle();
  expect(navigator.clipboard.writeText).toHaveBeenNthCalledWith(1, TOKEN);
  expect(navigator.clipboard.writeText).toHaveBeenNthCalledWith(2, 'http://127.0.0.1:47821');
  expect(buttonNames().filter((name) => name === 'Copied')).toHaveLength(2);
  await vi.advanceTimersByTimeAsync(1000);
  expect(copyToken.textContent!.trim()).toBe('Copy');
  expect(copyAddress.textContent!.trim()).toBe('Copied');
  await vi.advanceTimersByTimeAsync(1000);
  expect(copyAddress.textContent!.trim()).toBe('Copy');
});

it.each([
  ['succeeds', '', 'cd'.repeat(32), ''],
  ['fails', 'Permission denied', TOKEN, 'Permission denied'],
])('regenerating asks first, and the question closes whether the new token %s', async (_, failure, token, error) => {
  const host = installHost({ enabled: true, token: TOKEN, listening: true });
  await show();
  await click('Regenerate…');
  expect(buttonNames().slice(-2)).toEqual(['Regenerate', 'Cancel']);
  expect(text()).toMatch(/Every app using the current token stops working until you give it the new one\.$/);
  await click('Cancel');
  expect(host.calls().map(([command]) => command)).toEqual(['api_info']);

  host.failure = failure;
  await click('Regenerate…');
  await click('Regenerate');
  expect(host.calls().at(-1)).toEqual(['api_new_token', {}]);
  expect(buttonNames().at(-1)).toBe('Regenerate…');
  expect(errorLine().textContent).toBe(error);
  await click('Reveal');
  expect(screen.getByText(token)).toBeTruthy();
});

it('inside the program opens the guide in the system browser', async () => {
  const host = installHost({ enabled: true, token: TOKEN, listening: true });
  await show();
  const link = screen.getByRole('link', { name: 'How to use it' });
  await fireEvent.click(link);
  await settle();
  expect(host.calls().at(-1)).toEqual(['open_address', { address: link.getAttribute('href') }]);
});
