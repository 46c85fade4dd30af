// The global timer shortcut of the main window: registered as the setting says, at start
// and whenever the setting changes; each press runs the timer shortcut's action.

import { hasHost, invoke, listen } from '../core/host';
import { applyShortcut } from '../core/settings/shortcut';
import { timerShortcut } from './timer-actions';
import { ui } from './ui-state.svelte';

class TimerShortcut {
  /** Why the shortcut could not be taken; empty when it was (or is not wanted). */
  error = $state('');
  /** Registrations run one after another, so the last setting is the one that holds. */
  #queue: Promise<void> = Promise.resolve();

  #apply(wanted: boolean): Promise<void> {
    this.#queue = this.#queue.then(async () => {
      this.error = await applyShortcut({ enable: () => invoke('shortcut_enable').then(() => undefined), disable: () => invoke('shortcut_disable').then(() => undefined) }, wanted);
    });
    return this.#queue;
  }

  /** Follows the setting until the returned function is called; a plain browser has no shortcut. */
  follow(): () => void {
    if (!hasHost()) return () => undefined;
    const stopListening = listen('shortcut-pressed', () => void timerShortcut());
    const stopFollowing = $effect.root(() => {
      $effect(() => void this.#apply(ui.store.settings.hotkeyEnabled));
    });
    return () => {
      stopListening();
      stopFollowing();
    };
  }
}

export const shortcut = new TimerShortcut();
