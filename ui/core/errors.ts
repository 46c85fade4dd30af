// Errors whose message is a finished sentence for the user; views show it as it is.

/** A broken rule; the message is the exact sentence to show in place or in a toast. */
export class UserError extends Error {
  constructor(message: string) {
    super(message);
    this.name = 'UserError';
  }
}
