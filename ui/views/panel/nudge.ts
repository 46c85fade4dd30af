// The nudge as the host passes it on. The main window decides it; the panel only follows.

import { hasHost, invoke, listen } from '../../core/host';

export interface Nudge {
  /** When untracked work began; only while the nudge is raised. */
  since?: number;
  /** Project proposed for starting from `since`. */
  projectId?: string;
  /** Project that recent activity points to. */
  suggested?: string;
}

/** The nudge in the host's text; anything unreadable counts as none. */
export function parseNudge(text: string | null): Nudge | undefined {
  let value: unknown;
  try {
    value = JSON.parse(text ?? 'null');
  } catch {
    return undefined;
  }
  if (typeof value !== 'object' || value === null) return undefined;
  const { since, projectId, suggested } = value as Record<string, unknown>;
  const nudge: Nudge = {};
  if (typeof since === 'number') nudge.since = since;
  if (typeof projectId === 'string') nudge.projectId = projectId;
  if (typeof suggested === 'string') nudge.suggested = suggested;
  return nudge.since === undefined && nudge.suggested === undefined ? undefined : nudge;
}

/**
 * Calls `onNudge` with the host's current nudge and then with every change; returns the
 * function that stops following. Without the host there is never a nudge.
 */
export function followNudge(onNudge: (nudge: Nudge | undefined) => void): () => void {
  if (!hasHost()) return () => {};
  // A change that arrives before the answer to the first question is the newer state.
  let superseded = false;
  const stopListening = listen('nudge-changed', (text) => {
    superseded = true;
    onNudge(parseNudge(text));
  });
  invoke('get_nudge').then(
    (text) => {
      if (!superseded) onNudge(parseNudge(text));
    },
    () => undefined,
  );
  return () => {
    superseded = true;
    stopListening();
  };
}
