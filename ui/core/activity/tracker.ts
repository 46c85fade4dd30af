// Turns the samples taken every 30 seconds into spans of activity in one application and
// into idle periods. Spans go to the log through `write`; the end of an idle period goes to
// `onIdleEnded`, which turns it into away time on a running timer.

import type { ActivitySample, ActivitySpan } from '../host-commands';

/** A stretch without input: from the last input before it to the last sample taken during it. */
export interface IdlePeriod {
  start: number;
  end: number;
}

export interface TrackerSettings {
  recordActivity: boolean;
  /** 0 keeps detecting idleness (at 10 minutes) but never reports it. */
  idleThresholdMinutes: number;
}

export interface TrackerDependencies {
  now(): number;
  /** Hands finished spans (or pieces of the open one) to the log. */
  write(spans: ActivitySpan[]): void;
  settings(): TrackerSettings;
}

interface OpenSpan {
  start: number;
  end: number;
  app: string | undefined;
}

const MINUTE_MS = 60_000;
/** Samples further apart than this mean the computer slept or the window was suspended. */
const SLEEP_GAP_MS = 90_000;
/** An open span is written in pieces at least this far apart. */
const FLUSH_PERIOD_MS = 60_000;
const DEFAULT_THRESHOLD_MINUTES = 10;

function asSpan(open: OpenSpan): ActivitySpan {
  return open.app === undefined ? { start: open.start, end: open.end } : { start: open.start, end: open.end, app: open.app };
}

export class ActivityTracker {
  isIdle = false;
  /** The last input before the current idle period. */
  idleSince: number | undefined;
  /** Start of the current stretch of activity; absent while idle, after a sleep or a stop. */
  activeSince: number | undefined;
  open: OpenSpan | undefined;
  lastTick: number | undefined;
  lastFlush: number | undefined;
  onIdleEnded: (period: IdlePeriod) => void = () => {};

  readonly #deps: TrackerDependencies;

  constructor(deps: TrackerDependencies) {
    this.#deps = deps;
  }

  /** Takes one sample. */
  tick(sample: ActivitySample): void {
    const t = this.#deps.now();
    const { recordActivity } = this.#deps.settings();
    if (!recordActivity || sample.idleMs === null) {
      this.stop();
      this.lastTick = t;
      return;
    }
    const previous = this.lastTick;
    if (previous !== undefined && t - previous > SLEEP_GAP_MS) this.#sleepReset(previous);

    const app = sample.app ?? undefined;
    const lastInput = t - sample.idleMs;
    const threshold = this.#spanThresholdMs();
    if (this.isIdle) {
      if (sample.idleMs < threshold && this.idleSince !== undefined) {
        // The period ends at the last sample that still saw the user away, not at the return.
        const end = previous === undefined ? this.idleSince : Math.max(this.idleSince, previous);
        this.#endIdle(this.idleSince, end);
        this.#openAt(end, app);
        this.#extendTo(Math.max(end, lastInput), app);
      }
    } else if (sample.idleMs >= threshold) {
      this.#closeAt(lastInput);
      this.isIdle = true;
      this.idleSince = lastInput;
      this.activeSince = undefined;
    } else {
      this.#extendTo(lastInput, app);
    }

    this.lastTick = t;
    this.lastFlush ??= t;
    if (t - this.lastFlush >= FLUSH_PERIOD_MS) this.flush();
  }

  /** Writes what the open span holds so far; the span goes on from where the piece ended. */
  flush(): void {
    this.lastFlush = this.#deps.now();
    const open = this.open;
    if (!open || open.end <= open.start) return;
    this.#deps.write([asSpan(open)]);
    open.start = open.end;
  }

  /** Recording stopped: the open span is written as far as it got. */
  stop(): void {
    if (this.open) this.#closeAt(this.open.end);
    this.isIdle = false;
    this.idleSince = undefined;
    this.activeSince = undefined;
  }

  /** The activity not yet written, when there is any. */
  openSpan(): ActivitySpan | undefined {
    return this.open && this.open.end > this.open.start ? asSpan(this.open) : undefined;
  }

  /** Drops the open span unwritten (the history is being deleted). */
  forget(): void {
    this.open = undefined;
  }

  #spanThresholdMs(): number {
    const minutes = this.#deps.settings().idleThresholdMinutes;
    return (minutes > 0 ? minutes : DEFAULT_THRESHOLD_MINUTES) * MINUTE_MS;
  }

  /** Ends the idle period, reporting it unless idle time is switched off. */
  #endIdle(start: number, end: number): void {
    this.isIdle = false;
    this.idleSince = undefined;
    if (this.#deps.settings().idleThresholdMinutes > 0 && end > start) this.onIdleEnded({ start, end });
  }

  // The gap itself is neither activity nor idleness; the timer's heartbeat accounts for it.
  #sleepReset(previousTick: number): void {
    if (this.isIdle && this.idleSince !== undefined) this.#endIdle(this.idleSince, previousTick);
    else if (this.open) this.#closeAt(this.open.end);
    this.isIdle = false;
    this.idleSince = undefined;
    this.activeSince = undefined;
    this.open = undefined;
  }

  #openAt(time: number, app: string | undefined): void {
    this.open = { start: time, end: time, app };
    this.activeSince ??= time;
  }

  #extendTo(time: number, app: string | undefined): void {
    if (!this.open) {
      this.#openAt(time, app);
    } else if (this.open.app === app) {
      this.open.end = Math.max(this.open.end, time);
    } else {
      this.#closeAt(time);
      this.#openAt(time, app);
    }
  }

  #closeAt(time: number): void {
    const open = this.open;
    this.open = undefined;
    if (!open) return;
    open.end = Math.max(open.start, time);
    if (open.end > open.start) this.#deps.write([asSpan(open)]);
  }
}
