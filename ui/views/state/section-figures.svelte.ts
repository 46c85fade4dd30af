// The figures of the Clients and Projects sections, worked out when the document changes
// rather than each time a section is drawn: over tens of thousands of entries that work is
// most of the cost of switching to a section.

import { finishedSecondsByProject, unbilledByClient } from '../../core/figures';
import { ui } from './ui.svelte';

class SectionFigures {
  readonly unbilledByClient = $derived(unbilledByClient(ui.store));
  readonly finishedByProject = $derived(finishedSecondsByProject(ui.store));
  readonly running = $derived(ui.snapshot(ui.running));
}

export const sectionFigures = new SectionFigures();
