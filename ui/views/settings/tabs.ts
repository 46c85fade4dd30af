// The settings dialog's tabs, in the order of its tab list.

import type { SettingsTab } from '../state/ui.svelte';

export const settingsTabs: readonly { id: SettingsTab; title: string }[] = [
  { id: 'business', title: 'Business' },
  { id: 'invoices', title: 'Invoices' },
  { id: 'templates', title: 'Templates' },
  { id: 'tracking', title: 'Tracking' },
  { id: 'permissions', title: 'Permissions' },
  { id: 'general', title: 'General' },
];
