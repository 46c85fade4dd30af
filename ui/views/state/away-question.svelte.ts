// The question whether to keep the time the user was away while a timer ran.

import type { AwayAnswer } from '../../core/timer-flows';

export class AwayQuestion {
  #asked: { seconds: number } | undefined = $state();
  #answer: Promise<AwayAnswer> | undefined;
  #resolve: ((answer: AwayAnswer) => void) | undefined;

  /** The away time the open question asks about; absent while none is open. */
  get asked(): { seconds: number } | undefined {
    return this.#asked;
  }

  /**
   * Asks whether to keep the away time, in this window. A flow that asks while the
   * question is open waits for the same answer rather than stacking a second question.
   */
  ask(seconds: number): Promise<AwayAnswer> {
    if (this.#answer) return this.#answer;
    this.#asked = { seconds };
    this.#answer = new Promise((resolve) => (this.#resolve = resolve));
    return this.#answer;
  }

  answer(answer: AwayAnswer): void {
    const resolve = this.#resolve;
    this.#answer = undefined;
    this.#resolve = undefined;
    this.#asked = undefined;
    resolve?.(answer);
  }
}
