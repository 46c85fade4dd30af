// Errors whose message is a finished sentence for the user; views show it as it is.

/** A broken rule; the message is the exact sentence to show in place or in a toast. */
export class UserError extends Error {
  constructor(message: string) {
    super(message);
    this.name = 'UserError';
  }
}

/**
 * What kind of failure a host command answered, so that callers tell failures apart
 * without reading the sentence:
 * - `stale`: a write based on an old revision of the document;
 * - `argument`: the request or one of its arguments is not what the command expects;
 * - `internal`: a fault in the program (the host printed it to standard error);
 * - `failed`: anything else; the sentence says what went wrong.
 */
export type HostErrorCode = 'stale' | 'argument' | 'internal' | 'failed';

/**
 * A failed host command: its code, and the host's sentence as the message. Not a UserError:
 * views show it after their own lead-in ("Couldn't save: …").
 */
export class HostError extends Error {
  constructor(
    readonly code: HostErrorCode,
    message: string,
  ) {
    super(message);
    this.name = 'HostError';
  }
}

/** The sentence a failure carries: an Error's message, or anything else as text. */
export function messageOf(failure: unknown): string {
  return failure instanceof Error ? failure.message : String(failure);
}
