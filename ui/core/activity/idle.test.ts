import { expect, it } from 'vitest';
import { at, entry, workStore } from '../fixtures/work-store';
import type { AwayInterval } from '../document/store-types';
import { addIdleAway } from './idle';

/** "HH:MM[:SS]" on the day of the running entry. */
const t = (time: string) => at(`2026-03-10T${time}`);
const interval = (start: string, end: string): AwayInterval => ({ start: t(start), end: t(end) });

it.each([
  ['25 idle minutes become away time', [], ['10:30', '10:55'], true, [['10:30', '10:55']]],
  ['50 seconds are too short', [], ['10:30', '10:30:50'], false, []],
  ['a minute is enough', [], ['10:30', '10:31'], true, [['10:30', '10:31']]],
  ['a period that began before the entry is cut to its start', [], ['09:50', '10:20'], true, [['10:00', '10:20']]],
  ['a period ending at the entry start adds nothing', [], ['09:50', '10:00'], false, []],
  ['a period inside away time adds nothing', [['10:20', '10:50']], ['10:30', '10:40'], false, [['10:20', '10:50']]],
  ['an overlapping period merges with it', [['10:20', '10:40']], ['10:30', '10:50'], true, [['10:20', '10:50']]],
  ['a period joining two intervals makes one', [['10:30', '10:40'], ['10:10', '10:20']], ['10:15', '10:35'], true, [['10:10', '10:40']]],
  ['intervals it does not touch stay', [['10:05', '10:08']], ['10:30', '10:40'], true, [['10:05', '10:08'], ['10:30', '10:40']]],
])('%s', (_, away, [start, end], changed, after) => {
  const store = workStore();
  store.entries = [entry('web', '2026-03-10T10:00')];
  if (away.length > 0) store.timer = { heartbeat: t('10:00'), away: away.map(([from, to]) => interval(from, to)) };
  expect(addIdleAway(store, interval(start, end))).toBe(changed);
  expect(store.timer?.away ?? []).toEqual(after.map(([from, to]) => interval(from, to)));
});

it('adds nothing without a running entry', () => {
  const store = workStore();
  store.entries = [entry('web', '2026-03-10T10:00', '2026-03-10T11:00')];
  expect(addIdleAway(store, interval('10:10', '10:40'))).toBe(false);
  expect(store.timer).toBeUndefined();
});
