// Opening and closing the welcome tour. However it closes, it has been seen: it does not
// open by itself again.

import { ui } from '../ui-state.svelte';

export function openTour(): void {
  ui.tourOpen = true;
}

export function closeTour(): void {
  ui.tourOpen = false;
  if (ui.store.settings.didOnboard) return;
  ui.store.settings.didOnboard = true;
  ui.save(true);
}
