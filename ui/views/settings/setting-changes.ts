// How the settings tabs change a field: a setting is mostly a choice, saved at once; a
// business detail is mostly typed, saved once typing pauses.

import { setProfileField, setSetting } from '../../core/settings/changes';
import type { Profile, Settings } from '../../core/document/store-types';
import { ui } from '../state/ui.svelte';

export function changeSetting<K extends keyof Settings>(field: K, value: Settings[K], immediate = true): void {
  ui.edit((store) => setSetting(store, field, value), { typing: !immediate });
}

export function changeProfile<K extends keyof Profile>(field: K, value: Profile[K], immediate = false): void {
  ui.edit((store) => setProfileField(store, field, value), { typing: !immediate });
}
