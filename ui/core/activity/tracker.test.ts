import { describe, expect, it } from 'vitest';
import { at } from '../fixtures/work-store';
import type { ActivitySpan } from '../host-commands';
import { ActivityTracker, type IdlePeriod, type TrackerSettings } from './tracker';

const T0 = at('2026-03-10T09:00');
/** The instant that many seconds after T0. */
const s = (seconds: number) => T0 + seconds * 1000;
const MINUTE = 60;

/** A tracker on a clock the test sets with each sample; what it writes and reports is collected. */
function track(settings: TrackerSettings = { recordActivity: true, idleThresholdMinutes: 10 }) {
  let now = T0;
  const written: ActivitySpan[] = [];
  const idle: IdlePeriod[] = [];
  const tracker = new ActivityTracker({ now: () => now, write: (spans) => written.push(...spans), settings: () => settings });
  tracker.onIdleEnded = (period) => idle.push(period);
  /** A sample at `second` whose last input was `idleSeconds` before it. */
  const sample = (second: number, idleSeconds: number | null, app: string | null = 'Editor') => {
    now = s(second);
    tracker.tick({ idleMs: idleSeconds === null ? null : idleSeconds * 1000, app });
  };
  /** Samples every 30 seconds after the last input at `lastInput`, the last one exactly `seconds` after it. */
  const quiet = (lastInput: number, seconds: number) => {
    for (let after = 30; after < seconds; after += 30) sample(lastInput + after, after);
    sample(lastInput + seconds, seconds);
  };
  return { tracker, written, idle, sample, quiet, settings };
}

/** Spans as [start second, end second, app] for reading. */
const seconds = (spans: ActivitySpan[]) => spans.map((span) => [(span.start - T0) / 1000, (span.end - T0) / 1000, span.app]);

describe('going idle', () => {
  it.each([
    ['9:59 without input, threshold 10', 10, 599, false],
    ['10:00 without input, threshold 10', 10, 600, true],
    ['10:00 with idle time switched off', 0, 600, true],
    ['9:59 with idle time switched off', 0, 599, false],
    ['4:59 with threshold 5', 5, 299, false],
    ['5:00 with threshold 5', 5, 300, true],
  ])('%s', (_, idleThresholdMinutes, quietSeconds, idle) => {
    const { tracker, written, sample, quiet } = track({ recordActivity: true, idleThresholdMinutes });
    sample(0, 0);
    sample(30, 0);
    quiet(30, quietSeconds);
    expect(seconds(written)).toEqual([[0, 30, 'Editor']]);
    expect(tracker.isIdle).toBe(idle);
    expect(tracker.idleSince).toBe(idle ? s(30) : undefined);
    expect(tracker.activeSince).toBe(idle ? undefined : s(0));
    // Going idle closes the span at the last input, up to where it was written already.
    expect(tracker.open === undefined).toBe(idle);
  });
});

describe('coming back', () => {
  it.each([
    ['reports the idle period up to the sample before the return', 10, [[30, 30 + 25 * MINUTE]]],
    ['with idle time switched off reports nothing', 0, []],
  ])('%s', (_, idleThresholdMinutes, periods) => {
    const { tracker, idle, written, sample, quiet } = track({ recordActivity: true, idleThresholdMinutes });
    sample(0, 0);
    sample(30, 0);
    quiet(30, 25 * MINUTE);
    const lastAway = 30 + 25 * MINUTE;
    sample(lastAway + 20, 5);
    expect(idle.map((period) => [(period.start - T0) / 1000, (period.end - T0) / 1000])).toEqual(periods);
    expect(tracker.isIdle).toBe(false);
    // Activity begins anew where the idle period ended and reaches the last input.
    expect(tracker.activeSince).toBe(s(lastAway));
    expect(seconds([tracker.openSpan()!])).toEqual([[lastAway, lastAway + 15, 'Editor']]);
    expect(seconds(written)).toEqual([[0, 30, 'Editor']]);
  });

  it('stays idle while the idle time stays at or above the threshold', () => {
    const { tracker, idle, sample, quiet } = track();
    sample(0, 0);
    quiet(0, 10 * MINUTE);
    sample(10 * MINUTE + 30, 10 * MINUTE + 30);
    expect(tracker.isIdle).toBe(true);
    expect(idle).toEqual([]);
  });
});

describe('a gap of more than 90 seconds between samples', () => {
  it('writes the open span as it was and starts afresh at the next input', () => {
    const { tracker, written, sample } = track();
    sample(0, 0);
    sample(30, 0);
    sample(40, 0);
    sample(40 + 5 * MINUTE, 2);
    expect(seconds(written)).toEqual([[0, 40, 'Editor']]);
    expect(tracker.activeSince).toBe(s(40 + 5 * MINUTE - 2));
    expect(tracker.openSpan()).toBeUndefined();
  });

  it('reports an idle period that was running up to the sample before the gap', () => {
    const { tracker, idle, sample, quiet } = track();
    sample(0, 0);
    quiet(0, 12 * MINUTE);
    sample(12 * MINUTE + 5 * MINUTE, 1);
    expect(idle).toEqual([{ start: s(0), end: s(12 * MINUTE) }]);
    expect(tracker.isIdle).toBe(false);
    expect(tracker.activeSince).toBe(s(17 * MINUTE - 1));
  });

  it('is not a gap at exactly 90 seconds', () => {
    const { tracker, sample } = track();
    sample(0, 0);
    sample(30, 0);
    sample(120, 0);
    expect(tracker.activeSince).toBe(s(0));
  });
});

describe('recording switched off', () => {
  it.each([
    ['by the setting', (settings: TrackerSettings) => (settings.recordActivity = false), 0],
    ['by a desktop that cannot tell idle time', () => {}, null],
  ])('%s writes the open span at its last extent, then nothing more', (_, switchOff, idleSeconds) => {
    const { tracker, written, sample, settings } = track();
    sample(0, 0);
    sample(20, 0);
    sample(30, 5);
    switchOff(settings);
    sample(60, idleSeconds);
    expect(seconds(written)).toEqual([[0, 25, 'Editor']]);
    for (let second = 90; second <= 300; second += 30) sample(second, idleSeconds);
    expect(seconds(written)).toEqual([[0, 25, 'Editor']]);
    expect(tracker.activeSince).toBeUndefined();
  });

  it('takes up again without counting the time it was off as a sleep', () => {
    const { tracker, sample, settings } = track({ recordActivity: false, idleThresholdMinutes: 10 });
    sample(0, 0);
    sample(30, 0);
    settings.recordActivity = true;
    sample(60, 0);
    expect(tracker.activeSince).toBe(s(60));
  });
});

it('switching applications every 30 seconds writes one span per change, each ending at the last input seen', () => {
  const { written, sample } = track();
  sample(0, 0, 'Editor');
  sample(30, 2, 'Browser');
  sample(60, 2, 'Editor');
  sample(90, 2, 'Terminal');
  sample(120, 2, null);
  expect(seconds(written)).toEqual([
    [0, 28, 'Editor'],
    [28, 58, 'Browser'],
    [58, 88, 'Editor'],
    [88, 118, 'Terminal'],
  ]);
});

it('writes a long stretch in one application in touching pieces a minute or more apart', () => {
  const { written, sample } = track();
  for (let second = 0; second <= 200; second += 30) sample(second, 0);
  expect(seconds(written)).toEqual([
    [0, 60, 'Editor'],
    [60, 120, 'Editor'],
    [120, 180, 'Editor'],
  ]);
});

it('offers the unwritten span only while it has a length, and forgets it on request', () => {
  const { tracker, written, sample } = track();
  sample(0, 0);
  expect(tracker.openSpan()).toBeUndefined();
  sample(30, 0);
  expect(tracker.openSpan()).toEqual({ start: s(0), end: s(30), app: 'Editor' });
  tracker.forget();
  tracker.flush();
  expect(tracker.openSpan()).toBeUndefined();
  expect(written).toEqual([]);
});

it('a span without an application is written without the member', () => {
  const { tracker, written, sample } = track();
  sample(0, 0, null);
  sample(30, 0, null);
  tracker.flush();
  expect(written).toEqual([{ start: s(0), end: s(30) }]);
});
