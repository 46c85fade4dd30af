// The one contract between the interface and the native host: named commands with
// a JSON object of arguments, and named events pushed by the host.

export type WindowLabel = 'main' | 'panel';

/** A byte string as it crosses the channel: integers 0–255. */
export type ByteArray = number[];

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
  read_file: { args: { path: string }; result: ByteArray };
  write_file: { args: { path: string; bytes: ByteArray }; result: null };
  window_hide: { args: Record<string, never>; result: null };
  show_main: { args: Record<string, never>; result: null };
  set_nudge: { args: { nudge: string | null; badge: boolean }; result: null };
  get_nudge: { args: Record<string, never>; result: string | null };
  /** Whether some tray on the desktop shows the icon. */
  tray_shown: { args: Record<string, never>; result: boolean };
  quit: { args: Record<string, never>; result: null };
  quit_ready: { args: Record<string, never>; result: null };
  /** The main window has painted its first frame; the host does nothing but trace it. */
  drawn: { args: Record<string, never>; result: null };
}

/** Events the host sends, with their payloads. */
export interface HostEvents {
  'store-changed': WindowLabel;
  'nudge-changed': string | null;
  'quit-requested': null;
}

interface Bridge {
  label: WindowLabel;
  emit?: (event: string, payload: unknown) => void;
}

interface MessageHandler {
  postMessage(message: string): Promise<unknown>;
}

declare global {
  interface Window {
    __ombravel?: Bridge;
    webkit?: { messageHandlers?: { ombravel?: MessageHandler } };
  }
}

function handler(): MessageHandler | undefined {
  return typeof window === 'undefined' ? undefined : window.webkit?.messageHandlers?.ombravel;
}

/** Whether the page runs inside the native program (false in a plain browser). */
export function hasHost(): boolean {
  return handler() !== undefined && window.__ombravel !== undefined;
}

/** The label of this window; outside the program the page path decides. */
export function windowLabel(): WindowLabel {
  if (typeof window === 'undefined') return 'main';
  return window.__ombravel?.label ?? (window.location.pathname.startsWith('/panel') ? 'panel' : 'main');
}

/**
 * Runs a host command. Resolves with its result; rejects with an Error whose message
 * is exactly the host's failure text (for example "stale").
 */
export async function invoke<C extends keyof HostCommands>(
  command: C,
  ...args: HostCommands[C]['args'] extends Record<string, never> ? [] : [HostCommands[C]['args']]
): Promise<HostCommands[C]['result']> {
  const target = handler();
  if (!target) throw new Error('Ombravel is not running in its own window.');
  try {
    return (await target.postMessage(JSON.stringify({ command, args: args[0] ?? {} }))) as HostCommands[C]['result'];
  } catch (failure) {
    throw new Error(failure instanceof Error ? failure.message : String(failure));
  }
}

type Listener = (payload: unknown) => void;
const listeners = new Map<string, Set<Listener>>();

function deliver(event: string, payload: unknown): void {
  for (const listener of [...(listeners.get(event) ?? [])]) {
    try {
      listener(payload);
    } catch (failure) {
      console.error(`Listener for ${event} failed`, failure);
    }
  }
}

/** Listens to a host event; returns the function that stops listening. */
export function listen<E extends keyof HostEvents>(event: E, onEvent: (payload: HostEvents[E]) => void): () => void {
  if (typeof window !== 'undefined' && window.__ombravel) window.__ombravel.emit = deliver;
  let set = listeners.get(event);
  if (!set) listeners.set(event, (set = new Set()));
  const entry = onEvent as Listener;
  set.add(entry);
  return () => set.delete(entry);
}

export function toByteArray(bytes: Uint8Array): ByteArray {
  return Array.from(bytes);
}

export function fromByteArray(bytes: ByteArray): Uint8Array {
  return Uint8Array.from(bytes);
}
