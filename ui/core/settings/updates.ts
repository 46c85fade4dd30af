// Checking for a newer Ombravel, installing it, and how the settings and banner word it.

import { messageOf } from '../errors';
import type { UpdateSource } from '../host-commands';

/** "system": this copy has no update feed; the system's package manager updates it. */
export type UpdateStatus = 'idle' | 'checking' | 'none' | 'ready' | 'downloading' | 'error' | 'system';

export interface UpdateState {
  status: UpdateStatus;
  /** The version found (ready, downloading). */
  version?: string;
  /** False when the system's package manager owns the program and must update it. */
  installable?: boolean;
  error?: string;
}

export interface UpdateContext {
  /** Without the program around the page there is nothing to update. */
  standalone: boolean;
  /** Whether this copy updates itself from its feed or the package manager updates it. */
  source(): Promise<UpdateSource>;
  /** The newer release, or null when this is the newest. */
  check(): Promise<{ version: string; installable: boolean } | null>;
  /** Saves what the window has not saved yet. */
  flush(): Promise<void>;
  install(): Promise<void>;
  relaunch(): Promise<void>;
  show(state: UpdateState): void;
}

/**
 * Looks for an update and shows what was found; with `install`, an update that can be
 * installed is downloaded and installed after the document is saved, and the program restarts.
 */
export async function checkForUpdate(context: UpdateContext, install: boolean): Promise<void> {
  if (context.standalone) return context.show({ status: 'none' });
  let found;
  try {
    if ((await context.source()) === 'system') return context.show({ status: 'system' });
    context.show({ status: 'checking' });
    found = await context.check();
  } catch (failure) {
    return context.show({ status: 'error', error: messageOf(failure) });
  }
  if (!found) return context.show({ status: 'none' });
  const { version, installable } = found;
  if (!install || !installable) return context.show({ status: 'ready', version, installable });
  context.show({ status: 'downloading', version });
  try {
    await context.flush();
    await context.install();
    await context.relaunch();
  } catch (failure) {
    context.show({ status: 'error', error: messageOf(failure) });
  }
}

/**
 * At start: a copy the package manager updates says so at once; with `check`, the feed is
 * asked for an update.
 */
export async function startUpdates(context: UpdateContext, check: boolean): Promise<void> {
  if (check) return checkForUpdate(context, false);
  if (context.standalone) return;
  // Unanswered, the question leaves the status as it is.
  if ((await context.source().catch(() => 'feed')) === 'system') context.show({ status: 'system' });
}

/** The line under "Check for Updates…"; `own` is the running version. */
export function updateStatusLine(state: UpdateState, own: string): string {
  switch (state.status) {
    case 'none':
      return `Ombravel ${own} is up to date.`;
    case 'checking':
      return 'Checking…';
    case 'downloading':
      return `Installing ${state.version}…`;
    case 'error':
      return `Update check failed: ${state.error}`;
    case 'system':
      return "Updates for this copy of Ombravel come from your system's package manager.";
    case 'ready':
      if (state.installable === false) return `Ombravel ${state.version} is available. Update it with your system's package manager.`;
      return `Version ${own}`;
    default:
      return `Version ${own}`;
  }
}

/** The banner's text, or nothing when no banner shows. */
export function updateBannerText(state: UpdateState): string | undefined {
  if (state.status === 'ready' && state.installable !== false) return `Ombravel ${state.version} is ready.`;
  if (state.status === 'downloading') return `Installing Ombravel ${state.version}…`;
  return undefined;
}

/** "Check for Updates…" waits while a check or an installation runs. */
export function updateBusy(state: UpdateState): boolean {
  return state.status === 'checking' || state.status === 'downloading';
}

/** A copy the package manager updates has nothing to check or install itself. */
export function updatesItself(state: UpdateState): boolean {
  return state.status !== 'system';
}
