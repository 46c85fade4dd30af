// What Settings → General says about syncing between computers, and the check of the
// passphrase typed twice.

import { formatDate, formatTime } from '../dates';
import type { SyncStatus } from '../host-commands';

/** The status before the host has answered: not syncing. */
export const notSyncing: SyncStatus = { folder: null, device: null, name: null, peers: [], lastMerged: null, problem: null };

/** The sentence that refuses the passphrases, or null when they can be used. */
export function passphraseProblem(first: string, second: string): string | null {
  if (first === '') return 'Enter a sync passphrase.';
  if (first !== second) return "The two passphrases don't match.";
  return null;
}

function when(time: number, locale?: string): string {
  return `${formatDate(time, locale)} ${formatTime(time, locale)}`;
}

/** One line per other computer: its name and the time of its last change. */
export function peerLines(status: SyncStatus, locale?: string): string[] {
  return status.peers.map((peer) => (peer.lastSeen === null ? `${peer.name} — no change yet` : `${peer.name} — last change ${when(peer.lastSeen, locale)}`));
}

export function lastMergeLine(status: SyncStatus, locale?: string): string {
  return status.lastMerged === null ? 'Not merged yet' : `Last merged ${when(status.lastMerged, locale)}`;
}
