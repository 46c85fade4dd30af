// The General tab's actions that ask the program for a service. Each answers the text to
// show next to its control: empty when it went well.

import { importCsvFile } from '../../core/csv-files';
import { hasHost, invoke, type KeyboardShortcutOffer } from '../../core/host';
import { userLocale } from '../../core/locale';
import { feedbackAddress } from '../../core/settings/feedback';
import { feedbackPage, programVersion } from '../build-info';
import { ui } from '../ui-state.svelte';

function reason(failure: unknown): string {
  return failure instanceof Error ? failure.message : String(failure);
}

/** Whether the system starts the program at login, which is what the switch shows. */
export async function launchAtLogin(): Promise<{ enabled: boolean; error: string }> {
  try {
    return { enabled: await invoke('autostart_enabled'), error: '' };
  } catch (failure) {
    return { enabled: false, error: `Couldn't read the login setting: ${reason(failure)}` };
  }
}

/** Registers or removes the login start; answers the system's registration afterwards, whatever was asked for. */
export async function setLaunchAtLogin(wanted: boolean): Promise<{ enabled: boolean; error: string }> {
  try {
    await invoke('autostart_set', { enabled: wanted });
  } catch (failure) {
    const { enabled } = await launchAtLogin();
    return { enabled, error: `Couldn't change starting at login: ${reason(failure)}` };
  }
  // The document keeps the choice too, though the system's registration is what counts.
  ui.store.settings.launchAtLogin = wanted;
  ui.save(true);
  return launchAtLogin();
}

const noOffer: KeyboardShortcutOffer = { desktop: 'none', added: false, line: null };

/** What the desktop's keyboard settings take for the timer shortcut; nothing when the host cannot tell. */
export async function keyboardShortcutOffer(): Promise<KeyboardShortcutOffer> {
  return invoke('keyboard_shortcut_offer').catch(() => noOffer);
}

/** Adds or removes the timer shortcut in GNOME's keyboard settings; answers the offer afterwards and what went wrong. */
export async function setKeyboardShortcut(added: boolean): Promise<{ offer: KeyboardShortcutOffer; error: string }> {
  try {
    return { offer: await invoke('keyboard_shortcut_set', { added }), error: '' };
  } catch (failure) {
    return { offer: await keyboardShortcutOffer(), error: `Couldn't change GNOME's keyboard shortcuts: ${reason(failure)}` };
  }
}

/** Opens the feedback page, told the version, the system and the language, in the browser. */
export async function reportIssue(): Promise<string> {
  const address = feedbackAddress(feedbackPage, { version: programVersion, userAgent: navigator.userAgent, locale: userLocale() });
  if (!hasHost()) {
    window.open(address, '_blank', 'noopener');
    return '';
  }
  try {
    await invoke('open_address', { address });
    return '';
  } catch (failure) {
    return `Couldn't open the feedback page: ${reason(failure)}`;
  }
}

/** Shows store.json selected in the file manager. */
export async function showDataFolder(): Promise<string> {
  try {
    const folder = await invoke('data_dir');
    await invoke('reveal_file', { path: `${folder.replace(/\/+$/, '')}/store.json` });
    return '';
  } catch (failure) {
    return `Couldn't show the data folder: ${reason(failure)}`;
  }
}

/** Asks for a CSV file and imports it; nothing when the user cancelled. */
export function importCsv(): Promise<string | undefined> {
  return importCsvFile({ store: () => ui.store, now: () => Date.now(), save: () => ui.save(true) });
}
