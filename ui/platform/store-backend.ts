// Where a window reads and writes the document: the native host, or the browser's
// storage when the interface runs in a plain browser.

import { demoKey, demoStorage, isDemo } from './demo-mode';
import { hasHost, invoke, listen, windowLabel } from './host';
import { staleWrite, type StoreBackend } from '../core/document/backend';
import type { WindowLabel } from '../core/host-commands';

/**
 * The document file kept by the host; it announces every write with the writer's label.
 * While a window writes nothing but a new heartbeat (the main window, once a minute), it
 * says so to the other window, which then leaves that write alone: no view shows the
 * heartbeat, and its own next write catches up with the revision as after any other.
 */
export function hostBackend(label: WindowLabel): StoreBackend {
  const heartbeats = new BroadcastChannel('ombravel-heartbeat');
  let otherBeating = false;
  heartbeats.onmessage = (event) => (otherBeating = event.data === 'writing');
  return {
    load: () => invoke('load_store'),
    async save(json, baseRev, heartbeatOnly = false) {
      if (!heartbeatOnly) return invoke('set_store', { json, baseRev });
      // The host announces the write before it answers, so the other window hears of it in between.
      heartbeats.postMessage('writing');
      try {
        return await invoke('set_store', { json, baseRev });
      } finally {
        heartbeats.postMessage('written');
      }
    },
    watch: (onOtherSave) =>
      listen('store-changed', (writer) => {
        if (writer !== label && !otherBeating) onOtherSave();
      }),
  };
}

/**
 * The document kept in a browser storage area under `key`, shared by the tabs of one
 * origin. Each tab numbers the texts it has seen, and a write fails as stale when
 * the stored text is no longer the one this tab last read or wrote: without that, two
 * tabs saving one after the other would silently drop the first tab's changes.
 *
 * The check and the write run in one go, but another tab's write reaches this tab a
 * moment later (the browser copies the storage to each tab's process), so two writes
 * within that moment can still overwrite each other.
 */
export function storageBackend(storage: Storage, key: string): StoreBackend {
  let rev = 0;
  let seen: string | null = null;

  return {
    async load() {
      const json = storage.getItem(key) ?? '';
      if (json !== seen) {
        seen = json;
        rev += 1;
      }
      return { rev, json };
    },
    async save(json, baseRev) {
      if (baseRev !== rev || (storage.getItem(key) ?? '') !== seen) throw staleWrite();
      storage.setItem(key, json);
      seen = json;
      return (rev += 1);
    },
    watch(onOtherSave) {
      // The browser tells every tab except the one that wrote.
      const listener = (event: StorageEvent) => {
        if (event.storageArea === storage && event.key === key) onOtherSave();
      };
      window.addEventListener('storage', listener);
      return () => window.removeEventListener('storage', listener);
    },
  };
}

/** The key of the standalone document in the browser's local storage. */
const standaloneKey = 'ombravel-store';

/**
 * This window's backend: the host's file inside the program, local storage in a plain
 * browser, and the page's session storage in the demonstration mode.
 */
export function windowBackend(): StoreBackend {
  if (hasHost()) return hostBackend(windowLabel());
  return isDemo() ? storageBackend(demoStorage(), demoKey) : storageBackend(localStorage, standaloneKey);
}
