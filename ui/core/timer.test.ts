import { describe, expect, it } from 'vitest';
import { at, entry, HOUR, MINUTE, workStore } from './fixtures/work-store';
import type { AwayInterval, Store } from './document/store-types';
import {
  awayIntervals,
  awaySeconds,
  discardAway,
  heartbeat,
  isLongRunning,
  keepAway,
  lastFinishedEntry,
  repairRunning,
  resumeEntry,
  runningEntry,
  startTimer,
  stopAtOptions,
  stopTimer,
  stopTimerAt,
} from './timer';

const start = at('2026-03-10T09:00');

/** A document whose "web" entry runs since 09:00, with the given away intervals. */
function running(away: AwayInterval[] = [], heartbeatTime?: number): Store {
  const store = workStore();
  store.entries = [entry('web', '2026-03-10T09:00', undefined, { id: 'run', notes: 'Header' })];
  store.timer = heartbeatTime === undefined ? { away } : { heartbeat: heartbeatTime, away };
  return store;
}

const span = (from: string, to: string): AwayInterval => ({ start: at(from), end: at(to) });

const times = (store: Store) =>
  store.entries.map(({ projectId, start: from, end, notes }) => ({ projectId, start: from, end, notes }));

describe('stopTimer', () => {
  it.each([
    ['half a second', 500, []],
    ['a clock that went back', -5000, [start + 1000]],
    ['exactly one second', 1000, [start + 1000]],
    ['an hour', HOUR, [start + HOUR]],
  ])('after %s leaves the ends %j and no timer', (_, ran, ends) => {
    const store = running([span('2026-03-10T09:10', '2026-03-10T09:30')], start);
    stopTimer(store, start + ran);
    expect(store.entries.map((stopped) => stopped.end)).toEqual(ends);
    expect(store.timer).toBeUndefined();
  });

  it('removes a left-over timer when nothing runs', () => {
    const store = workStore();
    store.timer = { away: [] };
    stopTimer(store, start);
    expect(store).toEqual(workStore());
  });
});

describe('stopTimerAt', () => {
  it.each([
    [start - HOUR, start + 1000],
    [start + 500, start + 1000],
    [start + 2 * HOUR, start + 2 * HOUR],
  ])('at %d ends the entry at %d', (time, end) => {
    const store = running([], start);
    stopTimerAt(store, time);
    expect(store.entries[0].end).toBe(end);
    expect(store.timer).toBeUndefined();
  });
});

describe('startTimer', () => {
  it('ends the running entry at the millisecond the new one starts', () => {
    const store = running();
    const switched = start + HOUR + 123;
    const started = startTimer(store, 'logo', switched, 'Sketches');
    expect(store.entries[0].end).toBe(switched);
    expect(started).toEqual({ id: expect.any(String), projectId: 'logo', start: switched, notes: 'Sketches' });
    expect(runningEntry(store)).toBe(started);
  });

  it('started and stopped within half a second leaves neither entry nor timer', () => {
    const store = workStore();
    startTimer(store, 'web', start);
    heartbeat(store, start);
    stopTimer(store, start + 499);
    expect(store.entries).toEqual([]);
    expect(store.timer).toBeUndefined();
  });
});

describe('resumeEntry', () => {
  it('starts the project again with the notes', () => {
    const store = workStore();
    const done = entry('web', '2026-03-09T09:00', '2026-03-09T10:00', { notes: 'Footer' });
    store.entries = [done];
    const resumed = resumeEntry(store, done, start);
    expect(resumed).toMatchObject({ projectId: 'web', start, notes: 'Footer' });
    expect(resumed?.end).toBeUndefined();
  });

  it.each(['old', 'gone'])('does nothing for the project %s (archived or missing)', (projectId) => {
    const store = workStore();
    store.entries = [entry(projectId, '2026-03-09T09:00', '2026-03-09T10:00')];
    const before = structuredClone(store);
    expect(resumeEntry(store, store.entries[0], start)).toBeUndefined();
    expect(store).toEqual(before);
  });
});

describe('repairRunning', () => {
  it('keeps only the latest-started entry running; the others last one second', () => {
    const store = workStore();
    store.entries = [
      entry('web', '2026-03-10T08:00'),
      entry('logo', '2026-03-10T09:00'),
      entry('web', '2026-03-10T07:00'),
      entry('web', '2026-03-10T06:00', '2026-03-10T06:30'),
    ];
    expect(repairRunning(store)).toBe(true);
    expect(store.entries.map((repaired) => repaired.end)).toEqual([
      at('2026-03-10T08:00:01'),
      undefined,
      at('2026-03-10T07:00:01'),
      at('2026-03-10T06:30'),
    ]);
  });

  it('changes nothing with one running entry', () => {
    const store = running();
    expect(repairRunning(store)).toBe(false);
    expect(store).toEqual(running());
  });
});

describe('isLongRunning', () => {
  it.each([
    [10 * HOUR - 1, false],
    [10 * HOUR, true],
  ])('after %d ms is %s', (ran, long) => {
    expect(isLongRunning(running(), start + ran)).toBe(long);
  });

  it('is false without a running entry', () => {
    expect(isLongRunning(workStore(), start + 20 * HOUR)).toBe(false);
  });
});

describe('heartbeat', () => {
  it('writes again only when 60 seconds have passed since the last written beat', () => {
    const store = running();
    delete store.timer;
    const beats = [0, 20, 40, 59, 60, 80, 120].map((second) => heartbeat(store, start + second * 1000));
    expect(beats).toEqual([true, false, false, false, true, false, true]);
    expect(store.timer).toEqual({ heartbeat: start + 120_000, away: [] });
  });

  it.each([
    ['9 minutes', 9 * MINUTE, []],
    ['10 minutes', 10 * MINUTE, [{ start: start + HOUR, end: start + HOUR + 10 * MINUTE }]],
    ['25 minutes', 25 * MINUTE, [{ start: start + HOUR, end: start + HOUR + 25 * MINUTE }]],
  ])('a gap of %s adds the away intervals %j', (_, gap, away) => {
    const store = running([], start + HOUR);
    expect(heartbeat(store, start + HOUR + gap)).toBe(true);
    expect(store.timer).toEqual({ heartbeat: start + HOUR + gap, away });
  });

  it('measures the gap from the end of the latest away interval', () => {
    const idle = span('2026-03-10T10:00', '2026-03-10T10:40');
    const store = running([idle], at('2026-03-10T10:00'));
    heartbeat(store, at('2026-03-10T10:45'));
    expect(store.timer?.away).toEqual([idle]);
    heartbeat(store, at('2026-03-10T10:58'));
    expect(store.timer?.away).toEqual([idle, span('2026-03-10T10:45', '2026-03-10T10:58')]);
  });

  it('ignores a beat from before the entry started', () => {
    const store = running([], start - 2 * HOUR);
    heartbeat(store, start + MINUTE);
    expect(store.timer).toEqual({ heartbeat: start + MINUTE, away: [] });
  });

  it.each([
    [{ away: [] }, true],
    [undefined, false],
  ])('without a running entry removes the timer %j and reports %s', (timer, changed) => {
    const store = workStore();
    if (timer) store.timer = timer;
    expect(heartbeat(store, start)).toBe(changed);
    expect(store.timer).toBeUndefined();
  });
});

describe('awayIntervals and awaySeconds', () => {
  it('cut the intervals to the running entry, in order', () => {
    const store = running([
      span('2026-03-10T11:00', '2026-03-10T11:15'),
      span('2026-03-10T08:00', '2026-03-10T09:00'),
      span('2026-03-10T08:30', '2026-03-10T09:10'),
    ]);
    expect(awayIntervals(store)).toEqual([span('2026-03-10T09:00', '2026-03-10T09:10'), span('2026-03-10T11:00', '2026-03-10T11:15')]);
    expect(awaySeconds(store)).toBe(25 * 60);
  });

  it('are empty without a running entry or a timer', () => {
    const stopped = running([span('2026-03-10T10:00', '2026-03-10T10:30')]);
    stopped.entries[0].end = at('2026-03-10T12:00');
    const untimed = running();
    delete untimed.timer;
    for (const store of [stopped, untimed]) {
      expect(awayIntervals(store)).toEqual([]);
      expect(awaySeconds(store)).toBe(0);
    }
  });
});

describe('keepAway', () => {
  it('leaves the time in the entry', () => {
    const store = running([span('2026-03-10T10:00', '2026-03-10T10:30')], start + HOUR);
    keepAway(store);
    expect(store.timer).toEqual({ heartbeat: start + HOUR, away: [] });
    expect(store.entries).toEqual(running().entries);
  });
});

describe('discardAway', () => {
  const web = (from: string, to?: string) => ({
    projectId: 'web',
    start: at(`2026-03-10T${from}`),
    end: to && at(`2026-03-10T${to}`),
    notes: 'Header',
  });

  it.each([
    ['two intervals', [span('2026-03-10T10:00', '2026-03-10T10:30'), span('2026-03-10T11:00', '2026-03-10T11:15')], [web('09:00', '10:00'), web('10:30', '11:00'), web('11:15')]],
    ['one at the very start', [span('2026-03-10T09:00', '2026-03-10T09:20'), span('2026-03-10T10:00', '2026-03-10T10:10')], [web('09:20', '10:00'), web('10:10')]],
    ['one under a second after the start', [span('2026-03-10T09:00:00.999', '2026-03-10T09:20')], [web('09:20')]],
    ['touching intervals', [span('2026-03-10T10:00', '2026-03-10T10:30'), span('2026-03-10T10:30', '2026-03-10T10:40')], [web('09:00', '10:00'), web('10:40')]],
  ])('with %s splits the entry around them', (_, away, entries) => {
    const store = running(away, at('2026-03-10T11:15'));
    discardAway(store, at('2026-03-10T11:20'));
    expect(times(store)).toEqual(entries);
    expect(store.timer).toEqual({ heartbeat: at('2026-03-10T11:15'), away: [] });
    expect(new Set(store.entries.map((piece) => piece.id)).size).toBe(store.entries.length);
  });

  it('without a running entry only empties the away list', () => {
    const store = running([span('2026-03-10T10:00', '2026-03-10T10:30')]);
    store.entries[0].end = at('2026-03-10T12:00');
    discardAway(store, at('2026-03-10T12:00'));
    expect(store.timer).toEqual({ away: [] });
    expect(store.entries[0].end).toBe(at('2026-03-10T12:00'));
  });
});

describe('lastFinishedEntry', () => {
  it('is the latest-ended entry of a project still open for work', () => {
    const store = workStore();
    store.entries = [
      entry('web', '2026-03-09T09:00', '2026-03-09T12:00', { id: 'wanted' }),
      entry('logo', '2026-03-09T08:00', '2026-03-09T11:00'),
      entry('old', '2026-03-09T13:00', '2026-03-09T14:00'),
      entry('gone', '2026-03-09T13:00', '2026-03-09T15:00'),
      entry('web', '2026-03-10T09:00'),
    ];
    expect(lastFinishedEntry(store)?.id).toBe('wanted');
  });
});

describe('stopAtOptions', () => {
  const labels = (store: Store) => stopAtOptions(store, 'en-US').map((option) => option.label.replace(/\s/gu, ' '));

  it('offers the first away start, 1, 2, 4 and 8 hours after the start, and now', () => {
    const store = running([span('2026-03-10T13:40', '2026-03-10T19:00')]);
    expect(labels(store)).toEqual([
      'When the computer slept (1:40 PM)',
      '1 h after start (10:00 AM)',
      '2 h after start (11:00 AM)',
      '4 h after start (1:00 PM)',
      '8 h after start (5:00 PM)',
      'Now',
    ]);
    expect(stopAtOptions(store).map((option) => option.time)).toEqual([
      at('2026-03-10T13:40'),
      start + HOUR,
      start + 2 * HOUR,
      start + 4 * HOUR,
      start + 8 * HOUR,
      'now',
    ]);
  });

  it('leaves out the away choice without away time', () => {
    expect(labels(running())[0]).toBe('1 h after start (10:00 AM)');
  });
});
