// Files the user picks to open or to save to. Inside the program the host shows the system's
// dialogs and reads and writes the files; in a plain browser a file input opens a file and
// a download saves one, under the proposed name, to wherever the browser keeps downloads.

import { hasHost, invoke } from './host';
import { fromByteArray, toByteArray } from '../core/host-commands';

export interface FileFilter {
  /** The file type's name in the dialog ("CSV"). */
  name: string;
  /** Without the dot. */
  extensions: string[];
}

/** Files picked in the browser, by the name that stands in for their path. */
const browserFiles = new Map<string, File>();

/** Asks for a file to open; null when the user cancels. */
export function pickOpenFile(filter: FileFilter, title: string): Promise<string | null> {
  if (hasHost()) return invoke('dialog_open', { title, filters: [filter] });
  return new Promise((resolve) => {
    const input = document.createElement('input');
    input.type = 'file';
    input.accept = filter.extensions.map((extension) => `.${extension}`).join(',');
    input.addEventListener('change', () => {
      const file = input.files?.[0];
      if (!file) return resolve(null);
      browserFiles.set(file.name, file);
      resolve(file.name);
    });
    input.addEventListener('cancel', () => resolve(null));
    input.click();
  });
}

/** Asks where to save, proposing a file name; null when the user cancels. */
export function pickSaveFile(proposedName: string, filter: FileFilter, title: string): Promise<string | null> {
  if (hasHost()) return invoke('dialog_save', { title, filters: [filter], proposedName });
  return Promise.resolve(proposedName);
}

/** The bytes of a file picked with `pickOpenFile`. */
export async function readPickedFile(path: string): Promise<Uint8Array> {
  if (hasHost()) return fromByteArray(await invoke('read_file', { path }));
  const file = browserFiles.get(path);
  if (!file) throw new Error('the file is no longer there');
  browserFiles.delete(path);
  return new Uint8Array(await file.arrayBuffer());
}

/** Writes the bytes to a place chosen with `pickSaveFile`. */
export async function writePickedFile(path: string, bytes: Uint8Array): Promise<void> {
  if (hasHost()) {
    await invoke('write_file', { path, bytes: toByteArray(bytes) });
    return;
  }
  const url = URL.createObjectURL(new Blob([bytes as Uint8Array<ArrayBuffer>]));
  const link = document.createElement('a');
  link.href = url;
  link.download = path;
  link.click();
  // Revoked at once, the address could be gone before the browser has read the bytes.
  setTimeout(() => URL.revokeObjectURL(url), 10_000);
}
