import fc from 'fast-check';
import { describe, expect, it } from 'vitest';
import { compareStamps, MAX_CLOCK_AHEAD_MS, receive, startClock, tick, type Stamp } from './clock';

const now = Date.UTC(2027, 0, 2, 12);
const stamp = (wall: number, counter: number, device = 'A'): Stamp => ({ wall, counter, device });

describe('compareStamps', () => {
  it.each<[string, Stamp, Stamp]>([
    ['a later wall time', stamp(now + 1, 0), stamp(now, 9)],
    ['a higher counter within one millisecond', stamp(now, 2), stamp(now, 1)],
    ['the larger device id at the same time and counter', stamp(now, 1, 'B'), stamp(now, 1, 'A')],
  ])('orders %s later', (_, later, earlier) => {
    expect(compareStamps(later, earlier)).toBeGreaterThan(0);
    expect(compareStamps(earlier, later)).toBeLessThan(0);
  });

  it('is a total order', () => {
    const arbitrary = fc.record({ wall: fc.integer({ min: 0, max: 5 }), counter: fc.integer({ min: 0, max: 3 }), device: fc.constantFrom('A', 'B') });
    fc.assert(
      fc.property(arbitrary, arbitrary, arbitrary, (a, b, c) => {
        expect(Math.sign(compareStamps(a, b)) + Math.sign(compareStamps(b, a))).toBe(0);
        if (compareStamps(a, b) === 0) expect(a).toEqual(b);
        if (compareStamps(a, b) < 0 && compareStamps(b, c) < 0) expect(compareStamps(a, c)).toBeLessThan(0);
      }),
      { numRuns: 200 },
    );
  });
});

describe('tick', () => {
  it.each<[string, Stamp, number, Stamp]>([
    ['takes the wall time when it moved on', stamp(now - 5, 3), now, stamp(now, 0)],
    ['counts on within one millisecond', stamp(now, 3), now, stamp(now, 4)],
    ['counts on when the wall clock went back', stamp(now, 3), now - 60_000, stamp(now, 4)],
  ])('%s', (_, clock, time, expected) => {
    expect(tick(clock, time)).toEqual(expected);
  });
});

describe('receive', () => {
  const clock = stamp(now, 2, 'A');
  it.each<[string, Stamp, Stamp]>([
    ['takes a later remote stamp, as its own', stamp(now + 500, 7, 'B'), stamp(now + 500, 7, 'A')],
    ['keeps its own when the remote one is earlier', stamp(now - 500, 9, 'B'), clock],
    ['takes a stamp just within a day ahead', stamp(now + MAX_CLOCK_AHEAD_MS, 0, 'B'), stamp(now + MAX_CLOCK_AHEAD_MS, 0, 'A')],
    ['ignores a stamp more than a day ahead', stamp(now + MAX_CLOCK_AHEAD_MS + 1, 0, 'B'), clock],
  ])('%s', (_, remote, expected) => {
    expect(receive(clock, remote, now)).toEqual(expected);
  });

  it('makes the next local stamp later than every stamp received', () => {
    fc.assert(
      fc.property(fc.array(fc.tuple(fc.integer({ min: -1000, max: 1000 }), fc.nat(5), fc.constantFrom('B', 'C', 'Z'))), (remotes) => {
        let local = startClock('M');
        for (const [offset, counter, device] of remotes) {
          const remote = stamp(now + offset, counter, device);
          local = receive(local, remote, now);
          expect(compareStamps(tick(local, now), remote)).toBeGreaterThan(0);
        }
      }),
      { numRuns: 100 },
    );
  });
});
