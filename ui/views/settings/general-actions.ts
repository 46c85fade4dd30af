// The General tab's actions that ask the program for a service. Each answers the text to
// show next to its control: empty when it went well.

import { importCsvFile } from '../../core/csv-files';
import { hasHost, invoke } from '../../core/host';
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
