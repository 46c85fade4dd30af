// The settings dialog's tabs, in the order of its tab list.

import type { SettingsTab } from '../ui-state.svelte';

export const settingsTabs: readonly { id: SettingsTab; title: string }[] = [{ id: 'general', title: 'General' }];
