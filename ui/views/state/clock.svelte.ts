// The window's clock: running durations are shown from it.

const clockPeriod = 1000;

export class Clock {
  /** The current time, moved on every second while the window shows. */
  now = $state(Date.now());

  /** Moves `now` on every second while the window shows; a hidden window's clock rests until it is shown again. */
  run(): void {
    let ticking: ReturnType<typeof setInterval> | undefined;
    const follow = () => {
      clearInterval(ticking);
      ticking = undefined;
      if (document.visibilityState === 'hidden') return;
      this.now = Date.now();
      ticking = setInterval(() => (this.now = Date.now()), clockPeriod);
    };
    document.addEventListener('visibilitychange', follow);
    follow();
  }
}
