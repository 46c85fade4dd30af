// What a computer shares through the sync folder: its document without what belongs to
// that computer alone, and the business logo. Records are addressed by kind and id; the
// profile, the settings and the order of the templates are one record each.

import { defaultStore } from '../document/store';
import type { Settings, Store } from '../document/store-types';

/** The document and the logo, as the synced library holds them. */
export interface Library {
  store: Store;
  /** The logo's image file in base64; absent without a logo. */
  logo?: string;
}

export type ListKind = 'client' | 'project' | 'entry' | 'invoice' | 'template';
export type SingleKind = 'profile' | 'settings' | 'templateOrder';
export type RecordKind = ListKind | SingleKind;

export const listKinds: readonly ListKind[] = ['client', 'project', 'entry', 'invoice', 'template'];
export const singleKinds: readonly SingleKind[] = ['profile', 'settings', 'templateOrder'];

export const listOf = {
  client: 'clients',
  project: 'projects',
  entry: 'entries',
  invoice: 'invoices',
  template: 'templates',
} as const satisfies Record<ListKind, keyof Store>;

/** The id of the one record of a single kind. */
export const SINGLE_ID = '';

/** The field of the profile record that holds the logo. */
export const LOGO_FIELD = 'logo';
/** The field of the template order record: the template ids, the default first. */
export const ORDER_FIELD = 'ids';

/**
 * Which settings every computer shares. Starting at login, the shortcut, the tray, updates
 * and onboarding concern the computer they are set on; recording activity, the untracked
 * intervals dismissed and the last end-of-day reminder follow its activity log, which never
 * leaves it. Listing every field makes the compiler ask about each new one.
 */
const settingSharing: Record<keyof Settings, 'shared' | 'this computer'> = {
  appearance: 'shared',
  weeklyGoalHours: 'shared',
  launchAtLogin: 'this computer',
  hotkeyEnabled: 'this computer',
  didOnboard: 'this computer',
  autoUpdate: 'this computer',
  trayStyle: 'this computer',
  recordActivity: 'this computer',
  idleThresholdMinutes: 'shared',
  nudgeEnabled: 'shared',
  endOfDayEnabled: 'shared',
  endOfDayMinutes: 'shared',
  hideGettingStarted: 'shared',
  untrackedHidden: 'this computer',
  endOfDayLastSent: 'this computer',
};

/** Settings written by another build are not known to be shared, so they stay on their computer. */
export function isSharedSetting(field: string): boolean {
  return (settingSharing as Record<string, string>)[field] === 'shared';
}

/**
 * What a computer counts its first changes from when it joins: the defaults, so that a
 * computer which never changed its profile or a built-in template doesn't overwrite the
 * library's.
 */
export function joiningBase(): Library {
  return { store: defaultStore() };
}
