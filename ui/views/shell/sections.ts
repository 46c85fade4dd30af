// The main window's sections, in the order of the sidebar and of Ctrl+1 to Ctrl+4.

import type { Section } from '../state/ui.svelte';

export const sections: readonly { id: Section; title: string }[] = [
  { id: 'timesheet', title: 'Timesheet' },
  { id: 'clients', title: 'Clients' },
  { id: 'projects', title: 'Projects' },
  { id: 'invoices', title: 'Invoices' },
];
