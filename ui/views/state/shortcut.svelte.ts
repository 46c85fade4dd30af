// The global timer shortcut of the main window: registered as the setting says, at start
// and whenever the setting changes; each press runs the timer shortcut's action.

import { hasHost, invoke, listen } from '../../platform/host';
import { applyShortcut } from '../../core/settings/shortcut';
import { timerShortcut } from '../timer-actions';
import { ui } from './ui.svelte';

const host = {
  enable: async () => void (await invoke('shortcut_enable')),
  disable: async () => void (await invoke('shortcut_disable')),
};

class TimerShortcut {
  /** Why the shortcut could not be taken; empty when it was (or is not wanted). */
  error = $state('');
  /** Registrations run one after another, so the last setting is the one that holds. */
  #queue: Promise<void> = Promise.resolve();
  /** Moves on with the setting alone, not with every change of the document. */
  #wanted = $derived(ui.store.settings.hotkeyEnabled);

  #apply(wanted: boolean): Promise<void> {
    this.#queue = this.#queue.then(async () => {
      this.error = await applyShortcut(host, wanted);
    });
    return this.#queue;
  }

  /** Follows the setting until the returned function is called; a plain browser has no shortcut. */
  follow(): () => void {
    if (!hasHost()) return () => undefined;
    const stopListening = listen('shortcut-pressed', () => void timerShortcut());
    const stopFollowing = $effect.root(() => {
      $effect(() => void this.#apply(this.#wanted));
    });
    return () => {
      stopListening();
      stopFollowing();
    };
  }
}

export const shortcut = new TimerShortcut();
