// The update status of the main window: checks for a newer Ombravel, and installs it.

import { hasHost, invoke } from '../../platform/host';
import type { UpdateSource } from '../../core/host-commands';
import { checkForUpdate, startUpdates, type UpdateContext, type UpdateState } from '../../core/settings/updates';
import { ui } from './ui.svelte';

class Updates {
  /** Without the program there is nothing to update, which is what the status says. */
  state: UpdateState = $state(hasHost() ? { status: 'idle' } : { status: 'none' });

  /** Asked once: it is a setting of the program's build. */
  #source?: Promise<UpdateSource>;

  /** At start: says how this copy is updated and, with `check`, looks for an update. */
  start(check: boolean): Promise<void> {
    return startUpdates(this.#context(), check);
  }

  /** Looks for an update; with `install`, installs one that is found and restarts. */
  check(install: boolean): Promise<void> {
    return checkForUpdate(this.#context(), install);
  }

  #context(): UpdateContext {
    return {
      standalone: !hasHost(),
      source: () => (this.#source ??= invoke('update_source')),
      check: () => invoke('update_check'),
      flush: () => ui.flush(),
      install: () => invoke('update_install').then(() => undefined),
      relaunch: () => invoke('relaunch').then(() => undefined),
      show: (state) => (this.state = state),
    };
  }
}

export const updates = new Updates();
