// Hybrid logical clocks: a stamp is this computer's wall time in milliseconds, a counter
// that orders stamps within one millisecond, and the id of the computer that made it. Stamps
// are totally ordered, so every computer picks the same winner between two writes.

export interface Stamp {
  wall: number;
  counter: number;
  device: string;
}

/**
 * Changes stamped further ahead of this computer's clock are held back until the clock
 * reaches them. Adopting them would drag every later stamp of every computer along to the
 * wrong date, and a computer whose date is set years ahead would win every field it
 * touches over all edits made until then; a day is far more than the skew of clocks that
 * keep time, yet short enough that a wrong date can't bury a library's edits.
 */
export const MAX_CLOCK_AHEAD_MS = 24 * 3_600_000;

export function compareStamps(a: Stamp, b: Stamp): number {
  if (a.wall !== b.wall) return a.wall - b.wall;
  if (a.counter !== b.counter) return a.counter - b.counter;
  return a.device < b.device ? -1 : a.device > b.device ? 1 : 0;
}

export function isLater(a: Stamp, b: Stamp | undefined): boolean {
  return b === undefined || compareStamps(a, b) > 0;
}

/** The clock of a computer that has stamped nothing yet. */
export function startClock(device: string): Stamp {
  return { wall: 0, counter: 0, device };
}

/** The stamp of a local change at `now`: later than every stamp the clock has issued or received. */
export function tick(clock: Stamp, now: number): Stamp {
  if (now > clock.wall) return { wall: now, counter: 0, device: clock.device };
  return { wall: clock.wall, counter: clock.counter + 1, device: clock.device };
}

export function isTooFarAhead(stamp: Stamp, now: number): boolean {
  return stamp.wall > now + MAX_CLOCK_AHEAD_MS;
}

/**
 * The clock after taking in a change stamped `remote`, so that the next local stamp is
 * later than it; a stamp too far ahead leaves the clock as it is.
 */
export function receive(clock: Stamp, remote: Stamp, now: number): Stamp {
  if (isTooFarAhead(remote, now) || compareStamps(remote, clock) <= 0) return clock;
  return { wall: remote.wall, counter: remote.counter, device: clock.device };
}
