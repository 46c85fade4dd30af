// The update status of the main window: checks for a newer Ombravel, and installs it.

import { hasHost, invoke } from '../core/host';
import { checkForUpdate, type UpdateState } from '../core/settings/updates';
import { ui } from './ui-state.svelte';

class Updates {
  /** Without the program there is nothing to update, which is what the status says. */
  state: UpdateState = $state(hasHost() ? { status: 'idle' } : { status: 'none' });

  /** Looks for an update; with `install`, installs one that is found and restarts. */
  check(install: boolean): Promise<void> {
    return checkForUpdate(
      {
        standalone: !hasHost(),
        check: () => invoke('update_check'),
        flush: () => ui.flush(),
        install: () => invoke('update_install').then(() => undefined),
        relaunch: () => invoke('relaunch').then(() => undefined),
        show: (state) => (this.state = state),
      },
      install,
    );
  }
}

export const updates = new Updates();
