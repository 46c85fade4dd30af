// What the document's sync needs from the place the document is stored: a revisioned
// text that refuses writes based on an old revision.

import { HostError } from '../errors';

/** The failure of a write based on an old revision, in the form the host gives it. */
export function staleWrite(): HostError {
  return new HostError('stale', 'stale');
}

/** Whether a write failed because it was based on an old revision. */
export function isStaleWrite(failure: unknown): boolean {
  return failure instanceof HostError && failure.code === 'stale';
}

export interface StoreBackend {
  /** The current revision and stored text; empty text when there is no document yet. */
  load(): Promise<{ rev: number; json: string }>;
  /**
   * Writes `json` when `baseRev` is still current and gives the new revision; else fails
   * with staleWrite(). `heartbeatOnly` says that the text differs from the one at `baseRev` only
   * in the running timer's heartbeat.
   */
  save(json: string, baseRev: number, heartbeatOnly?: boolean): Promise<number>;
  /** Calls `onOtherSave` whenever another window wrote; returns the function that stops it. */
  watch(onOtherSave: () => void): () => void;
}
