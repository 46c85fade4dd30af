// The bridge to the native host: runs the commands and delivers the events that
// core/host-commands.ts describes. Outside the program there is no host.

import { HostError, messageOf } from '../core/errors';
import { hostFailure, hostMessage, type HostCommands, type HostEvents, type HostMessage, type WindowLabel } from '../core/host-commands';

interface Bridge {
  label: WindowLabel;
  /** Hands a host event to its listeners; false when the page has none for it. */
  emit?: (event: string, payload: unknown) => boolean;
}

interface MessageHandler {
  postMessage(message: HostMessage): Promise<unknown>;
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
 * Runs a host command. Resolves with its result; rejects with a HostError carrying the
 * host's code and sentence (for example code "stale").
 */
export async function invoke<C extends keyof HostCommands>(
  command: C,
  ...args: HostCommands[C]['args'] extends Record<string, never> ? [] : [HostCommands[C]['args']]
): Promise<HostCommands[C]['result']> {
  const target = handler();
  if (!target) throw new HostError('failed', 'Ombravel is not running in its own window.');
  try {
    return (await target.postMessage(hostMessage(command, args[0] ?? {}))) as HostCommands[C]['result'];
  } catch (failure) {
    throw hostFailure(messageOf(failure));
  }
}

type Listener = (payload: unknown) => void;
const listeners = new Map<string, Set<Listener>>();

function deliver(event: string, payload: unknown): boolean {
  const found = [...(listeners.get(event) ?? [])];
  for (const listener of found) {
    try {
      listener(payload);
    } catch (failure) {
      console.error(`Listener for ${event} failed`, failure);
    }
  }
  return found.length > 0;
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
