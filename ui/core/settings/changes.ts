// The settings and business details as the settings tabs change them, a field at a time.

import type { Profile, Settings, Store } from '../document/store-types';

export function setSetting<K extends keyof Settings>(store: Store, field: K, value: Settings[K]): void {
  store.settings[field] = value;
}

export function setProfileField<K extends keyof Profile>(store: Store, field: K, value: Profile[K]): void {
  store.profile[field] = value;
}
