// The global timer shortcut, registered as the setting says.

import { messageOf } from '../errors';

export interface ShortcutHost {
  enable(): Promise<void>;
  disable(): Promise<void>;
}

/**
 * Removes any registration, then registers the shortcut when it is wanted. Answers the
 * line to show under the setting: empty, or why the shortcut could not be taken (the
 * setting itself stays as the user left it).
 */
export async function applyShortcut(host: ShortcutHost, wanted: boolean): Promise<string> {
  try {
    await host.disable();
    if (wanted) await host.enable();
    return '';
  } catch (failure) {
    return messageOf(failure);
  }
}
