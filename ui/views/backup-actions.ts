// The Backups buttons: each runs its flow on this window's document through the file
// dialogs and the host, and answers the result line to show (null when cancelled).

import { exportBackupFlow, backupFileType, restoreBackupFlow } from '../core/backup/backup-flows';
import { pickOpenFile, pickSaveFile, readPickedFile, writePickedFile } from '../platform/dialogs';
import { hasHost, invoke } from '../platform/host';
import type { UiState } from './state/ui.svelte';

export function exportBackup(ui: UiState): Promise<string | null> {
  return exportBackupFlow({
    store: () => ui.store,
    now: () => Date.now(),
    // Outside the program there is no data folder, so no logo.
    readLogo: () => (hasHost() ? invoke('read_logo') : Promise.resolve(null)),
    pickSaveFile: (proposedName) => pickSaveFile(proposedName, backupFileType, 'Export Backup'),
    writeFile: writePickedFile,
  });
}

export function restoreBackup(ui: UiState): Promise<string | null> {
  return restoreBackupFlow({
    store: () => ui.store,
    now: () => Date.now(),
    async pickAndReadFile() {
      const path = await pickOpenFile(backupFileType, 'Restore Backup');
      return path === null ? null : readPickedFile(path);
    },
    replace: (store) => ui.replace(store),
    async saveLogo(base64) {
      if (!hasHost()) return;
      await invoke('save_logo', { bytes: base64 });
      // Previews and PDFs read the new logo; the PDF code (large) loads only when it is needed.
      (await import('../pdf/invoice-pdf')).forgetLogo();
    },
  });
}
