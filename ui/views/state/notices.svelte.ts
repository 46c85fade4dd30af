// The toast: one short notice at a time over the window.

const toastDuration = 3000;

export class Notices {
  #toast = $state('');
  #toastTimer: ReturnType<typeof setTimeout> | undefined;

  /** Text of the toast being shown; empty when none is. */
  get toast(): string {
    return this.#toast;
  }

  /** Shows the text as the one toast for 3 seconds; a newer toast replaces it and gets its own 3 seconds. */
  flash(text: string): void {
    clearTimeout(this.#toastTimer);
    this.#toast = text;
    this.#toastTimer = setTimeout(() => (this.#toast = ''), toastDuration);
  }
}
