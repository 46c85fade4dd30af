// The main window follows the sync folder: a round after the host says the folder or the
// sync settings changed, and shortly after each save of a change of the document.

import { invoke, listen } from '../platform/host';
import { FolderSync, type FolderHost } from '../core/sync-folder/folder-sync';
import type { Library } from '../core/sync-folder/library';
import { ui } from './state/ui.svelte';

/** Edits come in bursts (typing, a timer started and its project chosen): one round after them. */
const settlePause = 300;

const hostFolder: FolderHost = {
  status: () => invoke('sync_status'),
  readOwn: () => invoke('sync_read_own'),
  readBase: () => invoke('sync_read_base'),
  read: (all) => invoke('sync_read', { all }),
  write: async (text) => void (await invoke('sync_write', { text })),
  writeBase: async (text) => void (await invoke('sync_write_base', { text })),
  merged: async (peers, problem) => void (await invoke('sync_merged', { peers, problem })),
};

async function readLibrary(): Promise<Library> {
  const logo = await invoke('read_logo');
  return logo === null ? { store: ui.store } : { store: ui.store, logo };
}

async function replaceLibrary(library: Library, previous: Library): Promise<void> {
  if (JSON.stringify(library.store) !== JSON.stringify(previous.store)) {
    ui.store = library.store;
    ui.save(true);
  }
  if (library.logo === previous.logo) return;
  if (library.logo === undefined) await invoke('remove_logo');
  else await invoke('save_logo', { bytes: library.logo });
}

export const folderSync = new FolderSync(hostFolder, {
  read: readLibrary,
  replace: replaceLibrary,
  billedTwice: (billings) => void (ui.billedTwice = billings),
});

/** Starts following the folder; returns the function that stops it. */
export function followSyncFolder(): () => void {
  const round = () =>
    void folderSync.sync().catch((failure: unknown) => console.error('Syncing through the folder failed', failure));
  let pending: ReturnType<typeof setTimeout> | undefined;
  // A save of the running timer's heartbeat alone changes nothing another computer sees.
  let savedVersion = ui.version;
  const soon = () => {
    if (ui.version === savedVersion) return;
    savedVersion = ui.version;
    clearTimeout(pending);
    pending = setTimeout(round, settlePause);
  };
  const stopListening = listen('sync-folder-changed', round);
  const stopFollowing = ui.afterSaves(soon);
  round();
  return () => {
    clearTimeout(pending);
    stopListening();
    stopFollowing();
  };
}
