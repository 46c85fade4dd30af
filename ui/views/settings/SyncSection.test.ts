// @vitest-environment jsdom
import { fireEvent, render, screen } from '@testing-library/svelte';
import { afterEach, expect, it, vi } from 'vitest';
import type { SyncStatus } from '../../core/host-commands';
import { notSyncing } from '../../core/settings/sync-folder';
import { installFakeHost, uninstallFakeHost } from '../../platform/fake-host';
import SyncSection from './SyncSection.svelte';

const WRONG = "This passphrase doesn't open the library in the sync folder. Enter the passphrase it was set up with.";

/** The program around the section: its sync settings, and the passphrase the folder takes. */
function installHost(start: Partial<SyncStatus> = {}) {
  let status: SyncStatus = { ...notSyncing, ...start };
  const passphrase = 'plum orchard';
  return installFakeHost({
    dialog_folder: () => '/home/ada/Sync',
    sync_status: () => status,
    sync_setup: (args) => {
      if (args.passphrase !== passphrase) throw new Error(WRONG);
      status = { ...status, folder: args.folder, device: 'aa', name: 'laptop' };
      return status;
    },
    sync_off: () => {
      status = { ...status, folder: null, device: null, name: null, peers: [] };
      return null;
    },
    sync_read: () => [],
    sync_read_own: () => null,
    sync_read_base: () => null,
    sync_write: () => null,
    sync_write_base: () => null,
    sync_merged: () => null,
    read_logo: () => null,
  });
}

afterEach(uninstallFakeHost);

const text = () => document.querySelector('section')!.textContent!.replace(/\s+/g, ' ').trim();

async function typePassphrases(first: string, second: string) {
  await fireEvent.input(screen.getByLabelText('Sync passphrase'), { target: { value: first } });
  await fireEvent.input(screen.getByLabelText('Repeat the passphrase'), { target: { value: second } });
  await fireEvent.click(screen.getByRole('button', { name: 'Start Syncing' }));
}

it('sets up syncing with the folder chosen and the passphrase typed twice alike', async () => {
  const host = installHost();
  render(SyncSection);
  await vi.waitFor(() => expect(host.commands).toContain('sync_status'));
  await fireEvent.click(screen.getByRole('button', { name: 'Sync between computers…' }));
  await vi.waitFor(() => expect(text()).toContain('Folder: /home/ada/Sync.'));

  for (const [first, second, sentence] of [
    ['', '', 'Enter a sync passphrase.'],
    ['plum orchard', 'plum orchad', "The two passphrases don't match."],
  ]) {
    await typePassphrases(first, second);
    await vi.waitFor(() => expect(text()).toContain(sentence));
  }
  expect(host.commands).not.toContain('sync_setup');

  await typePassphrases('plum orchard at dusk', 'plum orchard at dusk');
  await vi.waitFor(() => expect(text()).toContain(WRONG));
  expect(text()).toContain('Sync between computers…');

  await fireEvent.click(screen.getByRole('button', { name: 'Sync between computers…' }));
  await vi.waitFor(() => screen.getByLabelText('Sync passphrase'));
  await typePassphrases('plum orchard', 'plum orchard');
  await vi.waitFor(() => expect(text()).toContain('Folder /home/ada/Sync This computer laptop Other computers None yet'));
  expect(host.argsOf('sync_setup')).toContainEqual({ folder: '/home/ada/Sync', passphrase: 'plum orchard' });
});

it('shows the other computers and any problem, and stops syncing leaving the folder to the host', async () => {
  const problem = "A file from desktop in the sync folder couldn't be read; its changes are not applied.";
  const host = installHost({ folder: '/home/ada/Sync', device: 'aa', name: 'laptop', peers: [{ device: 'bb', name: 'desktop', lastSeen: null }], problem });
  render(SyncSection);
  await vi.waitFor(() => expect(text()).toContain('Other computers desktop — no change yet'));
  expect(screen.getByRole('alert').textContent).toBe(problem);
  expect(text()).toContain('Not merged yet');

  await fireEvent.click(screen.getByRole('button', { name: 'Stop Syncing' }));
  await vi.waitFor(() => expect(text()).toContain('Sync between computers…'));
  expect(host.commands).toContain('sync_off');
});
