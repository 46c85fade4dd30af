// The one contract between the interface and the native host: named commands with
// a JSON object of arguments, and named events pushed by the host. The bridge that
// carries them is platform/host.ts.

import { HostError, type HostErrorCode } from './errors';

export type WindowLabel = 'main' | 'panel';

/** A byte string as it crosses the channel: Base64 text (a list of numbers would be many times larger and slower). */
export type ByteArray = string;

export interface FileDialogArgs {
  title: string;
  filters: { name: string; extensions: string[] }[];
  /** The file name a save dialog proposes. */
  proposedName?: string;
}

/** Commands the host answers, with their arguments and results. */
export interface HostCommands {
  load_store: { args: Record<string, never>; result: { rev: number; json: string } };
  set_store: { args: { json: string; baseRev: number }; result: number };
  data_dir: { args: Record<string, never>; result: string };
  read_logo: { args: Record<string, never>; result: ByteArray | null };
  save_logo: { args: { bytes: ByteArray }; result: null };
  remove_logo: { args: Record<string, never>; result: null };
  file_invoice: { args: { name: string; bytes: ByteArray; overwrite: boolean }; result: string };
  /** The system's file dialogs; null when the user cancels. */
  dialog_open: { args: FileDialogArgs; result: string | null };
  dialog_save: { args: FileDialogArgs; result: string | null };
  /** The system's folder dialog; null when the user cancels. */
  dialog_folder: { args: { title: string }; result: string | null };
  read_file: { args: { path: string }; result: ByteArray };
  write_file: { args: { path: string; bytes: ByteArray }; result: null };
  /**
   * The font file of the computer with the most of the characters (in a collection, the face's
   * index) and its bytes, or null bytes for a path in `known`; null when no font has any of them.
   */
  system_font_for: { args: { text: string; known: string[] }; result: { path: string; index: number; bytes: ByteArray | null } | null };
  window_hide: { args: Record<string, never>; result: null };
  show_main: { args: Record<string, never>; result: null };
  set_nudge: { args: { nudge: string | null; badge: boolean }; result: null };
  get_nudge: { args: Record<string, never>; result: string | null };
  /** Whether some tray on the desktop shows the icon. */
  tray_shown: { args: Record<string, never>; result: boolean };
  quit: { args: Record<string, never>; result: null };
  quit_ready: { args: Record<string, never>; result: null };
  /** The main window has started: the host loads the tray panel's page now. */
  start_panel: { args: Record<string, never>; result: null };
  /** The main window has painted its first frame; the host does nothing but trace it. */
  drawn: { args: Record<string, never>; result: null };
  api_info: { args: Record<string, never>; result: ApiInfo };
  api_configure: { args: { enabled: boolean; port: number }; result: ApiInfo };
  api_new_token: { args: Record<string, never>; result: ApiInfo };
  /** The main window's answer to an `api-request`; `body` is JSON text. */
  api_reply: { args: { id: number; status: number; body: string }; result: null };
  activity_sample: { args: Record<string, never>; result: ActivitySample };
  activity_support: { args: Record<string, never>; result: ActivitySupport };
  activity_append: { args: { spans: ActivitySpan[] }; result: null };
  /** The spans overlapping [from, to), clipped to it, by start. */
  activity_read: { args: { from: number; to: number }; result: ActivitySpan[] };
  activity_clear: { args: Record<string, never>; result: null };
  /** Whether the desktop shows notifications (a notification server answers). */
  notification_allowed: { args: Record<string, never>; result: boolean };
  /** Shows a desktop notification; clicking it opens the main window. Fails silently. */
  notification_show: { args: { title: string; body: string }; result: null };
  /** Opens an http(s) address in the browser or a mailto: address in the mail program; other schemes are refused. */
  open_address: { args: { address: string }; result: null };
  /** Shows the file selected in the file manager. */
  reveal_file: { args: { path: string }; result: null };
  /** Whether the desktop starts this program (in the tray) at login. */
  autostart_enabled: { args: Record<string, never>; result: boolean };
  autostart_set: { args: { enabled: boolean }; result: null };
  /** Takes Ctrl+Alt+Shift+T for the whole desktop; each press arrives as `shortcut-pressed`. */
  shortcut_enable: { args: Record<string, never>; result: null };
  shortcut_disable: { args: Record<string, never>; result: null };
  /** What the desktop's own keyboard settings take instead of a global shortcut: they run "ombravel timer toggle". */
  keyboard_shortcut_offer: { args: Record<string, never>; result: KeyboardShortcutOffer };
  /** Adds Ombravel's entry to GNOME's custom keyboard shortcuts, or removes it; answers the offer afterwards. */
  keyboard_shortcut_set: { args: { added: boolean }; result: KeyboardShortcutOffer };
  /** The newer release, or null when this is the newest; `installable` is false when the system's package manager owns the program. */
  update_check: { args: Record<string, never>; result: { version: string; notes: string; installable: boolean } | null };
  /** Downloads the release the last check found, verifies its signature and replaces the program file. */
  update_install: { args: Record<string, never>; result: null };
  /** "system" when this copy has no update feed and the system's package manager updates it. */
  update_source: { args: Record<string, never>; result: UpdateSource };
  /** Quits through the save handshake and starts the program again. */
  relaunch: { args: Record<string, never>; result: null };
  /** The sync folder, this computer, the others as the last merge knew them, and any problem. */
  sync_status: { args: Record<string, never>; result: SyncStatus };
  /** Joins the library in the folder or creates it there; a passphrase that isn't the folder's is refused with a sentence. */
  sync_setup: { args: { folder: string; passphrase: string }; result: SyncStatus };
  /** Stops syncing; the folder stays as it is. */
  sync_off: { args: Record<string, never>; result: null };
  /** Encrypts and writes this computer's file into the folder. */
  sync_write: { args: { text: string }; result: null };
  /** This computer's file as it last wrote it, or null. */
  sync_read_own: { args: Record<string, never>; result: string | null };
  /** The other computers' files changed since they were last read (or all); text null for one that couldn't be read. */
  sync_read: { args: { all: boolean }; result: { device: string; text: string | null }[] };
  /** Records a merge for the status: the computers it knew and the problem, if any. */
  sync_merged: { args: { peers: { device: string; name: string; lastChange: number | null }[]; problem: string | null }; result: null };
  /** The library as of the last merge, kept on this computer for its next start. */
  sync_write_base: { args: { text: string }; result: null };
  sync_read_base: { args: Record<string, never>; result: string | null };
}

/** What the settings show about syncing between computers; `folder` is null when this computer doesn't sync. */
export interface SyncStatus {
  folder: string | null;
  device: string | null;
  name: string | null;
  peers: { device: string; name: string; lastSeen: number | null }[];
  lastMerged: number | null;
  problem: string | null;
}

/**
 * GNOME: Ombravel can add its entry to the desktop's keyboard shortcuts (`added` says whether it is there);
 * sway: `line` is the line for its config; none: the desktop takes neither.
 */
export interface KeyboardShortcutOffer {
  desktop: 'gnome' | 'sway' | 'none';
  added: boolean;
  line: string | null;
}

/** Where this copy's updates come from: its own signed feed, or the system's package manager. */
export type UpdateSource = 'feed' | 'system';

/** Milliseconds since the last keyboard or mouse input (null when the desktop cannot tell) and the app in front. */
export interface ActivitySample {
  idleMs: number | null;
  app: string | null;
}

/** What this desktop lets the program see. */
export interface ActivitySupport {
  idle: boolean;
  app: boolean;
  /** While `app` is false: what the user can do about it (GNOME: switch on the Shell extension). */
  appNote?: string;
}

/** A stretch of activity in one application; `app` absent when it had no name. */
export interface ActivitySpan {
  start: number;
  end: number;
  app?: string;
}

/** The local API's settings and whether it listens; `error` says why listening failed. */
export interface ApiInfo {
  enabled: boolean;
  port: number;
  token: string;
  listening: boolean;
  error: string | null;
}

/** A request another program sent to the local API, for the main window to answer before `deadline`. */
export interface ApiRequestEvent {
  id: number;
  deadline: number;
  method: string;
  path: string;
  body: string;
}

/** Events the host sends, with their payloads. */
export interface HostEvents {
  'store-changed': WindowLabel;
  'nudge-changed': string | null;
  'quit-requested': null;
  'api-request': ApiRequestEvent;
  /** Today's daily copy could not be made: the sentence to show (main window only). */
  'backup-failed': string;
  /** Ctrl+Alt+Shift+T was pressed anywhere on the desktop (main window only). */
  'shortcut-pressed': null;
  /** Another computer's file in the sync folder, or this computer's sync settings, changed (main window only). */
  'sync-folder-changed': null;
}

/** Listing the names as a record's keys makes the compiler insist on every one of them. */
function namesOf<T>(names: Record<keyof T, true>): (keyof T & string)[] {
  return Object.keys(names) as (keyof T & string)[];
}

/** Every command name, as a list the code can read (the host registers the same set). */
export const hostCommandNames = /* @__PURE__ */ namesOf<HostCommands>({
  load_store: true,
  set_store: true,
  data_dir: true,
  read_logo: true,
  save_logo: true,
  remove_logo: true,
  file_invoice: true,
  dialog_open: true,
  dialog_save: true,
  dialog_folder: true,
  read_file: true,
  write_file: true,
  system_font_for: true,
  window_hide: true,
  show_main: true,
  set_nudge: true,
  get_nudge: true,
  tray_shown: true,
  quit: true,
  quit_ready: true,
  start_panel: true,
  drawn: true,
  api_info: true,
  api_configure: true,
  api_new_token: true,
  api_reply: true,
  activity_sample: true,
  activity_support: true,
  activity_append: true,
  activity_read: true,
  activity_clear: true,
  notification_allowed: true,
  notification_show: true,
  open_address: true,
  reveal_file: true,
  autostart_enabled: true,
  autostart_set: true,
  shortcut_enable: true,
  shortcut_disable: true,
  keyboard_shortcut_offer: true,
  keyboard_shortcut_set: true,
  update_check: true,
  update_install: true,
  update_source: true,
  relaunch: true,
  sync_status: true,
  sync_setup: true,
  sync_off: true,
  sync_write: true,
  sync_read_own: true,
  sync_read: true,
  sync_merged: true,
  sync_write_base: true,
  sync_read_base: true,
});

/** Every event name, as a list the code can read (the host sends the same set). */
export const hostEventNames = /* @__PURE__ */ namesOf<HostEvents>({
  'store-changed': true,
  'nudge-changed': true,
  'quit-requested': true,
  'api-request': true,
  'shortcut-pressed': true,
  'backup-failed': true,
  'sync-folder-changed': true,
});

/** The request text, or the request text and one large text argument beside it. */
export type HostMessage = string | [request: string, beside: string];

/** A text argument this long travels beside the request, so neither side escapes it character by character. */
export const BESIDE_FROM = 64 * 1024;

/** The message that carries a command: its first long text argument, if any, goes beside the request. */
export function hostMessage(command: string, args: object): HostMessage {
  const fields: Record<string, unknown> = { ...args };
  const long = Object.keys(fields).find((key) => typeof fields[key] === 'string' && (fields[key] as string).length >= BESIDE_FROM);
  if (long === undefined) return JSON.stringify({ command, args });
  const { [long]: text, ...rest } = fields;
  return [JSON.stringify({ command, args: rest, beside: long }), text as string];
}

const hostErrorCodes: readonly HostErrorCode[] = ['stale', 'argument', 'internal', 'failed'];

/**
 * The error of a failed command from the host's failure text, JSON of the form
 * {"code": "stale", "message": "stale"}. Text in any other form is a fault of the channel.
 */
export function hostFailure(text: string): HostError {
  let parsed: unknown;
  try {
    parsed = JSON.parse(text);
  } catch {
    return new HostError('internal', text);
  }
  const { code, message } = (parsed ?? {}) as { code?: unknown; message?: unknown };
  const known = hostErrorCodes.find((name) => name === code);
  if (known === undefined || typeof message !== 'string') return new HostError('internal', text);
  return new HostError(known, message);
}

/** Bytes per String.fromCharCode call: large enough to be quick, small enough for the argument limit. */
const chunk = 0x8000;

export function toByteArray(bytes: Uint8Array): ByteArray {
  let binary = '';
  for (let at = 0; at < bytes.length; at += chunk) {
    binary += String.fromCharCode(...bytes.subarray(at, at + chunk));
  }
  return btoa(binary);
}

export function fromByteArray(text: ByteArray): Uint8Array {
  const binary = atob(text);
  const bytes = new Uint8Array(binary.length);
  for (let at = 0; at < binary.length; at++) bytes[at] = binary.charCodeAt(at);
  return bytes;
}
