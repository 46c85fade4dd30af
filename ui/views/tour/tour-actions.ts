// Opening and closing the welcome tour. However it closes, it has been seen: it does not
// open by itself again.

import { setSetting } from '../../core/settings/changes';
import { ui } from '../state/ui.svelte';

export function openTour(): void {
  ui.navigation.openTour();
}

export function closeTour(): void {
  ui.navigation.closeTour();
  if (ui.store.settings.didOnboard) return;
  ui.edit((store) => setSetting(store, 'didOnboard', true));
}
